#pragma once
// Starting a project from a template folder of the tasks group: the template objects its tasks link to are
// copied into a new project data folder of the objects group, its folder tree under the destination folder,
// and its tasks into the copied folders, each with notes, attributes, rights, user links, links and alarms.
// Links among copied objects go between their copies.
//
// One run is one operation over the tables: everything is read and every path checked before the first write,
// under the tables' write locks, with a record that lets the repair at the next start finish or undo a run cut
// short. The copies are written flagged deleted and turn live together at the end.
#include "ColumnLimit.h"
#include "UserScope.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class DbSession;

namespace ProjectStart {

// A language line pair of a message box: text and caption (-1 none).
struct Message {
    int text = -1;
    int caption = -1;
    bool shown() const { return text >= 0; }
};
inline constexpr Message kNoTemplates{2805, 2806};
inline constexpr Message kFoldersTooDeep{2807, 2806};  // a copied folder would pass 40 levels
inline constexpr Message kObjectsTooDeep{2808, 2806};  // a copied template object would pass 30 levels
inline constexpr Message kLevelFull{2809, 2806};       // a level would pass 99999 numbers
inline constexpr Message kLocked{2810, 2806};
inline constexpr Message kFailed{2811, 2806};          // nothing was written
inline constexpr Message kGone{2812, 2806};            // the template or the destination is gone
inline constexpr Message kNoDataFolder{2819, 2806};    // no project data folder can be made for the objects
inline constexpr Message kNotFinished{2818, 2806};     // left to the repair at the next start
inline constexpr Message kNoDataFolderRight{2786, 2806}; // the user may not add the project data folder
inline constexpr Message kNoTemplateRight{163, 164};   // the user may not view the template
inline constexpr Message kNameTooLong{2006, 2806};     // a name with the project's name in it passes its column

// A project template folder.
struct Template {
    QString tfid, tfpath, name;
};
// The template folders of the tasks group that the scope's user may view, by name; ok false when the read failed.
QList<Template> listTemplates(DbSession &db, const TUserScope &scope, bool *ok = nullptr);

struct Request {
    QString templateTfid, templateTfpath;
    QString name;                  // replaces every "%s" of the copied names; the new top folder's name
    QString destTfid, destTfpath;  // the folder the project goes under
    QString projectType;           // type of the new top folder; empty: the destination's stored type
};

struct Result {
    bool written = false;   // the project's rows are in (complete, or some rows failed)
    bool complete = false;  // every row and dependent row was written
    Message refusal;        // why nothing (or not everything) was done
    QString topFolderId, topFolderPath;   // the copy of the template folder
    QString dataFolderId, dataFolderPath; // the project data folder; empty without template objects
    int folders = 0, objects = 0, tasks = 0; // rows copied
    int failed = 0;                          // folders and objects not copied because a write failed
    bool dependentsFailed = false;           // some dependent rows were not written
    int nextId = 1;                          // the running number after the last task id
    QString longName;             // kNameTooLong: the name that does not fit, and its column
    ColumnLimit::Limit nameLimit;
    // Old id -> new id of every row copied: folders of both groups, objects ("2:" + id), tasks ("0:" + id).
    QHash<QString, QString> copies;
};

// One project start, step by step in the order below, under the tables' write locks held from construction to
// destruction. A step after a failed one writes nothing.
class TRun {
public:
    TRun(DbSession &db, const TUserScope &scope, const Request &request, const QDateTime &now);
    ~TRun();
    // Reads the template, checks every path and right, and writes the record; false: nothing was written and
    // result().refusal says why.
    bool Begin();
    // The number of template object subtrees to copy.
    int templateObjects() const;
    // The project data folder of the objects group, when the template has template objects.
    bool CreateProjectFolder();
    // The subtree of template object k into the project data folder.
    bool CopyTemplateSubtree(int k);
    // The template's folder tree under the destination; its top copy takes the project's name and type.
    bool CopyTemplateFolders();
    // The template's tasks into the copied folders, then the dependent rows of every copy.
    bool CopyTemplateTasks();
    // Turns the copies live and drops the record.
    const Result &Finish();
    const Result &result() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Starts the project in one run of the steps above; scope gives the current user (objgr is not read).
Result start(DbSession &db, const TUserScope &scope, const Request &request, const QDateTime &now);

// Finishes a run cut short when its copies had turned live, else undoes it (its rows stay flagged and their
// dependents are flagged too). Answers the number of runs repaired; -1 when one could not be repaired.
int repairInterrupted(DbSession &db);

} // namespace ProjectStart
