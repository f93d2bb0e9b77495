// The main window's object-list statement: reads the filters of the window and builds it with the core;
// the quoted lists of its auxiliary selects; the duration units of a new object; telling the user once
// when the list's filter expression cannot run.
#include "Mainunit.h"

#include "BarItems.h"
#include "DbSession.h"
#include "DurUnits.h"
#include "FolderTreeRows.h"
#include "MsgDlg.h"
#include "TskListBuild.h"
#include "TskListQuery.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

constexpr int kFenceRefusedLine = 2823;
constexpr int kSearchWordsLine = 2086;

// The ticked entries of a filter pop-up after its first ("all") entry, as the item data of the combo whose
// entry k - 1 entry k stands for; false when the first entry is ticked or the menu is missing.
bool tickedIds(const QMenu *menu, const QComboBox *combo, QStringList &ids)
{
    if (!menu)
        return false;
    QList<QAction *> items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a;
    if (items.isEmpty() || items[0]->isChecked())
        return false;
    for (int i = 1; i < items.size(); ++i)
        if (items[i]->isChecked() && combo && i - 1 < combo->count())
            ids << combo->itemData(i - 1).toString();
    return true;
}

QDate dateOf(const TDateTime &d)
{
    return d.Value == 0.0 ? QDate(1899, 12, 30) : d.date();
}

} // namespace

QString TFormMain::BuildTskListSQL(const QString &changedSince, bool currentSubtreeOnly, bool useTypeCondition,
                                   const QString &typeCondition)
{
    return TskListBuild::build(*this, {changedSince, currentSubtreeOnly, useTypeCondition, typeCondition}).sql;
}

TskListQuery::TBuild TskListBuild::build(TFormMain &w, const TskListQuery::TArgs &args)
{
    TskListQuery::TInputs in;
    in.scope = w.CurrentScope();
    in.tfid = w.CurrentTFID;
    in.tfpath = w.CurrentTFPath;
    in.today = QDate::currentDate();
    in.workPeriod = w.TskTreeWorkPeriod;
    in.periodBegin = dateOf(w.TskWorkPeriodBegin);
    in.periodEnd = dateOf(w.TskWorkPeriodEnd);
    in.showStatus = w.TskTreeShowStatus;
    in.statusExecution = w.StatusExecutionID;
    in.statusDone = w.StatusDoneID;
    in.statusRemitted = w.StatusRemittedID;
    in.statusCancelled = w.StatusCancelledID;
    in.statusAutoBegin = w.StatusAutoBeginID;
    in.statusHandBegin = w.StatusHandBeginID;
    if (w.ToolButtonTskTypeFilter && w.ToolButtonTskTypeFilter->isEnabled())
        in.typeFilterOn = tickedIds(w.PopupMenuTypeFilter, w.cbeTskType, in.typeIds);
    in.showSubfolders = w.TskTreeShowSubfolders;
    in.folderStatusFilterOn = tickedIds(w.pmTFStatusFilter, w.cbeTFStatus, in.folderStatusIds);
    in.tskTFPath = w.CurrentTskTFPath;
    in.tskPath = w.CurrentTskPath;
    in.performerCurUser = w.PerformerFilterCurUser;
    in.performerSubusers = w.PerformerFilterSubusers && !w.PerformerFilterCurUser;
    in.folderFilterPressed = w.ToolButtonTFApplyFilter && w.ToolButtonTFApplyFilter->isChecked();
    in.folderFilter = w.eTFFilter ? w.eTFFilter->toPlainText() : QString();
    in.folderName = w.eTFName ? w.eTFName->text() : QString();
    in.searchInFolder = w.dxBarButtonSearchSwichAllFolder && w.dxBarButtonSearchSwichAllFolder->isEnabled() &&
                        w.dxBarButtonSearchSwichAllFolder->isChecked();
    in.searchText = w.SearchText;
    in.activeSearchText = w.ActiveSearchText;
    in.textSearchType = w.TextSearchType;
    if (w.dxBarComboFolderObjectsFilter && w.dxBarComboFolderObjectsFilter->isEnabled() &&
        w.dxBarComboFolderObjectsFilter->combo() && w.dxBarComboFolderObjectsFilter->combo()->currentIndex() > 0) {
        in.stdFilterOn = true;
        in.stdFilterCondition = w.StdFilterCondition;
        in.stdFilterName = w.dxBarComboFolderObjectsFilter->combo()->currentText();
    }
    in.universalSearchMode = w.UniversalSearchMode;
    in.universalSearchExpr = w.UniversalSearchExpr;
    in.quickSearchScope = w.QuickSearchScope;
    // The user's folders are read as the list is built, by folder id, wherever they limit it: a filter or search
    // folder, or an expression that names them.
    static const QString kFolders = QStringLiteral("CurrentUserTaskFolders");
    if (w.Session && (in.tfpath.startsWith(TskListQuery::kFilterRoot) || in.tfpath == TskListQuery::kSearchResults ||
                      in.folderFilter.contains(kFolders) || in.stdFilterCondition.contains(kFolders) ||
                      in.universalSearchExpr.contains(kFolders)))
        in.userTaskFolders = FolderTree::userTaskFolders(*w.Session, w.CurrentScope());

    TskListQuery::TServices services;
    if (w.Session)
        services = TskListQuery::sessionServices(*w.Session, w.CurrentObjectGR);
    services.quotedList = [&w](const QString &sql) { return w.QueryQuotedList(sql); };
    bool idListStopped = false;
    services.idList = [&w, &idListStopped](const QString &table, const QString &condition) {
        return w.MakeTskIDInList(table, condition, &idListStopped);
    };
    services.searchWhere = [&w](const QString &column) { return w.MakeTextSearchWhere(w.SearchText, column); };

    TskListQuery::TBuild b = TskListQuery::build(in, args, services);
    // An id list the limit ended would list too few objects: nothing is listed, and the list says why.
    if (idListStopped) {
        b.sql.clear();
        b.stopped = true;
    }
    w.ActiveSearchText = b.activeSearchText;
    w.TskListFilterSource = int(b.source);
    w.TskListFilterName = b.sourceName;
    switch (b.source) {
    case TskListQuery::TSource::FolderFilter: w.TskListFilterText = w.CurrentTFID + u'|' + in.folderFilter; break;
    case TskListQuery::TSource::StdFilter: w.TskListFilterText = in.stdFilterName + u'|' + in.stdFilterCondition; break;
    case TskListQuery::TSource::UniversalSearch: w.TskListFilterText = w.UniversalSearchExpr; break;
    case TskListQuery::TSource::QuickSearch: w.TskListFilterText = QStringLiteral("search|") + b.sourceName; break;
    case TskListQuery::TSource::None: w.TskListFilterText.clear(); break;
    }
    if (!b.refused.isEmpty()) {
        if (b.source == TskListQuery::TSource::None) // a caller's type condition or stamp
            w.WriteTrace(QStringLiteral("Object list not built: ") + b.refused);
        else
            w.TskListFilterFailed(b.refused);
    }
    return b;
}

