// The filter windows in the main window: the builder's controls for each variable type, the expression editor over
// stored texts and through the builder, the standard filter combo with its masks and the rows it leaves in the
// list, and the manage dialog on a real filter file.
#include "BarItems.h"
#include "BuiltinIds.h"
#include "DbSession.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "QtPrint.h"
#include "QueryBuilderForm.h"
#include "QueryEditTextForm.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "StandardFolderFiltersManageForm.h"
#include "StatementLimit.h"
#include "StdFilterFile.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "Win1251.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using SqlText::sql;

namespace {

const QString F1 = "20020714175428900101", F2 = "20020714175428900102", F3 = "20020714175428900103";
const QString kExec = QLatin1String(BuiltinIds::kGroupStatuses[0].execution);
const QString kDone = QLatin1String(BuiltinIds::kGroupStatuses[0].done);

QStringList english()
{
    QStringList l;
    Win1251::readLines(QStringLiteral(VANTREL_BIN_DIR "/vantrel.eng"), l);
    return l;
}

QByteArray fileBytes(int g)
{
    QFile f(StdFilters::filePath(g));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(int g, const QByteArray &data)
{
    QFile f(StdFilters::filePath(g));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

bool shown(const QWidget *w) { return !w->isHidden(); }

class FiltersWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        removeFiles();
        w = std::make_unique<TFormMain>();
        TestEnv::resetBoxes();
        removeFiles();
        w->Session = ShellFixture::schemaSession();
        w->LangStrings = english();
        w->CurrentUID = 0;
        w->CurrentGRID = 0;
        ShellFixture::addFolder(*w->Session, 0, F1, "00001.00002.00001.");
        ShellFixture::addFolder(*w->Session, 0, F2, "00001.00002.00001.00001.");
        ShellFixture::addFolder(*w->Session, 0, F3, "00001.00002.00002.");
        ShellFixture::addRights(*w->Session, 0, F1, 0);
        ShellFixture::addRights(*w->Session, 0, F2, 0);
        ShellFixture::addRights(*w->Session, 0, F3, 0);
        for (auto &id : w->LastTFID)
            id.clear();
        w->LoadStandardFolderFilters();
        w->OpenObjectModule(0);
        w->TskTreeWorkPeriod = 5;
        w->TskTreeShowStatus.fill(1);
        w->TskTreeShowSubfolders = 0;
        w->TextSearchSwitchZone = 0;
    }
    void TearDown() override
    {
        w.reset();
        removeFiles();
        TestEnv::resetDialogs();
        TestEnv::resetBoxes();
    }
    static void removeFiles()
    {
        for (int g = 0; g < 5; ++g)
            QFile::remove(StdFilters::filePath(g));
    }
    void select(const QString &id)
    {
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        ASSERT_EQ(ItemData::data(w->TreeViewTaskFolders->currentItem()), id);
    }
    void addTask(int n, const QString &tfid, const QString &tfpath, const QString &status, const QString &pde)
    {
        ASSERT_TRUE(w->Session->Exec(sql(
            u"insert into task_tasks (objgr,tfid,tskid,tskpath,tsktfpath,tsktypeid,tskpriorityid,tskstatusid,tskname,"
            u"tskresultid,tsknextactionid,tskpdatee,tskhaschildren,tskexpanded,tskdeleted,tsklmuid,tsklastmodifyed,"
            u"tsklevel) values (0,%1,%2,%3,%4,'20051101000200000001','20020707221114800004',%5,%6,"
            u"'20020707232340300001','20020707233414110001',%7,0,0,0,0,'20250101000000',1)",
            {tfid, QString("2006010100000000%1").arg(n, 4, 10, QChar('0')),
             QString("%1.").arg(n, 5, 10, QChar('0')), tfpath, status, QString("task %1").arg(n),
             SqlText::raw(pde.isEmpty() ? QString("NULL") : SqlText::quoted(pde))})));
    }
    QStringList listedNames()
    {
        QStringList names;
        for (int i = 0; i < w->ListViewTasks->topLevelItemCount(); ++i)
            names << w->ListViewTasks->topLevelItem(i)->text(0).section(". ", 1); // without the outline number
        names.sort();
        return names;
    }
    QComboBox *combo() { return w->dxBarComboFolderObjectsFilter->combo(); }
    TQueryEditTextForm *editor() { return w->QueryEditor(); }
    TQueryBuilderForm *builder() { return w->QueryBuilderForm; }
    QStringList rowTexts(int column)
    {
        QStringList out;
        for (int i = 0; i < editor()->lvQuery->topLevelItemCount(); ++i)
            out << editor()->lvQuery->topLevelItem(i)->text(column);
        return out;
    }
    QStringList errors()
    {
        QStringList out;
        for (int i = 0; i < editor()->lbErrors->count(); ++i)
            out << editor()->lbErrors->item(i)->text();
        return out;
    }
    // Chooses the variable with this column, as the user does.
    void chooseVariable(const QString &column)
    {
        QComboBox *v = builder()->cbVariable;
        for (int i = 0; i < v->count(); ++i)
            if (v->itemData(i).toString().section('|', 0, 0) == column) {
                v->setCurrentIndex(i);
                builder()->cbVariableSelect();
                return;
            }
        FAIL() << "no variable " << column.toStdString();
    }
    std::unique_ptr<TFormMain> w;
};

} // namespace

