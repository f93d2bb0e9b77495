#pragma once
// The rows of an analysis list from the lines of a filter set: a header row per visible line, then a row per
// object its statement selects, with the indicator groups and the conclusion text of tasks.
#include "AnalysisQuery.h"
#include "DeadlineAnalysis.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class TWorkCalendar;

constexpr int kAnalysisSubItems = 36;
// First sub-items of the two indicator groups, the conclusion, and the image of a header's sub-item 0.
constexpr int kAnalysisGroup1 = 22, kAnalysisGroup2 = 28, kAnalysisObjGr = 34, kAnalysisConclusion = 35;
constexpr int kAnalysisHeaderImage = 684;

struct TAnalysisRow {
    bool header = false;
    bool failed = false; // a header whose group's statement failed
    QString caption;
    int indent = 0;
    int image = -1;
    QString data; // the object id of a task row
    QStringList subItems;                          // kAnalysisSubItems texts
    std::array<int, kAnalysisSubItems> subImages;  // -1: none
};

// One group as it was run.
struct TAnalysisGroupRun {
    QString title;
    QString statement; // empty: none ran
    bool failed = false;
    QString error;
    int selected = 0; // rows the statement gave
    int shown = 0;    // task rows appended
    qint64 microseconds = 0;
};

struct TAnalysisEnv {
    // Language text by line number.
    std::function<QString(int)> lang;
    // DateToDisplayText of a date.
    std::function<QString(const QDate &)> dateText;
    // The effective work calendar of a task folder; null: the default calendar.
    std::function<const TWorkCalendar *(const QString &tfid)> calendarOf;
    // Locks the list for updating (true) and releases it (false); released on every way out of a fill.
    std::function<void(bool)> lockUpdates;
    std::function<void(const QString &)> trace;
};

class TAnalysisRows {
public:
    TAnalysisRows(TAnalysisQuery &query, TAnalysisEnv env);
    ~TAnalysisRows();

    std::vector<TAnalysisRow> Rows;
    std::vector<TAnalysisGroupRun> Groups;

    // The list cleared and filled from the lines of a set, for the query's analysis date.
    void Fill(const QStringList &lines);
    // One visible line's rows: its header and its tasks.
    void AddLine(const QString &line);
    void AddGroupHeader(const QString &title, int icon);
    void AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression, int tree,
                       int subtree);

    // The language line that marks the header of a failed group.
    static constexpr int kFailedLine = 2616;
    // Added after it: the word the condition fence refused, or the time limit that stopped the statement.
    static constexpr int kRefusedLine = 2824, kStoppedLine = 2826, kNotesCutLine = 2085;

private:
    QString taskRowDuration(int objgr, const QByteArray &value, const QByteArray &unit) const;
    TAnalysisRow taskRow(const std::vector<TMySQLResult::Cell> &r, int objgr, int tree);
    TAnalysisQuery &m_query;
    TAnalysisEnv m_env;
    DeadlineAnalysis::TTexts m_texts;
};
