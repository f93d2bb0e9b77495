#pragma once
// The sub-items of an object-list row (list column = sub-item + 1) and the fields of its two analysis groups.

namespace TskListColumns {

enum TTskListColumn : int {
    tlcExpanded = 0,
    tlcFolder = 1,
    tlcPath = 2,
    tlcPriority = 3,
    tlcStatus = 4,
    tlcPDB = 5,
    tlcPDE = 6,
    tlcFDB = 7,
    tlcFDE = 8,
    tlcResult = 9,
    tlcNextAction = 10,
    tlcPCost = 11,
    tlcFCost = 12,
    tlcPDuration = 13,
    tlcFDuration = 14,
    tlcComment = 15,
    tlcTFID = 16,
    tlcTFPath = 17,
    tlcStatusID = 18,
    tlcPerformers = 19,
    tlcPrevTask = 20,
    tlcAttributes = 21,
    tlcTermAnalysis = 22, // 22-27
    tlcDoneAnalysis = 28, // 28-33
    tlcObjGr = 34,
    tlcAnalysisText = 35,
    tlcIndicator = 36,
};
constexpr int kSubItems = 37;
constexpr int kColumns = kSubItems + 1;

// Offsets inside an analysis group.
enum TAnalysisField : int {
    afTextColor = 0,
    afRightText = 1,
    afFrameColor = 2,
    afBarColor = 3,
    afLeftText = 4,
    afBarLength = 5,
};

// Marks of a parent row in sub-item 0.
constexpr int kExpandedImage = 684;
constexpr int kCollapsedImage = 685;

} // namespace TskListColumns
