// The link picker's filters: the rules of the status and type menus and of the period and performer buttons,
// the text search's condition over names and every text of the objects with the administrator's scope, each
// filter control driven through the dialog with its effect on the rows, the search's messages, and the saved
// state of the pickers in the settings file.
#include "FolderFixture.h"
#include "AddLinkObjectForm.h"
#include "ChildSignal.h"
#include "DateText.h"
#include "ListFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "PickerFilters.h"
#include "PickerListQuery.h"
#include "PickerListView.h"
#include "PickerSearch.h"
#include "ProgramDir.h"
#include "SchemaFixture.h"
#include "SelectWPForm.h"
#include "SqlText.h"
#include "TestEnv.h"
#include "TextSearch.h"
#include "TraceLog.h"
#include "UserIni.h"
#include "Win1251.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

using namespace ListFixture;
using SqlText::sql;

namespace {

QString lang(int n) { return QStringLiteral("L%1").arg(n); }

QStringList ids(DbSession &db, const QString &statement)
{
    QStringList out;
    TMySQLQuery q(db.DBConnection);
    q.SQL << statement;
    db.OpenQuery(q);
    for (; !q.Eof; q.Next())
        out << q.FieldByName(QStringLiteral("tskid")).AsString();
    return out;
}

QStringList tasks(std::initializer_list<int> ns)
{
    QStringList out;
    for (int n : ns)
        out << tsk(n);
    return out;
}

} // namespace