// ---- the expression builder ----

TEST_F(FiltersWindowTest, BuilderControlsFollowTheVariableType)
{
    w->QueryEditLoadQuery(0, QString());
    TQueryBuilderForm *b = builder();
    ASSERT_EQ(b->cbVariable->count(), 37);
    ASSERT_EQ(b->cbJoinOperator->count(), 5);
    EXPECT_EQ(b->cbJoinOperator->itemData(3).toString(), "(");

    struct Case {
        const char *column;
        int operators;
        bool edit, list, tree;
        int valueKind;
    };
    const Case cases[] = {
        {"tskname", 4, true, false, false, 0},      {"tsklevel", 6, true, false, false, 0},
        {"tskpcost", 6, true, false, false, 0},     {"LastLevelTasks", 0, false, false, false, 0},
        {"tskptimeb", 8, false, false, false, 1},   {"tskpdateb", 8, false, false, false, 2},
        {"tskstatusid", 2, false, true, false, 0},  {"tsktfpath", 2, false, false, true, 3},
        {"ttsk.tfid", 2, false, false, true, 3},
    };
    for (const Case &c : cases) {
        b->ResetChoices();
        chooseVariable(c.column);
        EXPECT_EQ(b->cbOperator->count(), c.operators) << c.column;
        EXPECT_EQ(shown(b->cbOperator), c.operators > 0) << c.column;
        EXPECT_EQ(b->cbOperator->currentIndex(), c.operators > 0 ? 0 : -1) << c.column;
        EXPECT_EQ(shown(b->cbValueEdit), c.edit) << c.column;
        EXPECT_EQ(shown(b->cbValueList), c.list) << c.column;
        EXPECT_FALSE(shown(b->cbValueDateTime)) << c.column;
        EXPECT_EQ(shown(b->lvValueTreeShow), c.tree) << c.column;
        EXPECT_EQ(shown(b->sbValueTreeShow), c.tree) << c.column;
        EXPECT_EQ(b->ValueKind, c.valueKind) << c.column;
    }

    // A date: "not set" takes no value; a comparison shows the list; a token keeps it wide, the picker narrows it.
    chooseVariable("tskpdateb");
    EXPECT_EQ(b->cbValueList->count(), 5);
    b->cbOperator->setCurrentIndex(1);
    b->cbOperatorSelect();
    EXPECT_FALSE(shown(b->cbValueList));
    b->cbOperator->setCurrentIndex(2);
    b->cbOperatorSelect();
    EXPECT_TRUE(shown(b->cbValueList));
    EXPECT_EQ(b->cbValueList->currentIndex(), -1);
    b->cbValueList->setCurrentIndex(3);
    b->cbValueListSelect();
    EXPECT_FALSE(shown(b->cbValueDateTime));
    EXPECT_EQ(b->cbValueList->width(), 473);
    b->cbValueList->setCurrentIndex(4);
    b->cbValueListSelect();
    EXPECT_TRUE(shown(b->cbValueDateTime));
    EXPECT_EQ(b->cbValueList->width(), 333);
    // A time: entry 1 is the picker.
    chooseVariable("tskptimeb");
    b->cbOperator->setCurrentIndex(4);
    b->cbOperatorSelect();
    b->cbValueList->setCurrentIndex(1);
    b->cbValueListSelect();
    EXPECT_TRUE(shown(b->cbValueDateTime));
    EXPECT_EQ(b->cbValueDateTime->displayFormat(), "HH:mm");

    // The status catalog of the current group, its first entry chosen.
    chooseVariable("tskstatusid");
    ASSERT_EQ(b->cbValueList->count(), w->cbeTskStatus->count());
    ASSERT_GT(b->cbValueList->count(), 0);
    EXPECT_EQ(b->cbValueList->currentIndex(), 0);
    EXPECT_EQ(b->cbValueList->itemText(0), w->cbeTskStatus->itemText(0));
    EXPECT_EQ(b->cbValueList->itemData(0).toString(), w->cbeTskStatus->itemData(0).toString());

    // A folder: the first permitted folder at once; another one picked from the tree closes it.
    chooseVariable("tsktfpath");
    QTreeWidgetItem *row = b->lvValueTreeShow->topLevelItem(0);
    ASSERT_GT(b->cbValueTree->topLevelItemCount(), 0);
    const QString first = ItemData::data(b->cbValueTree->topLevelItem(0));
    EXPECT_EQ(row->text(0), b->cbValueTree->topLevelItem(0)->text(0));
    EXPECT_EQ(row->text(1), first.left(20));
    EXPECT_EQ(row->text(2), "00001.00002.");
    b->sbValueTreeShow->click();
    EXPECT_TRUE(shown(b->cbValueTree));
    QTreeWidgetItem *beta = nullptr;
    for (QTreeWidgetItemIterator it(b->cbValueTree); *it; ++it)
        if (ItemData::data(*it).startsWith(F3))
            beta = *it;
    ASSERT_NE(beta, nullptr);
    b->cbValueTree->setCurrentItem(beta);
    EXPECT_EQ(row->text(1), F3);
    EXPECT_EQ(row->text(2), "00001.00002.00002.");
    EXPECT_FALSE(shown(b->cbValueTree));
}

