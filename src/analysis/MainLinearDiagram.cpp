// The linear-diagram commands of the reports menu: the list as it is, or with the strip showing plan, fact or
// both, rendered and shown in the report view window; the performers and predecessor tasks of every row.
#include "Mainunit.h"

#include "ChartForm.h"
#include "DiagrammSetupForm.h"
#include "DbSession.h"
#include "MsgDlg.h"
#include "ReportViewForm.h"
#include "SqlText.h"
#include "TimerPauseGuard.h"
#include "Tmysqlqueryunit.h"
#include "TskListColumns.h"
#include "TskListView.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>

using namespace TskListColumns;

namespace {

// Restores the list's strip type when the report ends, on every way out.
class TypeRestore {
public:
    TypeRestore(TFormMain &w, int kept) : m_w(w), m_kept(kept) {}
    // The type goes back first, so that the reload shows the list as it was before the report.
    ~TypeRestore()
    {
        m_w.GanttDiagrammType = m_kept;
        m_w.LoadTskList();
        m_w.SelectCurrentTskItem(false);
    }

private:
    TFormMain &m_w;
    int m_kept;
};

// The ids of a batch of rows pasted into one statement.
constexpr int kBatch = 500;

} // namespace

// Made at the first call and kept as a child of the main window, so its pages and settings last
// between reports; the three functions after it work the same way.
TReportViewForm &TFormMain::ReportView()
{
    if (!ReportViewForm)
        ReportViewForm = new TReportViewForm(this);
    return *ReportViewForm;
}

TDiagrammSetupForm &TFormMain::DiagrammSetup()
{
    if (!DiagrammSetupForm)
        DiagrammSetupForm = new TDiagrammSetupForm(this);
    return *DiagrammSetupForm;
}

TChartForm &TFormMain::Chart()
{
    if (!ChartForm)
        ChartForm = new TChartForm(this);
    return *ChartForm;
}

QPrintDialog &TFormMain::PrintDialog()
{
    if (!PrintDialogTskNotes) {
        // Bound to MainPrinter(), the printer RenderPages paints on, so what is chosen in the
        // dialog applies to the print.
        PrintDialogTskNotes = new QPrintDialog(&MainPrinter(), this);
        PrintDialogTskNotes->setObjectName(QStringLiteral("PrintDialogTskNotes"));
    }
    return *PrintDialogTskNotes;
}

void TFormMain::initLinearDiagrams()
{
    if (!MenuGanttDiagrammReports)
        return;
    using Handler = void (TFormMain::*)();
    const Handler handlers[4] = {&TFormMain::MenuGanttDiagrammReport0Click, &TFormMain::MenuGanttDiagrammReport1Click,
                                 &TFormMain::MenuGanttDiagrammReport2Click, &TFormMain::MenuGanttDiagrammReport3Click};
    // Captions and handlers go by the same index: 0 is the list as it is, 1 to 3 are the diagram
    // types.
    const int captions[4] = {2550, 2507, 2508, 2509};
    for (int k = 0; k < 4; ++k) {
        auto *a = new QAction(Lang(captions[k]), this);
        a->setObjectName(QStringLiteral("MenuGanttDiagrammReport%1").arg(k));
        // "As is" waits for a strip row to be selected, the others for the list to show rows.
        a->setEnabled(false);
        MenuGanttDiagrammReports->addAction(a);
        connect(a, &QAction::triggered, this, [this, h = handlers[k]] { (this->*h)(); });
    }
}

// -1 leaves type and list untouched; 1, 2 and 3 are taken as the strip's type for the time of the
// report.
void TFormMain::MenuGanttDiagrammReport0Click() { GanttDiagrammReport(-1); }
void TFormMain::MenuGanttDiagrammReport1Click() { GanttDiagrammReport(1); }
void TFormMain::MenuGanttDiagrammReport2Click() { GanttDiagrammReport(2); }
void TFormMain::MenuGanttDiagrammReport3Click() { GanttDiagrammReport(3); }