TEST(PickerFilterRules, MenuEntriesCheckAloneFlipAndFallBackToAll)
{
    const QStringList captions{"all", "A", "B", "C"};
    struct Case {
        const char *name;
        std::vector<bool> before;
        int clicked;
        std::vector<bool> after;
        bool pressed;
        const char *hint;
    };
    const Case cases[] = {
        {"one entry from all", {true, false, false, false}, 2, {false, false, true, false}, true, "P B"},
        {"a second entry", {false, false, true, false}, 1, {false, true, true, false}, true, "P A, B"},
        {"the last one off", {false, false, true, false}, 2, {true, false, false, false}, false, "P every"},
        {"entry 0 clears the others", {false, true, false, true}, 0, {true, false, false, false}, false, "P every"},
        {"entry 0 while all", {true, false, false, false}, 0, {true, false, false, false}, false, "P every"},
        {"no entry checked at all", {false, false, false, false}, 3, {false, false, false, true}, true, "P C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PickerFilters::TMenu m = PickerFilters::clickEntry(c.before, c.clicked, captions, "P", "every");
        EXPECT_EQ(m.checked, c.after);
        EXPECT_EQ(m.pressed, c.pressed);
        EXPECT_EQ(m.hint, c.hint);
    }
    EXPECT_EQ(PickerFilters::checkedIds({false, true, false, true}, {"x", "y", "z"}), QStringList({"x", "z"}));
    EXPECT_EQ(PickerFilters::checkedIds({true, true, false, false}, {"x", "y", "z"}), QStringList());
}

TEST(PickerFilterRules, PeriodAndPerformerButtons)
{
    const TDateTime b = TDateTime::encodeDate(2006, 3, 5), e = TDateTime::encodeDate(2006, 3, 9);
    const QString custom = "L209" + DateToDisplayText(b) + " - " + DateToDisplayText(e) + ")";
    const std::pair<int, PickerFilters::TButton> periods[] = {
        {0, {custom, true}}, {1, {"L210", true}}, {2, {"L211", true}}, {3, {"L212", true}},
        {4, {"L213", true}}, {5, {"L214", false}}, {9, {"L214", false}}, {-1, {"L214", false}}};
    for (const auto &[kind, want] : periods) {
        const PickerFilters::TButton got = PickerFilters::periodButton(kind, b, e, lang);
        EXPECT_EQ(got.hint, want.hint) << kind;
        EXPECT_EQ(got.pressed, want.pressed) << kind;
    }
    EXPECT_EQ(PickerFilters::performerButton(0, lang).hint, "L243");
    EXPECT_FALSE(PickerFilters::performerButton(0, lang).pressed);
    EXPECT_EQ(PickerFilters::performerButton(2, lang).hint, "L245");
    EXPECT_TRUE(PickerFilters::performerButton(2, lang).pressed);
    EXPECT_EQ(PickerFilters::performerButton(3, lang).hint, "L243");
}

// The search's condition in the search-results folder, run through the picker's statement: names only or every
// text, deleted attributes and alarms left out, the scopes, and the user's folders limiting each of them.
TEST(PickerSearchCondition, TextsScopesAndNoStatement)
{
    auto db = session();
    struct Case {
        const char *name;
        QString text;
        int type, scope, uid;
        QString permitted;
        QStringList listed;
        bool noStatement = false;
        QString refused{}; // the word that took the words past what a row may cost
    };
    const QString pathsC = " or tsktfpath like '" + kPathC + "%'";
    const QString pathsA = " or tsktfpath like '" + kPathA + "%'";
    const QString admin = " or tsktfpath like '00001.%'";
    const Case cases[] = {
        {"names only", "%kiw", 0, 0, 0, admin, {}},
        // The comment of 5, the live attribute of 4 and the note of 3; not the deleted attribute and alarm.
        {"every text", "%kiw", 1, 0, 0, admin, tasks({3, 4, 5})},
        {"a name with a quote", "beta O'B", 0, 0, 0, admin, tasks({2})},
        {"a name in every folder", "%a", 0, 0, 0, admin, tasks({8, 1, 2, 3, 4})},
        // Folder rights limit every scope.
        {"all objects of his folders", "%", 0, 0, kUser, pathsC, tasks({5})},
        {"no folder, no object", "%", 1, 0, kUser, "", {}},
        {"his own objects in his folders", "%", 0, 1, kUser, pathsA, tasks({1})},
        {"his own objects outside his folders", "%", 0, 1, kUser, pathsC, {}},
        {"his and his subordinates' in his folders", "%", 0, 2, kUser, pathsA, tasks({1, 3})},
        {"no unit, his folders only", "%", 0, 2, 9, pathsC, tasks({5})},
        {"no unit and no folder", "%", 0, 2, 9, "", {}, true},
        {"a blank text", "   ", 1, 0, 0, "", {}, true},
        {"a malformed text", "a ~b", 1, 0, 0, "", {}, true},
        // Words over every text cost a row four times what they cost over the names.
        {"words past the cap", "kiw&" + QString(36, 'k'), 1, 0, 0, admin, {}, true, QString(36, 'k') + '%'},
        {"the same words over the names", "kiw&" + QString(36, 'k'), 0, 0, 0, admin, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PickerSearch::TInputs in;
        in.activeSearchText = c.text;
        in.searchText = c.text;
        in.searchType = c.type;
        in.scope = c.scope;
        in.uid = c.uid;
        in.permittedPathsSQL = c.permitted;
        const PickerSearch::TResult r = PickerSearch::condition(
            *db, in,
            [&](const QString &column) { return TextSearch::makeWhere(c.text, column, false, true).condition; },
            [&](const QString &table, const QString &condition) {
                return PickerSearch::idList(*db, table, 0, condition);
            });
        PickerListQuery::TFilter f;
        f.selTFID = kSearch;
        f.selTFPath = "00001.00003.";
        EXPECT_EQ(r.refusedWord, c.refused);
        EXPECT_EQ(r.soughtCap, c.refused.isEmpty() ? 0 : 128);
        f.searchCondition = r.condition;
        const QString st = PickerListQuery::statement(*db, f);
        EXPECT_EQ(st.isEmpty(), c.noStatement) << qPrintable(st);
        if (!c.noStatement) {
            EXPECT_EQ(ids(*db, st), c.listed);
        }
    }
    // Before any search there is none, and the search in force stays empty.
    PickerSearch::TInputs none;
    none.searchText = "kiwi";
    const PickerSearch::TResult r = PickerSearch::condition(
        *db, none, [](const QString &) { return QStringLiteral("(x)"); }, [](const QString &, const QString &) { return QString(); });
    EXPECT_TRUE(r.condition.isEmpty());
    EXPECT_TRUE(r.activeSearchText.isEmpty());
}

namespace {

class PickerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        TestEnv::resetDialogs();
        // The window reads its filters from the settings file, which a window of an earlier test may have saved.
        QFile::remove(ProgramDir::file(QStringLiteral("vantrel.ini")));
        w = MainWindowFixture::make(ListFixture::session());
        w->LoadModuleTypeLists();
        // A task picking tasks from the card of task 2.
        w->CurrentTskTFID = kA;
        w->CurrentTskTFPath = kPathA;
        w->CurrentTskID = tsk(2);
        w->CurrentTskPath = "00001.00001.";
        w->LoadTskPermission();
        w->LoadTskTasks();
    }
    void TearDown() override
    {
        MsgDlg::setDialogResponder(nullptr);
        TestEnv::resetDialogs();
        w.reset();
    }
    // Opens the task picker through the card's add command and runs body inside it.
    void inPicker(const std::function<void(TAddLinkObjectForm *)> &body, bool close = false)
    {
        bool ran = false;
        MsgDlg::setDialogResponder([&](QDialog *d) {
            auto *dlg = qobject_cast<TAddLinkObjectForm *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            // The body may answer the dialogs it opens with a responder of its own, which ends this one.
            bool *opened = &ran;
            const auto *run = &body;
            const bool closing = close;
            *opened = true;
            (*run)(dlg);
            if (closing) {
                dlg->Button2->click();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        w->ToolButtonTskTasksAdd->trigger();
        EXPECT_TRUE(ran);
    }
    static QStringList listed(TAddLinkObjectForm *dlg)
    {
        QStringList out;
        const TPickerListModel *m = dlg->ListViewTasks->listModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->row(r)->id;
        return out;
    }
    static QAction *entry(QMenu *menu, const QString &id, const QStringList &ids)
    {
        const qsizetype k = ids.indexOf(id);
        return k < 0 ? nullptr : menu->actions().value(k + 1);
    }
    QStringList shown()
    {
        return TestEnv::shownBoxes();
    }
    QString typeName(int group, const QString &id)
    {
        return w->QueryString(sql(u"select typename from task_types where objgr=%1 and typeid=%2", {group, id}));
    }
    std::unique_ptr<TFormMain> w;
};

} // namespace

// Each control of the bar through its own action, with the rows it leaves and its button's hint and state.
TEST_F(PickerWindowTest, EachFilterControlNarrowsTheRowsAndShowsItselfOnItsButton)
{
    inPicker([&](TAddLinkObjectForm *dlg) {
        for (QAction *a : {dlg->ToolButtonTFViewSubfoldersFilter, dlg->tbTextSearchType, dlg->ToolButton63,
                           dlg->ToolButtonTskStatusFilter, dlg->ToolButtonTskTypeFilter, dlg->ToolButtonTskWorkPeriod})
            EXPECT_TRUE(a->isVisible()) << qPrintable(a->objectName());
        EXPECT_FALSE(dlg->ToolButtonTskPerformerFilterSelect->isVisible());
        // The first folder with its sub-folders; task 1's branch is closed.
        const QStringList all = tasks({8, 1, 3, 4, 5});
        ASSERT_EQ(listed(dlg), all);
        struct Step {
            const char *name;
            std::function<void()> act;
            QStringList rows;
            QAction *button;
            QString hint;
            bool pressed;
        };
        QAction *status = dlg->ToolButtonTskStatusFilter, *type = dlg->ToolButtonTskTypeFilter;
        QAction *period = dlg->ToolButtonTskWorkPeriod, *performer = dlg->ToolButtonTskPerformerFilterSelect;
        auto statusEntry = [&](const QString &id) { return entry(dlg->PopupMenuStatusFilter, id, dlg->StatusFilterIDs); };
        const QString exec = typeName(0, kExec), remitted = typeName(0, kRemitted);
        const Step steps[] = {
            {"sub-folders off", [&] { dlg->ToolButtonTFViewSubfoldersFilter->trigger(); }, tasks({8}),
             dlg->ToolButtonTFViewSubfoldersFilter, "L308", false},
            {"sub-folders on", [&] { dlg->ToolButtonTFViewSubfoldersFilter->trigger(); }, all,
             dlg->ToolButtonTFViewSubfoldersFilter, "L308", true},
            {"one status", [&] { statusEntry(kExec)->trigger(); }, tasks({8, 1}), status, "L955 " + exec, true},
            {"a second status", [&] { statusEntry(kRemitted)->trigger(); }, tasks({8, 1, 3}), status,
             "L955 " + exec + ", " + remitted, true},
            {"the first one off", [&] { statusEntry(kExec)->trigger(); }, tasks({3}), status, "L955 " + remitted, true},
            {"the status button itself", [&] { status->trigger(); }, all, status, "L955 L956", false},
            {"a status then its entry again", [&] {
                 statusEntry(kCancelled)->trigger();
                 statusEntry(kCancelled)->trigger();
             }, all, status, "L955 L956", false},
            {"a type", [&] { entry(dlg->PopupMenuTypeFilter, kTypeTask, dlg->TypeFilterIDs)->trigger(); }, all, type,
             "L953 " + typeName(0, kTypeTask), true},
            {"all types", [&] { dlg->PopupMenuTypeFilter->actions().first()->trigger(); }, all, type, "L953 L954", false},
            // Today lies in none of the fixture's dates but the undated tasks pass every period.
            {"current year", [&] { dlg->TskWorkPeriod[4]->trigger(); }, QStringList(), period, "L213", true},
            {"the period button itself", [&] { period->trigger(); }, all, period, "L214", false},
            {"the user's objects", [&] {
                 w->CurrentUID = kUser;
                 FolderFixture::grantAll(*w->Session, kUser); // the list shows only the folders he may see
                 dlg->PerformerSelect[1]->trigger();
             }, tasks({1}), performer, "L244", true},
            {"and his subordinates'", [&] { dlg->PerformerSelect[2]->trigger(); }, tasks({1, 3}), performer, "L245", true},
            {"the performer button itself", [&] { performer->trigger(); }, all, performer, "L243", false},
        };
        for (const Step &s : steps) {
            SCOPED_TRACE(s.name);
            s.act();
            if (std::string(s.name) != "current year") {
                EXPECT_EQ(listed(dlg), s.rows);
            }
            EXPECT_EQ(s.button->toolTip(), s.hint);
            EXPECT_EQ(s.button->isChecked(), s.pressed);
        }
        w->CurrentUID = 0;
        // The year's rows: the undated ones and those whose plan dates meet this year.
        dlg->TskWorkPeriod[4]->trigger();
        const QStringList year = listed(dlg);
        for (int n : {8, 5})
            EXPECT_TRUE(year.contains(tsk(n)));
        dlg->TskWorkPeriod[5]->trigger();
        // With no folder chosen the sub-folders toggle changes nothing.
        dlg->TreeViewTaskFolders->setCurrentItem(nullptr);
        dlg->ToolButtonTFViewSubfoldersFilter->trigger();
        EXPECT_EQ(dlg->FoldersFilter, 1);
        EXPECT_TRUE(dlg->ToolButtonTFViewSubfoldersFilter->isChecked());
    });
    EXPECT_TRUE(shown().isEmpty());
}

// The custom period: the dialog's dates, refused when the begin is after the end, the main list's own period
// untouched, Cancel changing nothing.
TEST_F(PickerWindowTest, CustomPeriodIsAskedRefusedWhenReversedAndLeavesTheListsOwnPeriod)
{
    const TDateTime listBegin = TDateTime::encodeDate(2020, 1, 1), listEnd = TDateTime::encodeDate(2020, 1, 31);
    w->TskWorkPeriodBegin = listBegin;
    w->TskWorkPeriodEnd = listEnd;
    ASSERT_TRUE(SelectWPForm);
    inPicker([&](TAddLinkObjectForm *dlg) {
        const QStringList all = listed(dlg);
        auto answer = [&](QDate begin, QDate end, bool ok, int *refused = nullptr) {
            MsgDlg::setDialogResponder([=](QDialog *d) {
                auto *f = qobject_cast<TSelectWPForm *>(d);
                if (!f)
                    return int(QDialog::Rejected);
                f->dtpPDB->setDate(begin);
                f->dtpPDE->setDate(end);
                f->setResult(QDialog::Rejected);
                if (ok) {
                    const qsizetype before = TestEnv::boxes().shown.size();
                    f->SpeedButton1->click();
                    if (refused)
                        *refused = int(TestEnv::boxes().shown.size() - before);
                }
                return f->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
        };
        int refused = 0;
        answer({2026, 12, 31}, {2026, 12, 1}, true, &refused);
        dlg->TskWorkPeriod[0]->trigger();
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(shown(), QStringList({"L2701/" + SelectWPForm->windowTitle()}));
        EXPECT_EQ(dlg->WorkPeriodFilter, 5);
        EXPECT_TRUE(dlg->TskWorkPeriod[5]->isChecked());
        EXPECT_FALSE(dlg->ToolButtonTskWorkPeriod->isChecked());
        EXPECT_EQ(listed(dlg), all);

        // December 2026: task 1 (1 to 10 December) and the undated 8 and 5.
        answer({2026, 12, 1}, {2026, 12, 31}, true);
        dlg->TskWorkPeriod[0]->trigger();
        EXPECT_EQ(listed(dlg), tasks({8, 1, 5}));
        EXPECT_EQ(dlg->ToolButtonTskWorkPeriod->toolTip(),
                  "L209" + DateToDisplayText(TDateTime::encodeDate(2026, 12, 1)) + " - " +
                      DateToDisplayText(TDateTime::encodeDate(2026, 12, 31)) + ")");
        EXPECT_TRUE(dlg->ToolButtonTskWorkPeriod->isChecked());
        EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);
        EXPECT_EQ(w->TskWorkPeriodEnd, listEnd);

        // Cancel: the period in force stays, with its mark.
        answer({2027, 1, 1}, {2027, 1, 31}, false);
        dlg->TskWorkPeriod[0]->trigger();
        EXPECT_EQ(listed(dlg), tasks({8, 1, 5}));
        EXPECT_EQ(dlg->WorkPeriodBegin.date(), QDate(2026, 12, 1));
        EXPECT_TRUE(dlg->TskWorkPeriod[0]->isChecked());
        EXPECT_EQ(w->TskWorkPeriodBegin, listBegin);
        MsgDlg::setDialogResponder(nullptr);
    });
    // The main list's own dialog still takes any dates.
    EXPECT_FALSE(SelectWPForm->RefuseReversedPeriod);
}

// The search: while typing, with Enter or the search button, in names or every text, and its messages.
TEST_F(PickerWindowTest, TextSearchRunsWhileTypingOrOnEnterAndShowsItsFaults)
{
    w->DynamicQueryEnable = 1;
    inPicker([&](TAddLinkObjectForm *dlg) {
        ASSERT_EQ(dlg->SearchType, 1);
        dlg->cbSearchQuery->setText("%kiw");
        EXPECT_EQ(dlg->SelTFID, kSearch);
        EXPECT_EQ(dlg->TreeViewTaskFolders->currentItem()->text(0), "Результаты поиска");
        EXPECT_EQ(listed(dlg), tasks({3, 4, 5}));
        EXPECT_EQ(dlg->SelTskID, tsk(3)); // the first found
        // Names only: the toggle searches again at once while typing searches.
        dlg->tbTextSearchType->trigger();
        EXPECT_EQ(dlg->SearchType, 0);
        EXPECT_TRUE(listed(dlg).isEmpty());
        dlg->tbTextSearchType->trigger();
        EXPECT_EQ(listed(dlg), tasks({3, 4, 5}));

        struct Fault {
            const char *text;
            const char *pane;
        };
        const Fault faults[] = {{"a ~b", "L191"}, {"~(a|b)", "L192"}, {"(a", "L187"}, {"a &", "L194"},
                                {"()", "L194"}, {"(a)b", "L193"}, {"a||b", "L190"}};
        for (const Fault &f : faults) {
            SCOPED_TRACE(f.text);
            dlg->cbSearchQuery->setText(QString::fromUtf8(f.text));
            EXPECT_TRUE(listed(dlg).isEmpty());
            EXPECT_EQ(dlg->MainStatusBarPanel0->text(), f.pane);
        }
        // A valid text finds again and the status shows the chosen object.
        dlg->cbSearchQuery->setText("gam");
        EXPECT_EQ(listed(dlg), tasks({3}));
        EXPECT_TRUE(dlg->MainStatusBarPanel0->text().startsWith("2. gamma")) << qPrintable(dlg->MainStatusBarPanel0->text());
        // Blanks only: no statement and no message; emptying the edit keeps the results until the next reload.
        dlg->cbSearchQuery->setText("   ");
        EXPECT_TRUE(listed(dlg).isEmpty());
        EXPECT_TRUE(dlg->MainStatusBarPanel0->text().isEmpty());
        dlg->cbSearchQuery->setText("gam");
        dlg->cbSearchQuery->clear();
        EXPECT_EQ(listed(dlg), tasks({3}));

        // Search while typing off: typing and the type toggle do nothing, Enter and the button search.
        w->DynamicQueryEnable = 0;
        dlg->cbSearchQuery->setText("epsilon");
        EXPECT_EQ(listed(dlg), tasks({3}));
        dlg->tbTextSearchType->trigger();
        EXPECT_EQ(dlg->SearchType, 0);
        EXPECT_EQ(listed(dlg), tasks({3}));
        dlg->show();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dlg->cbSearchQuery, &enter);
        EXPECT_EQ(listed(dlg), tasks({5}));
        EXPECT_TRUE(dlg->isVisible()); // Enter did not close the dialog
        dlg->cbSearchQuery->setText("alpha");
        dlg->ToolButton63->trigger();
        EXPECT_EQ(listed(dlg), tasks({1}));
        // A status filter applies in the search results too.
        entry(dlg->PopupMenuStatusFilter, kDone, dlg->StatusFilterIDs)->trigger();
        EXPECT_TRUE(listed(dlg).isEmpty());
        dlg->ToolButtonTskStatusFilter->trigger();
        EXPECT_EQ(listed(dlg), tasks({1}));
        dlg->hide();
    });
    EXPECT_TRUE(shown().isEmpty());
}

// Close stores the pair's state; the next use restores it with the hints and pressed buttons; a saved performer
// filter is not applied while its button is hidden.
TEST_F(PickerWindowTest, StateOfAPairIsStoredOnCloseAndRestoredNextTime)
{
    w->TraceEnabled = true;
    inPicker(
        [&](TAddLinkObjectForm *dlg) {
            entry(dlg->PopupMenuStatusFilter, kRemitted, dlg->StatusFilterIDs)->trigger();
            entry(dlg->PopupMenuStatusFilter, kExec, dlg->StatusFilterIDs)->trigger();
            dlg->ToolButtonTFViewSubfoldersFilter->trigger();
            dlg->tbTextSearchType->trigger();
            dlg->TskWorkPeriod[3]->trigger();
            dlg->TskWorkPeriod[5]->trigger();
            // Folder A alone: tasks 1 and 3 in the statuses chosen.
            dlg->SelTFID = kA;
            dlg->SelectFolderNode();
            EXPECT_EQ(listed(dlg), tasks({1, 3}));
            dlg->ListViewTasks->selectionModel()->setCurrentIndex(dlg->ListViewTasks->listModel()->index(1, 0),
                                                                  QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
        },
        true);
    // In menu order, whatever the order of the clicks.
    const qsizetype e = w->LinkStatusFilters[0][0].indexOf(kExec), r = w->LinkStatusFilters[0][0].indexOf(kRemitted);
    EXPECT_EQ(w->LinkStatusFilters[0][0].size(), 42);
    EXPECT_TRUE(e >= 0 && r >= 0);
    EXPECT_EQ(w->LinkFoldersFilter[0][0], 0);
    EXPECT_EQ(w->LinkSearchType[0][0], 0);
    EXPECT_EQ(w->LinkWorkPeriodFilter[0][0], 5);
    EXPECT_EQ(w->LinkTFID[0][0], kA);
    EXPECT_EQ(w->LinkTskID[0][0], tsk(3));
    EXPECT_TRUE(w->LinkTypeFilters[0][0].isEmpty());
    // Another pair keeps its own state.
    EXPECT_EQ(w->LinkFoldersFilter[0][1], 1);

    w->LinkPerformersFilter[0][0] = 1;
    inPicker([&](TAddLinkObjectForm *dlg) {
        EXPECT_EQ(dlg->SelTFID, kA);
        EXPECT_EQ(dlg->SelTskID, tsk(3));
        EXPECT_EQ(listed(dlg), tasks({1, 3}));
        EXPECT_FALSE(dlg->ToolButtonTFViewSubfoldersFilter->isChecked());
        EXPECT_FALSE(dlg->tbTextSearchType->isChecked());
        EXPECT_TRUE(dlg->ToolButtonTskStatusFilter->isChecked());
        const QString exec = typeName(0, kExec), remitted = typeName(0, kRemitted);
        const QString hint = dlg->ToolButtonTskStatusFilter->toolTip();
        EXPECT_TRUE(hint == "L955 " + exec + ", " + remitted || hint == "L955 " + remitted + ", " + exec)
            << qPrintable(hint);
        // The performer filter's button is hidden: the saved one is reset.
        EXPECT_FALSE(dlg->PerformerUserOnly);
        EXPECT_TRUE(dlg->PerformerSelect[0]->isChecked());
        EXPECT_EQ(dlg->ToolButtonTskPerformerFilterSelect->toolTip(), "L243");
    });
    bool traced = false;
    for (const QString &l : w->TraceLines->lines())
        traced = traced || l.contains("saved performer filter 1 is reset");
    EXPECT_TRUE(traced);

    // Where its button is shown, the saved performer filter narrows the list.
    w->CurrentUID = 0;
    w->LinkPerformersFilter[0][0] = 2;
    w->LinkStatusFilters[0][0] = "20269999999999999999|"; // stale ids only: all statuses
    w->LinkDialog().ToolButtonTskPerformerFilterSelect->setVisible(true);
    w->LinkTFID[0][0] = kRoot;
    w->LinkFoldersFilter[0][0] = 1;
    inPicker([&](TAddLinkObjectForm *dlg) {
        EXPECT_TRUE(dlg->PerformerUserAndSubusers);
        EXPECT_TRUE(dlg->ToolButtonTskPerformerFilterSelect->isChecked());
        EXPECT_EQ(dlg->ToolButtonTskPerformerFilterSelect->toolTip(), "L245");
        EXPECT_TRUE(listed(dlg).isEmpty()); // the administrator has no unit
        EXPECT_FALSE(dlg->ToolButtonTskStatusFilter->isChecked());
        EXPECT_EQ(dlg->ToolButtonTskStatusFilter->toolTip(), "L955 L956");
        EXPECT_TRUE(dlg->PopupMenuStatusFilter->actions().first()->isChecked());
    });
    w->LinkDialog().ToolButtonTskPerformerFilterSelect->setVisible(false);
}

// The state's lines in the settings file: written and read back whole, hand-edited lines out of the pickers'
// bounds ignored with a trace, and the dates of an old file read in their old form.
TEST_F(PickerWindowTest, StateFileIsWrittenAndReadBack)
{
    const QString path = ProgramDir::file("vantrel.ini");
    QFile::remove(path);
    w->TraceEnabled = true;
    w->INIFileVersion = "1.2.7.32";
    // Pair 0_0 as a fresh file has it, whatever an earlier test stored.
    w->LinkFoldersFilter[0][0] = w->LinkSearchType[0][0] = 1;
    w->LinkStatusFilters[0][0].clear();
    w->LinkTypeFilters[0][0].clear();
    w->LinkPerformersFilter[0][0] = 0;
    w->LinkTFID[0][0].clear();
    w->LinkTskID[0][0].clear();
    w->LinkFoldersFilter[1][0] = 0;
    w->LinkSearchType[4][4] = 0;
    w->LinkStatusFilters[0][3] = kExec + "|" + kDone + "|";
    w->LinkTypeFilters[2][1] = kTypeTask + "|";
    w->LinkPerformersFilter[3][2] = 2;
    w->LinkWorkPeriodFilter[0][0] = 0;
    w->LinkWorkPeriodBegin[0][0] = TDateTime::encodeDate(2006, 3, 5);
    w->LinkWorkPeriodEnd[0][0] = TDateTime::encodeDate(2006, 3, 9);
    w->LinkTFID[0][1] = kA;
    w->LinkTskID[0][1] = tsk(3);
    ASSERT_TRUE(w->SaveUserINI());
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(path, lines));
    const qsizetype block = lines.indexOf(";[LinkObjects settings]");
    ASSERT_GT(block, 0);
    EXPECT_EQ(lines.mid(block + 2, 10),
              QStringList({"LinkFoldersFilter0_0=1", "LinkSearchType0_0=1", "LinkStatusFilters0_0=",
                           "LinkTypeFilters0_0=", "LinkPerformersFilter0_0=0", "LinkWorkPeriodFilter0_0=0",
                           "LinkWorkPeriodBegin0_0=2006-03-05", "LinkWorkPeriodEnd0_0=2006-03-09", "LinkTFID0_0=",
                           "LinkTskID0_0="}));
    EXPECT_EQ(lines.size() - block - 2, 251);

    TFormMain fresh;
    fresh.LoadUserINI();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(QString("%1_%2").arg(i).arg(j).toStdString());
            EXPECT_EQ(fresh.LinkFoldersFilter[i][j], w->LinkFoldersFilter[i][j]);
            EXPECT_EQ(fresh.LinkSearchType[i][j], w->LinkSearchType[i][j]);
            EXPECT_EQ(fresh.LinkStatusFilters[i][j], w->LinkStatusFilters[i][j]);
            EXPECT_EQ(fresh.LinkTypeFilters[i][j], w->LinkTypeFilters[i][j]);
            EXPECT_EQ(fresh.LinkPerformersFilter[i][j], w->LinkPerformersFilter[i][j]);
            EXPECT_EQ(fresh.LinkWorkPeriodFilter[i][j], w->LinkWorkPeriodFilter[i][j]);
            EXPECT_EQ(DateToSQLText(fresh.LinkWorkPeriodBegin[i][j]), DateToSQLText(w->LinkWorkPeriodBegin[i][j]));
            EXPECT_EQ(DateToSQLText(fresh.LinkWorkPeriodEnd[i][j]), DateToSQLText(w->LinkWorkPeriodEnd[i][j]));
            EXPECT_EQ(fresh.LinkTFID[i][j], w->LinkTFID[i][j]);
            EXPECT_EQ(fresh.LinkTskID[i][j], w->LinkTskID[i][j]);
        }

    // Hand-edited lines: out of the pickers' bounds, each ignored with its trace; the good ones read.
    const QStringList edited = {"INIFileVersion=1.2.7.32",        "LinkTFID5_0=x",
                                "LinkTFID0_9=x",                  "LinkTFID00=x",
                                "LinkPerformersFilter1_1=3",      "LinkWorkPeriodFilter1_1=6",
                                "LinkWorkPeriodFilter2_2=-1",     "LinkSearchType1_1=2",
                                "LinkFoldersFilter1_1=7",         "LinkWorkPeriodFilter3_3=4",
                                "LinkPerformersFilter3_3=1",      "LinkTFID3_3=" + kB};
    ASSERT_TRUE(Win1251::writeLines(path, edited));
    TFormMain edit;
    edit.TraceEnabled = true;
    edit.LoadUserINI();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (i != 3 || j != 3) {
                EXPECT_TRUE(edit.LinkTFID[i][j].isEmpty()) << i << j;
            }
    EXPECT_EQ(edit.LinkPerformersFilter[1][1], 0);
    EXPECT_EQ(edit.LinkWorkPeriodFilter[1][1], 5);
    EXPECT_EQ(edit.LinkWorkPeriodFilter[2][2], 5);
    EXPECT_EQ(edit.LinkSearchType[1][1], 1);
    EXPECT_EQ(edit.LinkFoldersFilter[1][1], 1);
    EXPECT_EQ(edit.LinkWorkPeriodFilter[3][3], 4);
    EXPECT_EQ(edit.LinkPerformersFilter[3][3], 1);
    EXPECT_EQ(edit.LinkTFID[3][3], kB);
    QStringList traced;
    for (const QString &l : edit.TraceLines->lines())
        if (l.contains("out of range"))
            traced << l;
    EXPECT_EQ(traced.size(), 8) << traced.join("\n").toStdString();
    for (int line = 2; line <= 9; ++line)
        EXPECT_EQ(traced.filter(QString("at line %1 ").arg(line)).size(), 1) << line;

    // An old file writes its dates day first; its version is compared by numbers.
    for (const char *version : {"1.2.7.31", "1.2.7.4"}) {
        ASSERT_TRUE(Win1251::writeLines(path, {QString("INIFileVersion=") + version, "LinkWorkPeriodBegin1_2=05.03.2006",
                                               "LinkWorkPeriodEnd1_2=09.03.2006"}));
        TFormMain old;
        old.LoadUserINI();
        EXPECT_EQ(DateToSQLText(old.LinkWorkPeriodBegin[1][2]), "2006-03-05") << version;
        EXPECT_EQ(DateToSQLText(old.LinkWorkPeriodEnd[1][2]), "2006-03-09") << version;
    }
    ASSERT_TRUE(Win1251::writeLines(path, {"INIFileVersion=1.2.7.100", "LinkWorkPeriodBegin1_2=2006-03-05"}));
    TFormMain later;
    later.LoadUserINI();
    EXPECT_EQ(DateToSQLText(later.LinkWorkPeriodBegin[1][2]), "2006-03-05");
    QFile::remove(path);
}

// Crash safety of the state file: a helper process (this test program, run with a role) writes the settings
// file with the pickers' state over and over and is killed with SIGKILL at random moments; the file it leaves is
// always one whole file, the one before or the one being written.
namespace {

const char *const kWriterVar = "VANTREL_PICKER_STATE_WRITER";

TUserSettings stateOf(QChar mark)
{
    TUserSettings s;
    s.INIFileVersion = QStringLiteral("1.2.7.32");
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            s.LinkTFID[i][j] = QString(20, mark);
            s.LinkTskID[i][j] = QString(20, mark);
            s.LinkStatusFilters[i][j] = QString(20, mark) + u'|';
        }
    return s;
}

} // namespace

TEST(PickerStateWriter, Run)
{
    const QString path = qEnvironmentVariable(kWriterVar);
    if (path.isEmpty())
        GTEST_SKIP() << "run by the kill test";
    const QStringList a = UserIni::build(stateOf(u'A')), b = UserIni::build(stateOf(u'B'));
    ASSERT_TRUE(UserIni::save(path, a));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int n = 0;; ++n)
        UserIni::save(path, n % 2 ? a : b);
}

TEST(PickerStateFile, KilledWriterLeavesAWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("vantrel.ini");
    const int rounds = 12;
    int whole = 0, a = 0, b = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VANTREL_TEST_PROGRAM_DIR", dir.path());
        env.insert(kWriterVar, path);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PickerStateWriter.Run"});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("ready\n") && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(50);
            out += p.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(5, 80));
        ChildSignal::send(p, SIGKILL);
        p.waitForFinished(10000);
        QStringList lines;
        ASSERT_TRUE(Win1251::readLines(path, lines)) << round;
        TUserSettings s;
        UserIni::parse(lines, s, [](const QString &) {});
        const bool complete = lines.size() == 540 && lines.first().startsWith(";--- Start") &&
                              lines.last().startsWith(";--- End");
        const QString mark = s.LinkTFID[4][4];
        bool same = mark.size() == 20;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                same = same && s.LinkTFID[i][j] == mark && s.LinkTskID[i][j] == mark;
        if (complete && same) {
            ++whole;
            mark.startsWith(u'A') ? ++a : ++b;
        }
    }
    std::printf("state file: kills %d, whole files %d (%d of one state, %d of the other)\n", rounds, whole, a, b);
    EXPECT_EQ(whole, rounds);
}