TEST_F(FiltersWindowTest, EmptyTreeAndEmptyCatalogGiveEmptyControlsAndNoItem)
{
    w->QueryEditLoadQuery(0, QString());
    TQueryBuilderForm *b = builder();
    b->cbValueTree->clear();
    w->cbeTskResult->clear();
    int calls = 0;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (d != b)
            return 0;
        ++calls;
        chooseVariable(calls == 1 ? "ttsk.tfid" : "tskresultid");
        return 1;
    });
    editor()->tbAddItemClick(0);
    EXPECT_EQ(b->lvValueTreeShow->topLevelItem(0)->text(0), "");
    EXPECT_EQ(b->lvValueTreeShow->topLevelItem(0)->text(1), "");
    editor()->tbAddItemClick(0);
    EXPECT_EQ(b->cbValueList->count(), 0);
    EXPECT_EQ(b->cbValueList->currentIndex(), -1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(editor()->QueryItems, "");
    EXPECT_EQ(editor()->lvQuery->topLevelItemCount(), 0);
}

// ---- the expression editor ----

TEST_F(FiltersWindowTest, EditorShowsStoredExpressionsWithTheirErrors)
{
    w->QueryEditLoadQuery(0, "tskstatusid=stExecution AND (tskpdateb IS NULL OR tskpdateb<=dateCurrent)");
    TQueryEditTextForm *e = editor();
    EXPECT_EQ(rowTexts(1), (QStringList{"tskstatusid=stExecution", "AND", "(", "tskpdateb IS NULL", "OR",
                                        "tskpdateb<=dateCurrent", ")"}));
    EXPECT_EQ(rowTexts(2), (QStringList{"2", "1", "1", "2", "1", "2", "1"}));
    const QString exec = w->cbeTskStatus->itemText(w->cbeTskStatus->findData(kExec));
    EXPECT_EQ(rowTexts(0)[0], "Status='" + exec + "'");
    EXPECT_EQ(rowTexts(0)[3], "Start date (plan) (Not set)");
    EXPECT_EQ(rowTexts(0)[1], " "); // join captions hidden until the toggle is down
    EXPECT_EQ(e->lvQuery->topLevelItem(3)->data(0, TQueryEditTextForm::IndentRole).toInt(), 1);
    EXPECT_EQ(e->lvQuery->topLevelItem(6)->data(0, TQueryEditTextForm::IndentRole).toInt(), 0);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(e->bOk->isEnabled());
    EXPECT_FALSE(e->tbEditItem->isEnabled());
    e->tbShowJoinOperatorName->trigger();
    EXPECT_EQ(rowTexts(0)[1], "And");
    EXPECT_EQ(e->reQueryText->toPlainText(), QString(e->QueryItems).replace('\n', ' '));

    // A new folder's "-": an empty list with the note, OK possible, and the empty result.
    w->QueryEditLoadQuery(0, "-");
    EXPECT_EQ(e->lvQuery->topLevelItemCount(), 0);
    EXPECT_EQ(errors(), QStringList{w->Lang(1192)});
    EXPECT_TRUE(e->bOk->isEnabled());
    EXPECT_EQ(w->QueryEditResultText(), "");

    // Errors block OK: AND first, a missing bracket.
    w->QueryEditLoadQuery(0, " and tskname='x' AND (tsklevel=1");
    EXPECT_EQ(rowTexts(1), (QStringList{"AND", "tskname='x'", "AND", "(", "tsklevel=1"}));
    EXPECT_EQ(errors(), (QStringList{"Row: 1, " + w->Lang(1196), w->Lang(1205) + " (1<>0)"}));
    EXPECT_FALSE(e->bOk->isEnabled());
}

