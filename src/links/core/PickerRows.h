#pragma once
// The rows of a link picker's object list from the result of its statement: the row caption with the outline
// number, the twelve cells with their images, and the rows under a closed branch of the same folder left out.
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class TMySQLQuery;

namespace PickerRows {

// Columns of the list; cells 6 to 11 carry the row's keys at width 0.
enum TColumn {
    pcName = 0, pcExpand, pcFolder, pcStatus, pcBegin, pcEnd,
    pcTFID, pcTskTFPath, pcHasChildren, pcExpanded, pcTskPath, pcTypeID,
    pcCount
};
constexpr int kOpenImage = 684, kClosedImage = 685;

struct TRow {
    std::array<QString, pcCount> cells; // pcName: the caption
    // Images: the object type (name column), the branch mark (-1 none), the folder type, the status.
    int typeImage = 0, expandImage = -1, folderImage = 0, statusImage = 0;
    int indent = 0;                     // in image widths
    QString id;                         // tskid
    int level() const { return int(cells[pcTskPath].size() / 6); }
};

struct TInputs {
    int alignMethod = 1; // ObjTreeAlignMethod: 1 indent by level, otherwise blanks
    int alignCount = 4;  // ObjTreeAlignCount
    std::function<QString(const QDate &)> dateText; // DateToDisplayText
};

// The rows of the open query, in its order; the query is read to its end.
std::vector<TRow> fill(TMySQLQuery &q, const TInputs &in);

// The outline number of a path ("00001.00012." gives "1.12."); a segment that is no number stays as stored.
QString outlineNumber(const QString &path);
// A plan date cell: "-" without a date, else the date ("0000-00-00" is day zero, 30 December 1899); ", hh:nn"
// follows when a time is stored.
QString dateCell(const QString &date, bool dateNull, const QString &time, bool timeNull,
                 const std::function<QString(const QDate &)> &dateText);

} // namespace PickerRows
