// The object list's rebuild: the list statement run, its rows turned into list rows, the shown/total pane,
// the task commands and the Gantt strip; the deadline analysis of one row; single-cell updates.
#include "Mainunit.h"

#include "DatePicker.h"
#include "DateText.h"
#include "DbSession.h"
#include "DbThread.h"
#include "GanttStrip.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "NamedChildren.h"
#include "MsgDlg.h"
#include "ResourceCalendarForm.h"
#include "StatementLimit.h"
#include "Tmysqlqueryunit.h"
#include "TskListBuild.h"
#include "TskListColumns.h"
#include "TskListDelegate.h"
#include "TskListFill.h"
#include "TskListQuery.h"
#include "TskListView.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <array>

using namespace TskListColumns;

namespace {

constexpr int kAnalysisTexts = 1460;
constexpr int kListStoppedLine = 2825;

QDate dayOf(TDateTime d) { return d.Value == 0.0 ? TskListFill::zeroDate() : d.date(); }

// The commands the fill enables, in one walk of the window's objects: the first five wait for a list of tasks
// with rows, the last three for a strip row.
constexpr int kTaskCommands = 5, kNamedCommands = 8;
constexpr const char *kCommandNames[kNamedCommands] = {
    "MenuExportDataTaskMSOutlook2002", "MenuExportDataTaskMSOutlook2002Calendar", "MenuGanttDiagrammReport1",
    "MenuGanttDiagrammReport2", "MenuGanttDiagrammReport3", "pmDiagrammLinearGoto", "pmMenuDiagrammLinearGoto",
    "MenuGanttDiagrammReport0"};

// Found once for the window, on its first fill (every one of them is made with the window), and kept beside
// its other objects.
class NamedCommands : public QObject {
public:
    static const NamedCommands &of(QObject *owner)
    {
        if (const NamedCommands *found = kept().value(owner))
            return *found;
        return *new NamedCommands(owner);
    }
    ~NamedCommands() override { kept().remove(m_owner); }

    void enable(int from, int to, bool on) const
    {
        for (int i = from; i < to; ++i)
            if (QAction *a = m_actions[size_t(i)])
                a->setEnabled(on);
    }

private:
    explicit NamedCommands(QObject *owner) : m_owner(owner)
    {
        const NamedChildren<QAction> named(owner);
        for (int i = 0; i < kNamedCommands; ++i)
            m_actions[size_t(i)] = named(kCommandNames[i]);
        setParent(owner);
        kept().insert(owner, this);
    }

    // By window, without a walk of its many children at every fill; a window's own is deleted with it (the
    // table outlives every window).
    static QHash<const QObject *, const NamedCommands *> &kept()
    {
        static auto *table = new QHash<const QObject *, const NamedCommands *>;
        return *table;
    }
    const QObject *m_owner;
    std::array<QPointer<QAction>, kNamedCommands> m_actions;
};

// Holds the drawing of the list's rows until the fill ends, on every path. Only the rows' area: enabling a
// widget's updates repaints it and every child, and the scroll bars and the header repaint by themselves
// when the new rows change them.
struct ListUpdate {
    QWidget *rows;
    explicit ListUpdate(TTskListView *l) : rows(l->viewport()) { rows->setUpdatesEnabled(false); }
    ~ListUpdate() { rows->setUpdatesEnabled(true); }
};

} // namespace

