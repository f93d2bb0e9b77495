// The reports menu of the main window: the report folder tree and the most-used reports of the group, their
// usage counters, the report styles, running and publishing a template report, old reports and printer setup.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "HTMLReportForm.h"
#include "ImageList.h"
#include "MsgDlg.h"
#include "ReportRefusal.h"
#include "ReportsOpenDialog.h"
#include "ProgramDir.h"
#include "ReportMenu.h"
#include "ReportOutput.h"
#include "TimerPauseGuard.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>

namespace {

QString reportsFolder(int group) { return ProgramDir::file(QStringLiteral("reports%1/").arg(group)); }
QString styleFolder() { return ProgramDir::file(QStringLiteral("repstylus/")); }

// A caption shown as written: "&" is no mnemonic here.
QString plain(const QString &caption)
{
    QString s = caption;
    // A caption such as "R&D" becomes "R&&D", which a menu draws as "R&D"; a single "&" would
    // vanish and underline the D.
    return s.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void TFormMain::initReports()
{
    auto on = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    on(MenuReportOpen, &TFormMain::ToolButtonReportSelectClick);
    on(MenuReportPublishPortal, &TFormMain::MenuReportPublishPortalClick);
    on(MenuOldReportOpen, &TFormMain::MenuOldReportOpenClick);
    on(MenuDeleteOldReports, &TFormMain::MenuDeleteOldReportsClick);
    on(PrintSetup, &TFormMain::PrintSetupClick);
    if (MenuTopRepList)
        MenuTopRepList->menuAction()->setIcon(Build::glyph("view-list-ordered"));
    if (MenuRepList)
        MenuRepList->menuAction()->setIcon(Build::glyph("emblem-documents"));
    // The style menu ends the reports menu, after the report options.
    if (MenuReportSelect && dxBarSubItemRepStylusList) {
        // Qt appends a menu at the end, so taking the style menu out and adding it again moves it
        // below whatever the reports menu already holds.
        MenuReportSelect->removeAction(dxBarSubItemRepStylusList->menuAction());
        MenuReportSelect->addMenu(dxBarSubItemRepStylusList);
    }
    // Both report menus end the main tool bar, shown by their images alone.
    if (BarMainTools && MenuRepList && MenuTopRepList) {
        BarMainTools->addSeparator();
        for (QMenu *m : {MenuRepList, MenuTopRepList}) {
            BarMainTools->addAction(m->menuAction());
            Build::dropDown(BarMainTools, m->menuAction(), m, QToolButton::InstantPopup);
        }
    }
    initLinearDiagrams();
}

// The dialog belongs to the main window and is kept for later calls. Template choice and old
// reports share it, so each caller must set its own filter, folder and selection before showing
// it, or it would see those of the other.
QFileDialog &reportsOpenDialog(TFormMain &w)
{
    if (!w.OpenDialogReports) {
        auto *d = new QFileDialog(&w);
        d->setObjectName(QStringLiteral("OpenDialogReports"));
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setOption(QFileDialog::DontUseNativeDialog, true);
        w.OpenDialogReports = d;
    }
    return *w.OpenDialogReports;
}

TFormHTMLReport &TFormMain::HTMLReportForm()
{
    if (!FormHTMLReport)
        FormHTMLReport = new TFormHTMLReport(this);
    return *FormHTMLReport;
}

// One printer object is made on first need and then reused, so what the user picks in
// PrintSetupClick is still set for the next caller.
QPrinter &TFormMain::MainPrinter()
{
    if (!NotesPrinter)
        NotesPrinter = new QPrinter(QPrinter::HighResolution);
    return *NotesPrinter;
}

// ---- styles ----

void TFormMain::LoadReportStyleList()
{
    if (!dxBarSubItemRepStylusList)
        return;
    ClearBarItemLinks(dxBarSubItemRepStylusList);
    delete GroupRepStylus;
    GroupRepStylus = new QActionGroup(this);
    GroupRepStylus->setExclusive(true);
    QStringList lines;
    const QString list = styleFolder() + QStringLiteral("repstylus.ini");
    // A missing list file is no error: the lines stay empty and ReportMenu::styles still builds
    // the menu from them.
    if (QFileInfo::exists(list))
        Win1251::readLines(list, lines);
    bool defaulted = false;
    const std::vector<ReportMenu::TStyle> styles = ReportMenu::styles(lines, styleFolder(), Lang(2427), &defaulted);
    // The front entry is read unchecked, so ReportMenu::styles must return at least one style
    // whenever it sets defaulted. This has to come before the loop, which ticks the style whose
    // path equals DefaultReportCSSFile.
    if (defaulted)
        DefaultReportCSSFile = styles.front().path;
    for (const ReportMenu::TStyle &s : styles) {
        auto *a = new QAction(plain(s.caption), this);
        a->setCheckable(true);
        // The action itself carries the choice: the path in its tool tip and the mark 1 in its
        // data. SelectReportStyle reads both back, so changing either here breaks the selection
        // there.
        a->setToolTip(s.path);
        a->setData(1);
        a->setChecked(s.path == DefaultReportCSSFile);
        GroupRepStylus->addAction(a);
        // The triggered signal comes from a user's choice and not from setChecked, so building the
        // menu does not save the user settings.
        connect(a, &QAction::triggered, this, [this, a] { SelectReportStyle(a); });
        dxBarSubItemRepStylusList->addAction(a);
    }
}

void TFormMain::SelectReportStyle(QAction *sender)
{
    if (!sender || sender->data().toInt() != 1)
        return;
    DefaultReportCSSFile = sender->toolTip();
    SaveUserINI();
}

// ---- report menus ----

void TFormMain::LoadReportMenus(int group)
{
    ClearBarItemLinks(MenuRepList);
    AddReportFolderToMenu(group, reportsFolder(group), MenuRepList);
    ClearBarItemLinks(MenuTopRepList);
    LoadTopReportMenu(group, MenuTopRepList);
}

namespace {

// Makes the menu action of one report, with the path as tool tip and the kind as data.
// RunReportMenuItem has nothing else to go by when the action is triggered.
QAction *reportButton(TFormMain *w, const ReportMenu::TEntry &e)
{
    auto *a = new QAction(plain(e.caption), w);
    a->setToolTip(e.path);
    a->setData(e.kind);
    if (w->ctrlImageList)
        a->setIcon(w->ctrlImageList->icon(ReportMenu::kindImage(e.kind)));
    QObject::connect(a, &QAction::triggered, w, [w, a] { w->RunReportMenuItem(a); });
    return a;
}

// Appends the entries in order and calls itself for a folder's children. A folder A holding x,
// followed by a report y, gives a submenu A with x inside and y below A. Nothing is cleared here,
// so callers empty the menu first to avoid doubled entries.
void addEntries(TFormMain *w, QMenu *menu, const std::vector<ReportMenu::TEntry> &entries)
{
    for (const ReportMenu::TEntry &e : entries) {
        if (e.beginGroup)
            menu->addSeparator();
        if (e.kind == rkFolder) {
            auto *sub = new QMenu(plain(e.caption), w);
            sub->menuAction()->setData(int(rkFolder));
            if (w->ctrlImageList)
                sub->menuAction()->setIcon(w->ctrlImageList->icon(ReportMenu::kindImage(rkFolder)));
            menu->addMenu(sub);
            addEntries(w, sub, e.children);
        } else {
            menu->addAction(reportButton(w, e));
        }
    }
}

} // namespace

void TFormMain::AddReportFolderToMenu(int group, const QString &folder, QMenu *menu)
{
    Q_UNUSED(group);
    if (menu)
        addEntries(this, menu, ReportMenu::folderEntries(folder));
}

void TFormMain::LoadTopReportMenu(int group, QMenu *menu)
{
    const QString file = ReportMenu::usageFile(group);
    if (!menu || !QFileInfo::exists(file))
        return;
    QStringList lines;
    Win1251::readLines(file, lines);
    addEntries(this, menu, ReportMenu::topEntries(lines));
}

// Adds one use of the report to the group's usage file and rebuilds the most-used menu from it,
// even when writing failed. A failed write is traced and shown to the user; the result tells
// whether the count was stored.
bool TFormMain::CountReportUse(int group, const QString &path)
{
    const QString file = ReportMenu::usageFile(group);
    bool repaired = false;
    const bool written = ReportMenu::countUseInFile(file, path, &repaired);
    if (repaired)
        WriteTrace(QStringLiteral("Report usage: a damaged line of ") + file + QStringLiteral(" counted anew: ") + path);
    if (!written) {
        WriteTrace(QStringLiteral("Report usage: cannot write ") + file);
        MsgDlg::show(Lang(2422).replace(QLatin1String("%s"), file), Lang(268), MsgDlg::Ok, MsgDlg::Warning);
    }
    ClearBarItemLinks(MenuTopRepList);
    LoadTopReportMenu(group, MenuTopRepList);
    return written;
}

void TFormMain::RunReportMenuItem(QAction *sender)
{
    if (!sender)
        return;
    const QString hint = sender->toolTip();
    switch (sender->data().toInt()) {
    case rkTemplate:
        // ToolButtonReportSelectClick takes no arguments, so the path travels in these two
        // members, which it reads and clears at once.
        ReportFromMenu = true;
        ReportFromMenuPath = hint;
        ToolButtonReportSelectClick();
        break;
    case rkChart: OpenChartReport(hint); break;
    case rkAnalysis: OpenAnalysisReport(hint); break;
    default: break;
    }
}

// ---- running a report ----

bool RefuseReportWithoutObject(TFormMain &main)
{
    // The typed value is committed before the checks, so it is kept even when the report is then
    // refused.
    main.CommitDurationCostEdit();
    int refusal = -1;
    // The first failing check decides the text, from the widest to the narrowest. With rows in the
    // list and a folder chosen but no object, refusal becomes 270; with an empty list it is 267
    // whatever else is missing.
    if (!main.ListViewTasks || main.ListViewTasks->topLevelItemCount() == 0)
        refusal = 267;
    else if (main.CurrentTFID.isEmpty())
        refusal = 269;
    else if (main.CurrentTskID.isEmpty())
        refusal = 270;
    if (refusal < 0)
        return false;
    MsgDlg::show(main.Lang(refusal), main.Lang(268), MsgDlg::Ok);
    return true;
}

void TFormMain::ToolButtonReportSelectClick()
{
    // The request is copied and the members reset before any return. Otherwise a publish request
    // that ends in a refusal or a cancelled dialog would turn the next ordinary run into a
    // publishing one.
    const bool fromMenu = ReportFromMenu, publish = ReportPublish;
    const QString menuPath = ReportFromMenuPath;
    ReportFromMenu = false;
    ReportPublish = false;
    ReportFromMenuPath.clear();

    if (RefuseReportWithoutObject(*this))
        return;

    QString path = menuPath;
    if (!fromMenu) {
        QFileDialog *d = &reportsOpenDialog(*this);
        d->setNameFilters({Lang(2416) + QStringLiteral(" (*.html)")});
        d->setDirectory(reportsFolder(CurrentObjectGR));
        d->selectFile(QString());
        if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
            return;
        path = d->selectedFiles().first();
    }
    // The use is counted once a path is settled, before the report is made: a cancelled dialog
    // counts nothing, while a run whose MakeReport fails is still counted. A failed count does not
    // stop the report.
    CountReportUse(CurrentObjectGR, path);
    // The guard lives to the end of the function, so it spans both the making of the report and
    // the time its window is open.
    const TimerPauseGuard pause(*this);
    TFormHTMLReport &form = HTMLReportForm();
    if (form.MakeReport(path, publish))
        MsgDlg::execDialog(&form);
}

void TFormMain::MenuReportPublishPortalClick()
{
    // The flag holds for one run only, as the call below takes it over and clears it.
    ReportPublish = true;
    ToolButtonReportSelectClick();
}

void TFormMain::MenuOldReportOpenClick()
{
    QFileDialog *d = &reportsOpenDialog(*this);
    d->setNameFilters({Lang(2416) + QStringLiteral(" (*.html)")});
    d->setDirectory(ReportOutput::documentsFolder());
    d->selectFile(QString());
    if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return;
    const QString path = d->selectedFiles().first();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MsgDlg::show(Lang(2423).replace(QLatin1String("%s"), path), Lang(268), MsgDlg::Ok, MsgDlg::Warning);
}

void TFormMain::MenuDeleteOldReportsClick()
{
    if (MsgDlg::show(Lang(277), Lang(278), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) != MsgDlg::Yes)
        return;
    QDir dir(ReportOutput::documentsFolder());
    // The names are collected before the first removal, so deleting does not disturb the loop.
    // Hidden and system files are included; subfolders are not entered.
    for (const QString &name : dir.entryList({QStringLiteral("*.html")}, QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

void TFormMain::PrintSetupClick()
{
    // The dialog works on the shared printer and prints nothing itself; accepting it leaves the
    // choices in that printer.
    QPrintDialog d(&MainPrinter(), this);
    d.setObjectName(QStringLiteral("PrinterSetupDialog"));
    MsgDlg::execDialog(&d);
}