TEST_F(FiltersWindowTest, EditorAddsChangesDeletesAndMovesThroughTheBuilder)
{
    w->QueryEditLoadQuery(0, "tskname='a' AND tskpdatee<'2026-12-15'");
    TQueryEditTextForm *e = editor();
    TQueryBuilderForm *b = builder();
    std::function<int()> answer;
    MsgDlg::setDialogResponder([&](QDialog *d) { return d == b && answer ? answer() : 0; });

    // Adding with row 1 selected inserts after it: a join operator and a condition, in that order.
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(0));
    EXPECT_TRUE(e->tbEditItem->isEnabled());
    answer = [&] {
        EXPECT_EQ(b->cbVariable->currentIndex(), -1);
        EXPECT_FALSE(shown(b->cbOperator));
        b->cbJoinOperator->setCurrentIndex(0);
        chooseVariable("LastLevelTasks");
        return 1;
    };
    e->tbAddItem->trigger();
    EXPECT_EQ(e->QueryItems, "tskname='a'\nAND\nLastLevelTasks\nAND\ntskpdatee<'2026-12-15'");
    EXPECT_EQ(e->lvQuery->indexOfTopLevelItem(e->lvQuery->currentItem()), 2);

    // Changing the date row presets the builder from the row, and the new item takes the row's place.
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(4));
    answer = [&] {
        EXPECT_EQ(b->cbVariable->currentData().toString(), "tskpdatee|date");
        EXPECT_EQ(b->cbOperator->currentIndex(), 7);
        EXPECT_EQ(b->cbValueList->currentIndex(), 4);
        EXPECT_TRUE(shown(b->cbValueDateTime));
        EXPECT_EQ(b->cbValueDateTime->date(), QDate(2026, 12, 15));
        b->cbOperator->setCurrentIndex(0);
        b->cbOperatorSelect();
        return 1;
    };
    e->tbEditItem->trigger();
    EXPECT_EQ(e->QueryItems, "tskname='a'\nAND\nLastLevelTasks\nAND\ntskpdatee IS NULL");
    EXPECT_EQ(e->lvQuery->indexOfTopLevelItem(e->lvQuery->currentItem()), 4);

    // A text value comes back into the edit box as it was typed, quote included.
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(0));
    answer = [&] {
        EXPECT_EQ(b->cbValueEdit->text(), "a");
        b->cbOperator->setCurrentIndex(2);
        b->cbValueEdit->setText("it's");
        return 1;
    };
    e->tbEditItem->trigger();
    EXPECT_EQ(rowTexts(1)[0], "tskname like '%it\\'s%'");
    EXPECT_EQ(rowTexts(0)[0], "Name='it's' (Contains)");
    // Cancel changes nothing.
    answer = [&] {
        b->cbJoinOperator->setCurrentIndex(1);
        return 0;
    };
    const QString before = e->QueryItems;
    e->tbEditItem->trigger();
    EXPECT_EQ(e->QueryItems, before);

    // Up on the first row and down on the last change nothing; deleting the last selects the new last.
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(0));
    e->tbUpItem->trigger();
    EXPECT_EQ(e->QueryItems, before);
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(4));
    e->tbDnItem->trigger();
    EXPECT_EQ(e->QueryItems, before);
    e->tbUpItem->trigger();
    EXPECT_EQ(rowTexts(1)[3], "tskpdatee IS NULL");
    EXPECT_EQ(e->lvQuery->indexOfTopLevelItem(e->lvQuery->currentItem()), 3);
    e->lvQuery->setCurrentItem(e->lvQuery->topLevelItem(4));
    e->tbDelItem->trigger();
    EXPECT_EQ(e->lvQuery->topLevelItemCount(), 4);
    EXPECT_EQ(e->lvQuery->indexOfTopLevelItem(e->lvQuery->currentItem()), 3);
    e->tbDelAllItems->trigger();
    EXPECT_EQ(e->QueryItems, "");
    EXPECT_EQ(errors(), QStringList{w->Lang(1192)});
}

