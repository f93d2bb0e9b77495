#pragma once
// The fixed ids of the seed rows that the program itself compares or sets (src/db/schema/ids.md lists every
// seeded id), and the bits of a user's rights on a folder or an object. No widget, no database access.

// Rights bits of a user on a folder or an object: view 1, create 2, delete 4, edit 8, permissions 16.
using TUserRights = int;
enum : int { urView = 1, urCreate = 2, urDelete = 4, urEdit = 8, urRights = 16, urAll = 31 };

// Users of a group are numbered 0..99; tables of rights and names hold one entry per uid.
constexpr int kMaxUsers = 100;

namespace BuiltinIds {

// The four built-in statuses of each object group 0..4.
struct GroupStatuses {
    const char *execution, *done, *postponed, *cancelled;
};
constexpr GroupStatuses kGroupStatuses[5] = {
    {"20020707232105570001", "20020707232106980002", "20020707232107600003", "20020707232107410004"},
    {"20020808220313280001", "20020808220314100002", "20020808220324440003", "20020808220324150004"},
    {"20020808221322040001", "20020809101844810002", "20020809101845520003", "20020809101846620004"},
    {"20020823141337880001", "20020823141404050002", "20020823141404260003", "20020823141405970004"},
    {"20020829135546350001", "20020829135547960002", "20020829135547470003", "20020829135548180004"},
};

// The statuses an object starts with automatically and by hand.
constexpr const char *kStatusAutoBegin = "19970525020707191997";
constexpr const char *kStatusHandBegin = "20040608231957330007";

// The working folder status of each object group 0..4, given to new folders.
constexpr const char *kWorkingFolderStatus[5] = {"20051012134601770001", "20051012134601771001",
                                                 "20051012134601772001", "20051012134601773001",
                                                 "20051012134601774001"};

// Project templates: the folder type of a template folder (tasks), the status of a template object (objects)
// and the folder type of a project's data folder (objects).
constexpr const char *kTemplateFolderType = "20040608232041750009";
constexpr const char *kTemplateObjectStatus = "20040926135023200005";
constexpr const char *kProjectDataFolderType = "20040608225247190003";

// The search-results folder of each object group 0..4.
constexpr const char *kSearchResultsFolders[5] = {"20010114175528901001", "20010214175528901002",
                                                  "20010314175528901003", "20010414175528901004",
                                                  "20010514175528901005"};

} // namespace BuiltinIds
