#pragma once
// The object list's rows from the result of the list statement: captions, the 37 sub-items with their
// images, the rows hidden under collapsed parents left out, and the deadline analysis of every shown row.
#include "DeadlineAnalysis.h"
#include "TskListColumns.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "Tmysqlqueryunit.h"

#include <QHash>

class DbSession;

namespace TskListFill {

// The names and icons the list shows for the ids of a lean result (TskListQuery::leanHead), read with it:
// the catalog entries of the group by type group, and the folders of its rows. Ids match as the joins of
// the full form match them (ASCII, any letter case).
struct TNames {
    struct TEntry {
        TMySQLResult::Cell name, icon; // typename/typeiconc, or tfname for a folder
        QByteArray typeId;             // a folder's tftypeid
    };
    std::array<QHash<QByteArray, TEntry>, 7> types; // by typegroup 1 (folder types) to 6, upper-case id
    QHash<QByteArray, TEntry> folders;               // upper-case tfid
};

// The names of a lean result's rows (named columns) in group g; false when the select failed.
bool readNames(DbSession &db, int group, const QStringList &fieldNames, const TMySQLPackedResult &result,
               TNames &names);

struct TInputs {
    int group = 0;                 // CurrentObjectGR
    int alignMethod = 1;           // ObjTreeAlignMethod: 1 numbered with indent, otherwise blanks
    int alignCount = 4;            // ObjTreeAlignCount
    QChar decimalSeparator = QLatin1Char('.');
    QDate today;
    // FormatDuration(tfid, unit, toUnit, value); toUnit -1 keeps the value's own unit.
    std::function<QString(const QString &tfid, int unit, int toUnit, double value)> formatDuration;
    int parentEffortUnit = 2;
    // DateToDisplayText of a date.
    std::function<QString(const QDate &)> dateText;
    // The analysis: status ids, texts and the work-hours step of the row's folder.
    QString statusExecution, statusAutoBegin, statusHandBegin;
    DeadlineAnalysis::TTexts texts;
    std::function<QDate(const QString &tfid, const QDate &start, double hours)> addWorkHours;
};

struct TRow {
    QStringList cells;             // 38: column 0 the caption, column c sub-item c - 1
    std::array<int, 12> images;    // columns 0 to 11 (0: the object type), -1 none
    QString id;
    int indent = 0;
    std::array<QDate, 4> dates;    // plan begin, plan end, fact begin, fact end as stored; null when unset
};

struct TExtremes {
    bool hasPlanBegin = false, hasPlanEnd = false, hasFactBegin = false, hasFactEnd = false;
    QDate planBegin, planEnd, factBegin, factEnd; // earliest begins, latest ends
};

// A stored result of the list statement (named columns) with the rows it shows: those under collapsed
// parents are left out. A row's cells are made when asked for, so a list can make only the rows it draws.
class TSource {
public:
    // names: null for a result of the full form; else the rows of a lean result whose ids the names do not
    // all resolve are left out, as the joins of the full form leave them out.
    TSource(const QStringList &fieldNames, std::shared_ptr<const TMySQLPackedResult> result, TInputs in,
            std::shared_ptr<const TNames> names = nullptr);
    ~TSource();
    struct TShown {
        int row;    // in the result
        QString id; // tskid
    };
    const std::vector<TShown> &shown() const;
    const TExtremes &extremes() const; // of the shown rows
    int total() const;                 // rows of the result (of a lean one: those the names resolve)
    TRow row(int resultRow) const;

private:
    struct TData;
    std::unique_ptr<TData> d;
};

// The date range of the Gantt strip: the work period when one is given (usePeriod), else the shown rows'
// extremes by the diagram type (1 plan, 2 fact, otherwise both) widened by a day on each side; then whole
// periods (0 day, 1 week, 2 month, 3 year). False when the needed dates are missing.
bool ganttRange(const TExtremes &ex, int type, int period, bool usePeriod, const QDate &periodBegin,
                const QDate &periodEnd, QDate &begin, QDate &end);

// The deadline-analysis inputs of a row as the list shows it, and the analysis written into its cells
// (sub-items 22 to 35).
void writeAnalysis(QStringList &cells, const DeadlineAnalysis::TResult &a, int group);

// "yyyy-mm-dd" as a date: "0000-00-00" and unreadable texts give the zero date (30 December 1899).
QDate parseSqlDate(const QByteArray &text);
QDate zeroDate();
// The creation date at the start of a record id (yyyymmdd); the zero date when it makes no date.
QDate createdOf(const QString &id);
// A number stored as text, read with a point: NULL, empty or no number gives 0.
double number(const QByteArray &text);
// "%.2f" in the given decimal separator.
QString money(double v, QChar separator);
// The outline number of a path (00001.00012. gives 1.12.), never failing: a segment that is no number
// stays as it is.
QString outlineNumber(const QString &path);

} // namespace TskListFill