// ---- the standard filter combo ----

TEST_F(FiltersWindowTest, ChosenStandardFilterChangesTheListedRows)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    const QString tomorrow = QDate::currentDate().addDays(1).toString("yyyy-MM-dd");
    addTask(1, F1, "00001.00002.00001.", kExec, yesterday); // overdue
    addTask(2, F1, "00001.00002.00001.", kExec, tomorrow);  // due tomorrow
    addTask(3, F1, "00001.00002.00001.", kDone, yesterday); // done
    select(F1);
    ASSERT_EQ(listedNames(), (QStringList{"task 1", "task 2", "task 3"}));

    // The combo of the tasks: "All" and the four built-in filters of the English language.
    QStringList entries;
    for (int i = 0; i < combo()->count(); ++i)
        entries << combo()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"All", "Overdue", "For today", "Due tomorrow", "Starting tomorrow"}));
    EXPECT_EQ(combo()->currentIndex(), 0);

    combo()->setCurrentIndex(1);
    EXPECT_EQ(w->StdFilterCondition, "tskstatusid=stExecution AND tskpdatee IS NOT NULL AND tskpdatee<dateCurrent");
    EXPECT_EQ(listedNames(), QStringList{"task 1"});
    combo()->setCurrentIndex(3);
    EXPECT_EQ(listedNames(), QStringList{"task 2"});
    // Another folder keeps the chosen filter.
    addTask(4, F3, "00001.00002.00002.", kExec, tomorrow);
    addTask(5, F3, "00001.00002.00002.", kExec, QString());
    select(F3);
    EXPECT_EQ(combo()->currentIndex(), 3);
    EXPECT_EQ(listedNames(), QStringList{"task 4"});
    combo()->setCurrentIndex(0);
    EXPECT_TRUE(w->StdFilterCondition.isEmpty());
    EXPECT_EQ(listedNames(), (QStringList{"task 4", "task 5"}));

    // A standard filter whose text is "-" adds no condition.
    w->StdFolderFilters[0] << "Dash|0|65535|-";
    w->FillStandardFolderFilterCombo();
    combo()->setCurrentIndex(5);
    EXPECT_EQ(w->StdFilterCondition, "-");
    EXPECT_EQ(listedNames(), (QStringList{"task 4", "task 5"}));
    EXPECT_TRUE(TestEnv::boxes().shown.isEmpty()) << (TestEnv::boxes().shown.isEmpty() ? std::string() : TestEnv::boxes().shown.first().text.toStdString());

    // Switching to the contacts shows their entries with "All" chosen.
    combo()->setCurrentIndex(1);
    w->OpenObjectModule(1);
    EXPECT_EQ(combo()->count(), 4);
    EXPECT_EQ(combo()->itemText(1), "Organisations");
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_TRUE(w->StdFilterCondition.isEmpty());
}