void TFormMain::TskListFilterFailed(const QString &reason)
{
    if (TskListFilterSource == int(TskListQuery::TSource::None) || TskListFilterText == TskListFilterReported)
        return;
    TskListFilterReported = TskListFilterText;
    WriteTrace(QStringLiteral("Object list filter not applied (") + reason + QStringLiteral("): ") + TskListFilterText);
    QString text;
    // The quick search's words: the word that took them past the cap, and the cap.
    if (TskListQuery::TSource(TskListFilterSource) == TskListQuery::TSource::QuickSearch) {
        static const QString kWords = QStringLiteral("search words ");
        const QString named = reason.startsWith(kWords) ? reason.mid(kWords.size()) : reason;
        const qsizetype gt = named.lastIndexOf(QLatin1String(" > "));
        text = Lang(kSearchWordsLine)
                   .replace(QLatin1String("%1"), gt < 0 ? named : named.left(gt))
                   .replace(QLatin1String("%2"), gt < 0 ? QString() : named.mid(gt + 3));
        MsgDlg::show(text, Lang(260), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    switch (TskListQuery::TSource(TskListFilterSource)) {
    case TskListQuery::TSource::FolderFilter: text = Lang(1415); break;
    case TskListQuery::TSource::StdFilter: text = Lang(1416); break;
    default: text = Lang(1417); break;
    }
    text.replace(QLatin1String("%s"), TskListFilterName);
    // A word the condition fence refused is named.
    static const QString kRefused = QStringLiteral("refused word ");
    if (reason.startsWith(kRefused))
        text += u'\n' + Lang(kFenceRefusedLine).replace(QLatin1String("%s"), reason.mid(kRefused.size()));
    MsgDlg::show(text, Lang(260), MsgDlg::Ok, MsgDlg::Warning);
}

QString TFormMain::QueryQuotedList(const QString &sql)
{
    return Session ? TskListQuery::queryQuotedList(*Session, sql) : QString();
}

QString TFormMain::MakeDurUnitsSQL(int objgr)
{
    return DurUnits::makeSql(objgr, ParsedCalendarUnits());
}
