/*
 * Gathers from the main form what a report run needs: captureCurrentValues reads the folder and
 * object on display, setUpEnv the surrounding settings, names and query conditions. What they copy
 * no longer follows the form, so a run works on one fixed state. Several functions stored in the
 * environment are different: they refer to the form and ask it at each call, so the form must
 * outlive the environment. Widgets that do not exist read as empty text, image 0 or an option that
 * is off.
 */
#include "MainReportCapture.h"

#include "DateText.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "PageControl.h"
#include "ProgramDir.h"
#include "LocaleProvider.h"
#include "ResourceCalendarForm.h"
#include "TskListView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Image 0 stands both for no choice and for an item whose image is 0; only the caption or id can
// tell them apart.
struct TChoice {
    QString caption;
    int image = 0;
    QString id;
};

// The caption, image and id of the item chosen in a combo; empty for none.
TChoice chosen(const QComboBox *c)
{
    TChoice r;
    if (!c || c->currentIndex() < 0)
        return r;
    r.caption = c->currentText();
    r.image = c->currentData(ItemData::ImageIndexRole).toInt();
    // currentData without a role reads Qt::UserRole, where the id is kept; the image has a role of
    // its own.
    r.id = c->currentData().toString();
    return r;
}

QString text(const QLineEdit *e) { return e ? e->text() : QString(); }
QString text(const QPlainTextEdit *e) { return e ? e->toPlainText() : QString(); }

} // namespace

namespace ReportMain {

TReportCapture captureCurrentValues(TFormMain &m)
{
    TReportCapture c;
    c.tfName = text(m.eTFName);
    c.tfComment = text(m.eTFComment);
    c.tfPath = m.CurrentTFPath;
    c.tfIcon = chosen(m.cbeTFType).image;
    c.tskID = m.CurrentTskID;
    c.tskPath = m.CurrentTskPath;
    c.tskTFID = m.CurrentTskTFID;
    c.tskTFPath = m.CurrentTskTFPath;
    c.hasChildren = m.CurrentTskHasChildren;
    c.expanded = m.CurrentTskExpanded;
    c.tskName = text(m.eTskName);
    // Each combo is read once, so its caption and icon belong to the same item.
    const TChoice type = chosen(m.cbeTskType), priority = chosen(m.cbeTskPriority), status = chosen(m.cbeTskStatus),
                  result = chosen(m.cbeTskResult), next = chosen(m.cbeTskNextaction);
    c.typeID = type.id;
    c.typeName = type.caption;
    c.typeIcon = type.image;
    c.priorityName = priority.caption;
    c.priorityIcon = priority.image;
    c.statusName = status.caption;
    c.statusIcon = status.image;
    c.resultName = result.caption;
    c.resultIcon = result.image;
    c.nextActionName = next.caption;
    c.nextActionIcon = next.image;
    c.resultText = text(m.eTskResult);
    c.nextActionText = text(m.eTskNextaction);
    c.comment = text(m.eTskComment);
    // List column c + 1 holds sub-item c.
    if (const TTskListItem *row = m.SelectedTskItem()) {
        // The cells are taken as the list displays them. Without a selected row these fields keep
        // their defaults.
        c.listFolderCell = row->text(2);
        c.listFolderIcon = row->data(2, ItemData::ImageIndexRole).toInt();
        c.pdbText = row->text(6);
        c.pdeText = row->text(7);
        c.fdbText = row->text(8);
        c.fdeText = row->text(9);
        c.pcostText = row->text(12);
        c.fcostText = row->text(13);
        c.pdurText = row->text(14);
        c.fdurText = row->text(15);
    }
    return c;
}

void setUpEnv(TFormMain &m, TReportEnv &env)
{
    env.group = m.CurrentObjectGR;
    env.grid = m.CurrentGRID;
    env.uid = m.CurrentUID;
    env.imageBase = ProgramDir::file(QStringLiteral("images/"));
    env.cssFile = m.DefaultReportCSSFile;
    env.publish = m.ReportPublish;
    // All 19 entries are written, those past the last page as empty text: with 12 pages, entries
    // 12 to 18 are empty.
    for (int n = 0; n < 19; ++n)
        env.pageNames[size_t(n)] = m.PageControl1 && n < m.PageControl1->pageCount() ? m.PageControl1->pageText(n)
                                                                                     : QString();
    // The position is the index in fieldNames: entry n comes from the label numbered n + 8, so a
    // change of order here would give fields the wrong names.
    QLabel *const labels[13] = {m.LMDPanelFill8,  m.LMDPanelFill9,  m.LMDPanelFill10, m.LMDPanelFill11,
                                m.LMDPanelFill12, m.LMDPanelFill13, m.LMDPanelFill14, m.LMDPanelFill15,
                                m.LMDPanelFill16, m.LMDPanelFill17, m.LMDPanelFill18, m.LMDPanelFill19,
                                m.LMDPanelFill20};
    for (int n = 0; n < 13; ++n)
        env.fieldNames[size_t(n)] = labels[n] ? labels[n]->text() : QString();
    QAction *const options[3] = {m.MenuGenerateReportOptions1, m.MenuGenerateReportOptions2,
                                 m.MenuGenerateReportOptions3};
    for (int n = 0; n < 3; ++n)
        env.optionDown[size_t(n)] = options[n] && options[n]->isChecked();
    env.workPeriodHint = m.ToolButtonTskWorkPeriod ? m.ToolButtonTskWorkPeriod->toolTip() : QString();
    // The five conditions are built now, from the form's present state, and are told apart only by
    // their position.
    env.historyWhere = {m.MakeTskTasksHistoryWhere(), m.MakeTskContactsHistoryWhere(),
                        m.MakeTskResourcesHistoryWhere(), m.MakeTskPerformersHistoryWhere(),
                        m.MakeTskMailsHistoryWhere()};
    env.userNames.assign(m.UserNames.begin(), m.UserNames.end());
    env.decimalSeparator = LocaleProvider::decimalSeparator();
    env.lang = [&m](int line) { return m.Lang(line); };
    env.dateText = [](const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); };
    // The last two arguments change places: the engine passes toUnit before value, the form wants
    // value before toUnit. Since int and double convert into each other, a mix-up would still
    // compile.
    env.formatDuration = [&m](const QString &tfid, int unit, int toUnit, double value) {
        return m.FormatDuration(tfid, unit, value, toUnit);
    };
    // Asked at each call, so a unit changed after the setup is seen.
    env.parentEffortUnit = [&m] { return m.CalendarHolder().ParentEffortUnit; };
    env.listSql = [&m](bool subtree, bool useType, const QString &condition) {
        return m.BuildTskListSQL(QString(), subtree, useType, condition);
    };
}

} // namespace ReportMain