// The id lists the list reads for alltext and the text search stop at the time limit and tell the list so.
TEST_F(FiltersWindowTest, ListIdListsStopAtTheTimeLimit)
{
    addTask(1, F1, "00001.00002.00001.", kExec, QString());
    ASSERT_TRUE(w->Session->Exec("insert into task_notes (objgr,tskid,tsknotetext) values "
                                 "(0,'20060101000000000001','kiwi')"));
    StatementLimit::setSeconds(0.3);
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    EXPECT_EQ(w->MakeTskIDInList("task_notes", "sleep(5)=0", &stopped), QString());
    EXPECT_TRUE(stopped);
    EXPECT_LT(clock.elapsed(), 3000);
    stopped = false;
    EXPECT_EQ(w->MakeTskIDInList("task_notes", "tsknotetext like '%kiwi%'", &stopped),
              "tskid IN ('20060101000000000001','-')");
    EXPECT_FALSE(stopped);
    StatementLimit::setSeconds(30);
}

TEST_F(FiltersWindowTest, MasksKeepTheOtherListFiltersUsable)
{
    w->StdFolderFilters[0] = QStringList{"Status only|0|1|tskname like '%a|b%'", "Periods|0|8|tsklevel=1",
                                         "Locked|1|0|tsklevel=1", "Empty|0|0|"};
    w->FillStandardFolderFilterCombo();
    select(F1);
    QAction *status = w->MenuTskStatus0, *type = w->ToolButtonTskTypeFilter,
            *performer = w->ToolButtonTskPerformerFilterSelect, *period = w->ToolButtonTskWorkPeriod;
    QAction *search = w->dxBarEditFolderQuickSearch, *zone = w->dxBarButtonSearchSwichAllFolder;
    auto state = [&] {
        return QList<bool>{status->isEnabled(), type->isEnabled(), performer->isEnabled(), period->isEnabled(),
                           search->isEnabled(), zone->isEnabled()};
    };
    const QList<bool> all{true, true, true, true, true, true};
    const QList<bool> folder = state(); // as the folder panel set them
    combo()->setCurrentIndex(1);
    EXPECT_EQ(w->StdFilterMask, 1);
    EXPECT_EQ(w->StdFilterCondition, "tskname like '%a|b%'");
    EXPECT_EQ(state(), (QList<bool>{true, false, false, false, false, false}));
    // Moving to another folder keeps the mask in force.
    select(F3);
    EXPECT_EQ(state(), (QList<bool>{true, false, false, false, false, false}));
    combo()->setCurrentIndex(2);
    EXPECT_EQ(state(), (QList<bool>{false, false, false, true, true, true}));
    // A locked filter leaves the filters as the folder panel set them.
    combo()->setCurrentIndex(3);
    EXPECT_EQ(state(), (QList<bool>{false, false, false, true, true, true}));
    select(F1);
    EXPECT_EQ(state(), folder);
    // An entry with no condition, like "All", gives the filters back as the folder panel sets them.
    combo()->setCurrentIndex(4);
    EXPECT_EQ(state(), folder);
    combo()->setCurrentIndex(1);
    combo()->setCurrentIndex(0);
    EXPECT_EQ(state(), folder);

    // Outside the ordinary folders the mask changes no filter's usability.
    combo()->setCurrentIndex(1);
    w->CurrentTFPath = "00001.00003.";
    for (QAction *a : {status, type, period, search, zone})
        a->setEnabled(true);
    const QList<bool> before = state();
    w->ApplyStandardFolderFilterMask(true);
    EXPECT_EQ(state(), before);
}