void TFormMain::LoadTskList()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const NamedCommands &commands = NamedCommands::of(this);
    commands.enable(kTaskCommands, kNamedCommands, false);
    if (RzStatusPane2)
        RzStatusPane2->setText(QString());
    CommitDurationCostEdit();
    if (lvGantt)
        lvGantt->ganttModel()->clearRows();
    if (CurrentObjectGR == 0)
        commands.enable(0, kTaskCommands, false);
    if (!ListViewTasks)
        return;
    ListUpdate update(ListViewTasks);
    ListViewTasks->clear();
    TskListStamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (CurrentTFID.isEmpty() || !Session)
        return;
    TskListQuery::TArgs args;
    args.namesInCode = true;
    const TskListQuery::TBuild build = TskListBuild::build(*this, args);
    const QString &sql = build.sql;
    if (build.stopped)
        MsgDlg::show(Lang(kListStoppedLine).replace(QLatin1String("%s"), QString::number(StatementLimit::seconds())),
                     Lang(260), MsgDlg::Ok, MsgDlg::Warning);
    if (sql.isEmpty())
        return;
    TMySQLQuery q(Session->DBConnection);
    // The list runs conditions that users and files wrote: it carries the statement time limit.
    q.SQL << StatementLimit::limited(sql);
    q.PackRows = true; // the list keeps the result
    // The lean form's names, read beside it: a catalog or folder edited since the last fill shows. Both in
    // one job of the database thread, without a wake-up of either side between them.
    std::shared_ptr<TskListFill::TNames> names;
    bool named = true;
    bool stopped = false;
    DbThread::call([&] {
        {
            const StatementLimit::TWatch watch(Session->DBConnection, Session->HostName.isEmpty());
            Session->OpenQuery(q); // a failure is traced with the statement and the server's text
            stopped = watch.fired() || (!q.HasResult && watch.stopped(StatementLimit::lastErrno(Session->DBConnection)));
        }
        if (!stopped && q.HasResult && build.namesInCode) {
            names = std::make_shared<TskListFill::TNames>();
            if (q.Packed)
                named = TskListFill::readNames(*Session, CurrentObjectGR, q.FieldNames, *q.Packed, *names);
        }
    });
    if (stopped) {
        MsgDlg::show(Lang(kListStoppedLine).replace(QLatin1String("%s"), QString::number(StatementLimit::seconds())),
                     Lang(260), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (!q.HasResult) {
        TskListFilterFailed(QStringLiteral("the statement failed"));
        return;
    }
    if (!named)
        return;

    TskListFill::TInputs in;
    in.group = CurrentObjectGR;
    in.alignMethod = ObjTreeAlignMethod;
    in.alignCount = ObjTreeAlignCount;
    in.decimalSeparator = LocaleProvider::decimalSeparator();
    in.today = today;
    in.formatDuration = [this](const QString &tfid, int unit, int toUnit, double value) {
        return FormatDuration(tfid, unit, value, toUnit);
    };
    in.parentEffortUnit = CalendarHolder().ParentEffortUnit;
    in.dateText = [](const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); };
    in.statusExecution = StatusExecutionID;
    in.statusAutoBegin = StatusAutoBeginID;
    in.statusHandBegin = StatusHandBeginID;
    in.texts = DeadlineAnalysis::textsFrom([this](int n) { return Lang(n); }, kAnalysisTexts);
    in.addWorkHours = [this](const QString &tfid, const QDate &start, double hours) {
        return dayOf(AddWorkHours(tfid, TDateTime::fromDate(start), hours));
    };
    // The list keeps the result; a row's cells are made when the row is first drawn or read.
    auto source = std::make_shared<const TskListFill::TSource>(
        q.FieldNames, std::shared_ptr<const TMySQLPackedResult>(std::move(q.Packed)), std::move(in), std::move(names));
    std::vector<std::unique_ptr<TTskListItem>> items;
    items.reserve(source->shown().size());
    for (const TskListFill::TSource::TShown &s : source->shown())
        items.push_back(std::make_unique<TTskListItem>(source, s.row, s.id));
    const int shown = int(items.size());
    ListViewTasks->setRows(std::move(items));
    if (RzStatusPane2)
        RzStatusPane2->setText(QString::number(shown) + QStringLiteral(" / ") + QString::number(source->total()));

    if (CurrentObjectGR != 0 || shown == 0)
        return;
    commands.enable(0, kTaskCommands, true);
    // The Gantt strip beside the list.
    if (!PanelTaskView || !Splitter1)
        return;
    if (GanttDiagrammType == 0) {
        PanelTaskEditResize();
        return;
    }
    if (GanttKeepListWidth == 0)
        PanelTaskEditResize();
    GanttKeepListWidth = 0;
    GanttDiagrammPeriod = Gantt::validPeriod(GanttDiagrammPeriod);
    QDate pb, pe, begin, end;
    TskListQuery::TInputs period;
    period.today = today;
    period.workPeriod = TskTreeWorkPeriod;
    period.periodBegin = dayOf(TskWorkPeriodBegin);
    period.periodEnd = dayOf(TskWorkPeriodEnd);
    const bool usePeriod = TskTreeWorkPeriod != wpNone && CurrentTFPath.left(12) != QLatin1String("00001.00001.") &&
                           TskListQuery::periodBounds(period, pb, pe);
    if (!TskListFill::ganttRange(source->extremes(), GanttDiagrammType, GanttDiagrammPeriod, usePeriod, pb, pe, begin, end))
        return;
    const TDateTime b = TDateTime::fromDate(begin), e = TDateTime::fromDate(end);
    BuildGanttColumns(b, e);
    // Strip row i is list row i; each is worked out from the row's values when it is first drawn.
    ShowGanttRows();
}

