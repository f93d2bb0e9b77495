// The main window's object-list statement: reads the filters of the window and builds it with the core;
// the quoted lists of its auxiliary selects; the duration units of a new object; telling the user once
// when the list's filter expression cannot run.
#include "Mainunit.h"

#include "BarItems.h"
#include "DbSession.h"
#include "DurUnits.h"
#include "MsgDlg.h"
#include "TskListQuery.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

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
    TskListQuery::TInputs in;
    in.scope = CurrentScope();
    in.tfid = CurrentTFID;
    in.tfpath = CurrentTFPath;
    in.today = QDate::currentDate();
    in.workPeriod = TskTreeWorkPeriod;
    in.periodBegin = dateOf(TskWorkPeriodBegin);
    in.periodEnd = dateOf(TskWorkPeriodEnd);
    in.showStatus = TskTreeShowStatus;
    in.statusExecution = StatusExecutionID;
    in.statusDone = StatusDoneID;
    in.statusRemitted = StatusRemittedID;
    in.statusCancelled = StatusCancelledID;
    in.statusAutoBegin = StatusAutoBeginID;
    in.statusHandBegin = StatusHandBeginID;
    if (ToolButtonTskTypeFilter && ToolButtonTskTypeFilter->isEnabled())
        in.typeFilterOn = tickedIds(findChild<QMenu *>(QStringLiteral("PopupMenuTypeFilter")),
                                    findChild<QComboBox *>(QStringLiteral("cbeTskType")), in.typeIds);
    in.showSubfolders = TskTreeShowSubfolders;
    in.folderStatusFilterOn = tickedIds(pmTFStatusFilter, cbeTFStatus, in.folderStatusIds);
    in.tskTFPath = CurrentTskTFPath;
    in.tskPath = CurrentTskPath;
    in.performerCurUser = PerformerFilterCurUser;
    in.performerSubusers = PerformerFilterSubusers && !PerformerFilterCurUser;
    in.folderFilterPressed = ToolButtonTFApplyFilter && ToolButtonTFApplyFilter->isChecked();
    in.folderFilter = eTFFilter ? eTFFilter->toPlainText() : QString();
    in.folderName = eTFName ? eTFName->text() : QString();
    in.searchInFolder = dxBarButtonSearchSwichAllFolder && dxBarButtonSearchSwichAllFolder->isEnabled() &&
                        dxBarButtonSearchSwichAllFolder->isChecked();
    in.searchText = SearchText;
    in.activeSearchText = ActiveSearchText;
    in.textSearchType = TextSearchType;
    if (dxBarComboFolderObjectsFilter && dxBarComboFolderObjectsFilter->isEnabled() &&
        dxBarComboFolderObjectsFilter->combo() && dxBarComboFolderObjectsFilter->combo()->currentIndex() > 0) {
        in.stdFilterOn = true;
        in.stdFilterCondition = StdFilterCondition;
        in.stdFilterName = dxBarComboFolderObjectsFilter->combo()->currentText();
    }
    in.universalSearchMode = UniversalSearchMode;
    in.universalSearchExpr = UniversalSearchExpr;
    in.quickSearchScope = QuickSearchScope;
    in.userTaskFolders = UserTaskFolders;

    TskListQuery::TServices services;
    if (Session)
        services = TskListQuery::sessionServices(*Session, CurrentObjectGR);
    services.quotedList = [this](const QString &sql) { return QueryQuotedList(sql); };
    services.idList = [this](const QString &table, const QString &condition) { return MakeTskIDInList(table, condition); };
    services.searchWhere = [this](const QString &column) { return MakeTextSearchWhere(SearchText, column); };

    const TskListQuery::TBuild b =
        TskListQuery::build(in, {changedSince, currentSubtreeOnly, useTypeCondition, typeCondition}, services);
    ActiveSearchText = b.activeSearchText;
    TskListFilterSource = int(b.source);
    TskListFilterName = b.sourceName;
    switch (b.source) {
    case TskListQuery::TSource::FolderFilter: TskListFilterText = CurrentTFID + u'|' + in.folderFilter; break;
    case TskListQuery::TSource::StdFilter: TskListFilterText = in.stdFilterName + u'|' + in.stdFilterCondition; break;
    case TskListQuery::TSource::UniversalSearch: TskListFilterText = UniversalSearchExpr; break;
    case TskListQuery::TSource::None: TskListFilterText.clear(); break;
    }
    if (!b.refused.isEmpty()) {
        if (b.source == TskListQuery::TSource::None) // a caller's type condition or stamp
            WriteTrace(QStringLiteral("Object list not built: ") + b.refused);
        else
            TskListFilterFailed(b.refused);
    }
    return b.sql;
}

void TFormMain::TskListFilterFailed(const QString &reason)
{
    if (TskListFilterSource == int(TskListQuery::TSource::None) || TskListFilterText == TskListFilterReported)
        return;
    TskListFilterReported = TskListFilterText;
    WriteTrace(QStringLiteral("Object list filter not applied (") + reason + QStringLiteral("): ") + TskListFilterText);
    QString text;
    switch (TskListQuery::TSource(TskListFilterSource)) {
    case TskListQuery::TSource::FolderFilter: text = Lang(1415); break;
    case TskListQuery::TSource::StdFilter: text = Lang(1416); break;
    default: text = Lang(1417); break;
    }
    MsgDlg::show(text.replace(QLatin1String("%s"), TskListFilterName), Lang(260), MsgDlg::Ok, MsgDlg::Warning);
}

QString TFormMain::QueryQuotedList(const QString &sql)
{
    return Session ? TskListQuery::queryQuotedList(*Session, sql) : QString();
}

QString TFormMain::MakeDurUnitsSQL(int objgr)
{
    return DurUnits::makeSql(objgr, ParsedCalendarUnits());
}