// ---- the manage dialog ----

TEST_F(FiltersWindowTest, ManageDialogEditsTheFileOnOkOnlyAndCancelLeavesItByteForByte)
{
    putFile(0, "One|0|65535|tsklevel=1\r\nTwo|1|3|tskname like '%a|b%'\r\nThree|0|8|tsklevel=3\r\n");
    w->LoadStandardFolderFilters();
    w->FillStandardFolderFilterCombo();
    const QByteArray original = fileBytes(0);
    TFormStandardFolderFiltersManage *m = nullptr;
    std::function<int(TFormStandardFolderFiltersManage *)> script;
    QString editorResult;
    QString editorLoaded;
    MsgDlg::setDialogResponder([&](QDialog *d) {
        if (auto *f = qobject_cast<TFormStandardFolderFiltersManage *>(d)) {
            m = f;
            return script(f);
        }
        if (auto *e = qobject_cast<TQueryEditTextForm *>(d)) {
            editorLoaded = e->QueryItems;
            if (editorResult.isNull())
                return 0;
            e->QueryItems = editorResult;
            return 1;
        }
        return 0;
    });
    auto names = [](TFormStandardFolderFiltersManage *f) {
        QStringList n;
        for (int i = 0; i < f->lvFilters->topLevelItemCount(); ++i)
            n << f->lvFilters->topLevelItem(i)->text(0);
        return n;
    };

    // Every command, then Cancel: the file and the combo stay as they were.
    script = [&](TFormStandardFolderFiltersManage *f) {
        EXPECT_EQ(names(f), (QStringList{"One", "Two", "Three"}));
        EXPECT_TRUE(f->lvFilters->topLevelItem(0)->isSelected());
        EXPECT_FALSE(f->tbUp->isEnabled());
        EXPECT_TRUE(f->tbDn->isEnabled());
        editorResult = "tsklevel=9";
        f->tbAdd->trigger();
        f->lvFilters->setCurrentItem(f->lvFilters->topLevelItem(1));
        f->tbDel->trigger();
        f->tbUp->trigger();
        return 0;
    };
    w->dxBarButtonManageFolderFilters->trigger();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(fileBytes(0), original);
    EXPECT_EQ(combo()->count(), 4);

    // Add, edit, rename, delete and reorder, then OK.
    TestEnv::resetBoxes();
    script = [&](TFormStandardFolderFiltersManage *f) {
        // Add: the editor starts empty; the new filter is named and can be renamed at once.
        editorResult = "tskname='x'\nAND\ntsklevel=2";
        f->tbAdd->trigger();
        EXPECT_EQ(editorLoaded, "");
        EXPECT_EQ(f->Filters.last(), "New filter|0|65535|tskname='x' AND tsklevel=2");
        EXPECT_TRUE(f->lvFilters->topLevelItem(3)->isSelected());
        // Edit "Two": the editor gets its condition; its locked flag and mask stay.
        f->lvFilters->setCurrentItem(f->lvFilters->topLevelItem(1));
        editorResult = "tsklevel=5";
        f->tbEdit->trigger();
        EXPECT_EQ(editorLoaded, "tskname like '%a|b%'");
        EXPECT_EQ(f->Filters[1], "Two|1|3|tsklevel=5");
        // The editor cancelled: nothing changes.
        editorResult = QString();
        f->tbEdit->trigger();
        EXPECT_EQ(f->Filters[1], "Two|1|3|tsklevel=5");
        // Rename in place; a name with the separator is refused with a message and the old name stays.
        f->lvFilters->topLevelItem(0)->setText(0, "First");
        EXPECT_EQ(f->Filters[0], "First|0|65535|tsklevel=1");
        f->lvFilters->topLevelItem(2)->setText(0, "Th|ree");
        EXPECT_EQ(f->Filters[2], "Three|0|8|tsklevel=3");
        EXPECT_EQ(f->lvFilters->topLevelItem(2)->text(0), "Three");
        EXPECT_EQ(TestEnv::boxes().shown.size(), 1);
        // So is a name with a line break, with a message of its own.
        f->lvFilters->topLevelItem(2)->setText(0, "Th\nree");
        EXPECT_EQ(f->Filters[2], "Three|0|8|tsklevel=3");
        EXPECT_EQ(f->lvFilters->topLevelItem(2)->text(0), "Three");
        EXPECT_EQ(TestEnv::boxes().shown.size(), 2);
        EXPECT_NE(TestEnv::boxes().shown.value(0).text, TestEnv::boxes().shown.value(1).text);
        TestEnv::boxes().shown.clear();
        // Delete "Three": No keeps it, Yes deletes it and selects the row that took its place.
        TestEnv::boxes().answers = {MsgDlg::No, MsgDlg::Yes};
        f->lvFilters->setCurrentItem(f->lvFilters->topLevelItem(2));
        f->tbDel->trigger();
        EXPECT_EQ(f->Filters.size(), 4);
        f->tbDel->trigger();
        EXPECT_EQ(names(f), (QStringList{"First", "Two", "New filter"}));
        EXPECT_TRUE(f->lvFilters->topLevelItem(2)->isSelected());
        EXPECT_FALSE(f->tbDn->isEnabled());
        // Up twice: the new filter comes first; Up on the first row is off.
        f->tbUp->trigger();
        f->tbUp->trigger();
        EXPECT_EQ(names(f), (QStringList{"New filter", "First", "Two"}));
        EXPECT_FALSE(f->tbUp->isEnabled());
        f->tbDn->trigger();
        return 1;
    };
    w->dxBarButtonManageFolderFilters->trigger();
    EXPECT_EQ(fileBytes(0), "First|0|65535|tsklevel=1\r\nNew filter|0|65535|tskname='x' AND tsklevel=2\r\n"
                            "Two|1|3|tsklevel=5\r\n");
    QStringList entries;
    for (int i = 0; i < combo()->count(); ++i)
        entries << combo()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"All", "First", "New filter", "Two"}));
    EXPECT_EQ(combo()->currentIndex(), 0);

    // A file removed while the program ran: the dialog shows no filter, and OK writes an empty file.
    QFile::remove(StdFilters::filePath(0));
    script = [&](TFormStandardFolderFiltersManage *f) {
        EXPECT_EQ(f->lvFilters->topLevelItemCount(), 0);
        EXPECT_FALSE(f->tbDel->isEnabled());
        EXPECT_FALSE(f->tbEdit->isEnabled());
        return 1;
    };
    w->dxBarButtonManageFolderFilters->trigger();
    EXPECT_EQ(fileBytes(0), "");
    EXPECT_EQ(combo()->count(), 1);
}