void TFormMain::FillTskAnalysis(TTskListItem *item, const QString &tfid, const QString &statusId,
                                bool hasPlanBegin, bool hasPlanEnd, TDateTime planBegin, TDateTime planEnd,
                                TDateTime today, TDateTime created, double percentDone, double planHours)
{
    if (!item)
        return;
    DeadlineAnalysis::TInputs a;
    a.tasks = CurrentObjectGR == 0;
    a.statusId = statusId;
    a.execution = StatusExecutionID;
    a.autoBegin = StatusAutoBeginID;
    a.handBegin = StatusHandBeginID;
    a.hasPlanBegin = hasPlanBegin;
    a.hasPlanEnd = hasPlanEnd;
    a.planBegin = dayOf(planBegin);
    a.planEnd = dayOf(planEnd);
    a.today = dayOf(today);
    a.created = dayOf(created);
    a.percentDone = percentDone;
    a.planHours = planHours;
    const QString result = item->text(1 + tlcResult);
    a.resultName = result.left(result.indexOf(QStringLiteral(": ")));
    a.addWorkHours = [this, tfid](const QDate &start, double hours) {
        return dayOf(AddWorkHours(tfid, TDateTime::fromDate(start), hours));
    };
    const DeadlineAnalysis::TResult r =
        DeadlineAnalysis::analyse(a, DeadlineAnalysis::textsFrom([this](int n) { return Lang(n); }, kAnalysisTexts));
    QStringList cells;
    for (int c = 0; c < kColumns; ++c)
        cells << QString();
    TskListFill::writeAnalysis(cells, r, CurrentObjectGR);
    for (int s = tlcTermAnalysis; s <= tlcAnalysisText; ++s)
        item->setText(1 + s, cells[1 + s]);
}

void TFormMain::RefreshTskAnalysis(TTskListItem *item)
{
    if (!item)
        return;
    // The inputs come from the card's editors.
    QComboBox *status = cbeTskStatus;
    TDatePicker *pdb = dtpPDB, *pde = dtpPDE;
    QComboBox *result = cbeTskResult;
    if (status && pdb && pde && result) {
        const TDateTime today = TDateTime::fromDate(QDate::currentDate());
        const bool hasPB = pdb->isSet();
        const bool hasPE = pde->isSet();
        // The hours as the list reads them: with a decimal comma only the whole hours count.
        const QString hours = FormatDuration(CurrentTskTFID, TskPDurUnitsID, TskPDuration, 1).section(QLatin1Char(' '), 0, 0);
        double planHours = TskListFill::number(hours.toLatin1());
        if (planHours == 0 && LocaleProvider::decimalSeparator() != QLatin1Char('.'))
            planHours = TskListFill::number(hours.section(LocaleProvider::decimalSeparator(), 0, 0).toLatin1());
        FillTskAnalysis(item, CurrentTskTFID, status->currentData().toString(), hasPB, hasPE,
                        hasPB ? TDateTime::fromDate(pdb->date()) : today, hasPE ? TDateTime::fromDate(pde->date()) : today,
                        today, TDateTime::fromDate(TskListFill::createdOf(CurrentTskID)),
                        DeadlineAnalysis::percentOfResultName(result->currentText()), planHours);
    }
    item->setText(1 + tlcIndicator, QStringLiteral("1"));
    item->setText(1 + tlcIndicator, QString());
}

void TFormMain::SetTskListCell(TTskListItem *item, int subItem, const QString &text, int image)
{
    if (!item || subItem < 0 || subItem >= kSubItems)
        return;
    item->setText(1 + subItem, text);
    if (image >= 0)
        item->setData(1 + subItem, ItemData::ImageIndexRole, image);
    else if (image == -1)
        item->setData(1 + subItem, ItemData::ImageIndexRole, QVariant());
}