void TFormMain::GanttDiagrammReport(int type)
{
    // Declared before restore and so destroyed after it: the list is reloaded with its old type
    // while the timers are still paused.
    const TimerPauseGuard pause(*this);
    std::optional<TypeRestore> restore;
    if (type >= 0) {
        // Must take the old type before the next line overwrites it. Without a type the optional
        // stays empty and nothing is reloaded at the end.
        restore.emplace(*this, GanttDiagrammType);
        GanttDiagrammType = type;
        GanttKeepListWidth = 1;
        LoadTskList();
        SelectCurrentTskItem(false);
    }
    // Goes after the reload, whose rows it fills, and before RenderPages, which copies the cells
    // into the report.
    FillGanttReportLinks();
    DiagrammSetup().LoadSettings();
    TReportViewForm &view = ReportView();
    if (view.RenderPages(0))
        MsgDlg::execDialog(&view);
}

void TFormMain::FillGanttReportLinks()
{
    if (!ListViewTasks || !Session)
        return;
    const int n = ListViewTasks->topLevelItemCount();
    TMySQLQuery *q = Query4();
    // For 1200 rows the batches are 0 to 499, 500 to 999 and 1000 to 1199, each with one statement
    // per link group.
    for (int from = 0; from < n; from += kBatch) {
        const int to = std::min(n, from + kBatch);
        QStringList ids;
        // The ids are quoted one by one here because the joined list is put into the statement
        // through SqlText::raw.
        for (int r = from; r < to; ++r)
            ids << SqlText::quoted(ItemData::data(ListViewTasks->topLevelItem(r)));
        // Links to object group 3 fill the performers column, links to group 0 the predecessor
        // tasks.
        for (const int group : {3, 0}) {
            // The linked names of every (folder, object) in the server's order.
            QHash<QString, QStringList> linked;
            // Without a query the map stays empty, and the loop over the rows below still writes
            // "-" into the cells.
            if (q) {
                q->SQL.clear();
                q->SQL << SqlText::sql(
                    u"select tpl.tfid,tpl.tskid,ptfid,ptskid,tfname,tskname,typeiconc,tskpath,tsklevel from task_plink "
                    u"tpl, task_folders tf, task_tasks ttsk, task_types tt where tpl.objgr=%1 and tpl.tskid in (%2) "
                    u"and pobjgr=%3 and tf.objgr=pobjgr and tf.tfid=ptfid and ttsk.objgr=pobjgr and ttsk.tfid=ptfid "
                    u"and ttsk.tskid=ptskid and tt.objgr=pobjgr and tt.typegroup=2 and tt.typeid=ttsk.tsktypeid and "
                    u"pldeleted=0 and tskdeleted=0 order by ttsk.tsktfpath,ttsk.tskpath",
                    {CurrentObjectGR, SqlText::raw(ids.join(u',')), group});
                OpenQuery4();
                while (!q->Eof) {
                    // The statement picks links by task id without the folder, so the folder is
                    // part of the key: "5/17" and "6/17" stay apart.
                    const QString key = q->FieldByName(QStringLiteral("tfid")).AsString() + u'/' +
                                        q->FieldByName(QStringLiteral("tskid")).AsString();
                    const QString name = q->FieldByName(QStringLiteral("tskname")).AsString();
                    // A predecessor is shown with its outline number before the name, a performer
                    // by name alone.
                    linked[key] << (group == 0 ? PathToOutlineNumber(q->FieldByName(QStringLiteral("tskpath")).AsString()) +
                                                     u' ' + name
                                               : name);
                    q->Next();
                }
                q->Close();
            }
            for (int r = from; r < to; ++r) {
                TTskListItem *item = ListViewTasks->topLevelItem(r);
                const QStringList names = linked.value(item->text(1 + tlcTFID) + u'/' + ItemData::data(item));
                // Several names stand one below the other in the cell, in the order the statement
                // returned them.
                item->setText(1 + (group == 3 ? tlcPerformers : tlcPrevTask),
                              names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral("\r\n")));
            }
        }
    }
}
