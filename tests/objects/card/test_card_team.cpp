// The card's writes of one member of a team on the network server while another member changes the object between
// the window's read and the write: each write acts on the object where the table holds it, or refuses with its
// message; the roll-ups land on the object's ancestors now, and nothing is written into another member's objects.
// Two members writing one field: the later one is told and chooses.
#include "DatePicker.h"
#include "DbHooks.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MainWindowFixture.h"
#include "MsgDlg.h"
#include "ShellFixture.h"
#include "SqlText.h"
#include "TaskShiftForm.h"
#include "TeamDb.h"
#include "TestEnv.h"
#include "TskListView.h"
#include "WorkCalendar.h"
#include "../../scheduling/TaskRows.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <functional>
#include <gtest/gtest.h>

using namespace TaskRows;
using SqlText::sql;

namespace {

const QString kF = "C0000000000000000001", kG = "C0000000000000000002";
const QString kPathF = "00001.00002.00001.", kPathG = "00001.00002.00002.";

class CardTeam : public ::testing::Test {
public:
    void SetUp() override { begin(); }
    // A database of its own for each case.
    void begin()
    {
        w.reset();
        if (!team) {
            team = std::make_unique<TeamDb>();
            TEAM_DB_OR_LEAVE(*team, "card");
            other = team->member();
            ASSERT_TRUE(other);
        }
        // The rows of the case before go.
        for (const char *t : {"task_tasks", "task_fupermission", "task_attributes", "task_alarms"})
            ASSERT_TRUE(other->Exec(QString("delete from ") + t));
        ASSERT_TRUE(other->Exec(sql(u"delete from task_folders where tfid in (%1, %2)", {kF, kG})));
        otherType = other->QueryString("select typeid from task_types where objgr=0 and typegroup=2 and typedeleted=0 "
                                       "and typeid<>'20051101000200000001' order by typesortorder limit 1");
        ASSERT_FALSE(otherType.isEmpty());
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(team->member());
        ASSERT_TRUE(w->Session);
        w->HostName = "127.0.0.1";
        w->ConnectDatabaseHooks();
        w->StatusExecutionID = kExecution;
        w->StatusDoneID = kDone;
        w->StatusRemittedID = kPostponed;
        w->StatusCancelledID = kCancelled;
        w->CurrentUID = 1;
        ShellFixture::addFolder(*other, 0, kF, kPathF);
        ShellFixture::addFolder(*other, 0, kG, kPathG);
        ShellFixture::addRights(*other, 0, kF, 1);
        ShellFixture::addRights(*other, 0, kG, 1);
        // The plan dates with no recalculation over the calendar: what the card writes is what it was given.
        other->ExecSQL(sql(u"update task_folders set tfworkcalendar=%1",
                           {"0" + TWorkCalendar::defaultCalendarText().mid(1)}));
        p = task(kF, kPathF, "00001.", "2026-03-02", "2026-03-06", true);
        a = task(kF, kPathF, "00001.00001.", "2026-03-02", "2026-03-05");
        b = task(kF, kPathF, "00001.00002.", "2026-03-03", "2026-03-06");
        q = task(kF, kPathF, "00002.", "2026-04-01", "2026-04-10", true);
        c = task(kF, kPathF, "00002.00001.", "2026-04-01", "2026-04-10");
        r = task(kG, kPathG, "00001.", "2026-03-01", "2026-03-10", true);
        task(kG, kPathG, "00001.00001.", "2026-03-01", "2026-03-10");
        w->LoadModuleTypeLists();
        w->CurrentTFID = kF;
        w->CurrentTFPath = kPathF;
        w->LoadTskList();
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(a));
        ASSERT_EQ(w->CurrentTskID, a);
        w->LoadTskCard();
        ASSERT_TRUE(w->CurrentTskRights() & urEdit);
        TestEnv::resetBoxes();
    }
    void TearDown() override
    {
        w.reset();
        other.reset();
        team.reset();
    }

    QString task(const QString &tfid, const QString &tfpath, const QString &path, const QString &begin,
                 const QString &end, bool parent = false)
    {
        return add(*other, tfid, path,
                   sql(u"tsktypeid='20051101000200000001', tskpriorityid='20020707221114800004', "
                       u"tskresultid='20020707232340300001', tsknextactionid='20020707233414110001', tsktfpath=%1, "
                       u"tskpdateb=%2, tskpdatee=%3, tskhaschildren=%4, tskexpanded=%4",
                       {tfpath, begin, end, parent ? 1 : 0}));
    }
    // Every row as the columns the commands write show it.
    QMap<QString, QString> rows()
    {
        QMap<QString, QString> out;
        TMySQLQuery t(other->DBConnection);
        t.SQL << "select tskid, concat_ws('|', tfid, tskpath, tskname, tskstatusid, tsktypeid, tskpdateb, tskpdatee, "
                 "tskdeleted, tsklastmodifyed) as r from task_tasks order by tskid";
        other->OpenQuery(t);
        for (; !t.Eof; t.Next())
            out.insert(t.FieldByName("tskid").AsString(), t.FieldByName("r").AsString());
        return out;
    }
    QString col(const QString &id, const char *column) { return get(*other, id, column); }
    // The live parents above the object where it is now whose plan does not span their children's.
    QStringList wrongAncestors(const QString &id)
    {
        QStringList wrong;
        const QString tfid = col(id, "tfid");
        for (QString path = col(id, "tskpath").chopped(6); !path.isEmpty(); path.chop(6)) {
            const QString where = sql(u"objgr=0 and tfid=%1 and tskdeleted=0 and tsklevel=%2 and tskpath like %3",
                                      {tfid, int(path.size() / 6) + 1, path + u'%'});
            const QString span = other->QueryString("select concat(min(tskpdateb), '..', max(tskpdatee)) from task_tasks "
                                                    "where " + where);
            const QString own = other->QueryString(sql(u"select concat(tskpdateb, '..', tskpdatee) from task_tasks where "
                                                       u"objgr=0 and tfid=%1 and tskpath=%2 and tskdeleted=0",
                                                       {tfid, path}));
            if (own != span)
                wrong << path + " " + own + " children " + span;
        }
        return wrong;
    }
    QAction *statusItem(QMenu *menu, const QString &id)
    {
        const int k = w->cbeTskStatus->findData(id);
        return k >= 0 ? menu->actions().value(k) : nullptr;
    }
    // The list's in-place rename of the object id's row while another row is the current one.
    void renameRow(const QString &id, const QString &name)
    {
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(b));
        ASSERT_EQ(w->CurrentTskID, b);
        w->ListViewTasks->editItem(w->ListViewTasks->itemOfId(id), 0);
        auto *editor = w->ListViewTasks->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(name);
        emit w->ListViewTasks->itemDelegate()->commitData(editor);
        emit w->ListViewTasks->itemDelegate()->closeEditor(editor);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A number typed into a duration or cost field of the card and committed with Enter.
    static void typeNumber(QLineEdit *field, const QString &text)
    {
        field->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
    }

    std::unique_ptr<TeamDb> team;
    std::unique_ptr<DbSession> other;
    std::unique_ptr<TFormMain> w;
    QString p, a, b, q, c, r, otherType;
};

enum class Change { None, Deleted, Moved, Renumbered, RightsRemoved };

struct Command {
    const char *name;
    std::function<void(CardTeam &)> run;
    const char *column;       // what the command writes into the object
    QString value;            // and the value it leaves
    const char *goneMessage;  // the refusal when the object is gone
    bool rollsUp;             // its plan-date roll-ups follow
};

} // namespace

TEST_F(CardTeam, EachCardWriteActsOnTheObjectWhereTheTableHoldsItOrRefuses)
{
    const Command commands[] = {
        {"a field", [](CardTeam &t) { t.w->eTskName->setText("mine"); }, "tskname", "mine", "L1397/L1399", false},
        {"the name of a row not current", [](CardTeam &t) { t.renameRow(t.a, "mine"); }, "tskname", "mine",
         "L1397/L1399", false},
        {"the plan cost", [](CardTeam &t) { typeNumber(t.w->ePCost, "12"); }, "tskpcost", "12", "L1397/L1399", true},
        {"the plan duration", [](CardTeam &t) { typeNumber(t.w->ePDuration, "3"); }, "tskpduration", "3",
         "L1397/L1399", true},
        {"the plan end", [](CardTeam &t) { t.w->dtpPDE->setDate(QDate(2026, 3, 20)); }, "tskpdatee", "2026-03-20",
         "L1397/L1399", true},
        {"the status", [](CardTeam &t) { t.statusItem(t.w->MenuTskStatusChange, kAutoBegin)->trigger(); },
         "tskstatusid", kAutoBegin, "L1862/L1501", true},
        {"the status with subtasks",
         [](CardTeam &t) { t.statusItem(t.w->MenuTskStatusChangeWSO, kAutoBegin)->trigger(); }, "tskstatusid",
         kAutoBegin, "L1862/L1501", true},
        {"the type with subtasks",
         [](CardTeam &t) {
             TestEnv::boxes().answers.push_back(MsgDlg::Yes);
             t.w->MenuTskTypeChangeWSO->actions().value(t.w->cbeTskType->findData(t.otherType))->trigger();
         },
         "tsktypeid", "", "L1862/L1501", false},
        {"the calendar's shift",
         [](CardTeam &t) {
             MsgDlg::setDialogResponder([](QDialog *dlg) {
                 auto *f = qobject_cast<TFormTaskShift *>(dlg);
                 if (!f)
                     return int(QDialog::Rejected);
                 f->dtpV1->setDate(QDate(2026, 3, 9));
                 f->Button1->click();
                 return f->result();
             });
             t.w->MenuShiftTask->trigger();
             TestEnv::resetDialogs();
         },
         "tskpdateb", "2026-03-09", "L1862/L1501", true},
    };
    const Change changes[] = {Change::None, Change::Deleted, Change::Moved, Change::Renumbered, Change::RightsRemoved};
    for (const Command &cmd : commands)
        for (const Change change : changes) {
            SCOPED_TRACE(std::string(cmd.name) + " / change " + std::to_string(int(change)));
            begin();
            if (HasFatalFailure() || IsSkipped())
                return;
            ASSERT_NE(w->cbeTskType->findData(otherType), -1);
            ASSERT_NE(w->cbeTskStatus->findData(kAutoBegin), -1);
            // The other member's change between the window's read and the write.
            switch (change) {
            case Change::None:
                break;
            case Change::Deleted:
                other->ExecSQL(sql(u"update task_tasks set tskdeleted=1 where tskid=%1", {a}));
                break;
            case Change::Moved:
                other->ExecSQL(sql(u"update task_tasks set tfid=%1, tsktfpath=%2, tskpath='00001.00002.' where tskid=%3",
                                   {kG, kPathG, a}));
                break;
            case Change::Renumbered:
                // The level's two objects change places: the window's path of the object names another's child.
                other->ExecSQL(sql(u"update task_tasks set tskpath=concat('00009.', substring(tskpath, 7)) where tfid=%1 "
                                   u"and tskpath like '00001.%'", {kF}));
                other->ExecSQL(sql(u"update task_tasks set tskpath=concat('00001.', substring(tskpath, 7)) where tfid=%1 "
                                   u"and tskpath like '00002.%'", {kF}));
                other->ExecSQL(sql(u"update task_tasks set tskpath=concat('00002.', substring(tskpath, 7)) where tfid=%1 "
                                   u"and tskpath like '00009.%'", {kF}));
                break;
            case Change::RightsRemoved:
                other->ExecSQL(sql(u"update task_fupermission set fudeleted=1 where tfid=%1 and uid=1", {kF}));
                break;
            }
            const QMap<QString, QString> before = rows();
            const QString pathBefore = col(a, "tskpath");
            cmd.run(*this);
            const QMap<QString, QString> after = rows();
            QStringList shown = TestEnv::shownBoxes();
            shown.removeAll("L1303/L1293"); // the type's own question
            if (change == Change::Deleted || change == Change::RightsRemoved) {
                EXPECT_EQ(shown, QStringList({change == Change::Deleted ? cmd.goneMessage : "L163/L164"}));
                EXPECT_EQ(after, before) << "nothing is written";
                if (change == Change::Deleted) {
                    EXPECT_EQ(w->ListViewTasks->itemOfId(a), nullptr) << "the list no longer shows it";
                    EXPECT_NE(w->CurrentTskID, a);
                }
                continue;
            }
            EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
            EXPECT_EQ(col(a, cmd.column), cmd.value.isEmpty() ? otherType : cmd.value);
            EXPECT_EQ(col(a, "tskpath"), pathBefore);
            // Nothing else written but the object and, after a roll-up, its ancestors where it is now.
            QStringList ancestors;
            for (const QString &id : after.keys())
                if (id != a && cmd.rollsUp && col(id, "tfid") == col(a, "tfid") &&
                    col(a, "tskpath").startsWith(col(id, "tskpath")))
                    ancestors << id;
            for (const QString &id : after.keys())
                if (id != a && !ancestors.contains(id))
                    EXPECT_EQ(after.value(id), before.value(id)) << "written into " << id.toStdString();
            if (cmd.rollsUp)
                EXPECT_TRUE(wrongAncestors(a).isEmpty()) << wrongAncestors(a).join("; ").toStdString();
        }
}

// Two members write one field of the card: the later is shown the other's value and keeps it or writes his own.
TEST_F(CardTeam, AFieldAnotherMemberChangedSinceTheReadIsToldWithItsValue)
{
    struct Case {
        const char *name;
        int answer;
        QString stored;
    };
    const Case cases[] = {{"his value kept", MsgDlg::Yes, "theirs"}, {"mine written", MsgDlg::No, "mine"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        begin();
        if (HasFatalFailure() || IsSkipped())
            return;
        w->LangStrings[2050] = "now: %1";
        // Another member's edit of another field is no conflict: the name is written over it.
        other->ExecSQL(sql(u"update task_tasks set tskcomment='their note', tsklastmodifyed='20261218000000' where "
                           u"tskid=%1", {a}));
        w->eTskName->setText("first");
        EXPECT_TRUE(TestEnv::shownBoxes().isEmpty());
        EXPECT_EQ(col(a, "tskname"), "first");
        // The window's own write is no conflict for the next one.
        w->eTskName->setText("second");
        EXPECT_TRUE(TestEnv::shownBoxes().isEmpty());
        EXPECT_EQ(col(a, "tskname"), "second");

        other->ExecSQL(sql(u"update task_tasks set tskname='theirs', tsklastmodifyed='20261218000001' where tskid=%1",
                           {a}));
        TestEnv::boxes().answers.push_back(k.answer);
        w->eTskName->setText("mine");
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown.front().text, "now: theirs");
        EXPECT_EQ(col(a, "tskname"), k.stored);
        EXPECT_EQ(w->CurrentTskID, a);
        EXPECT_EQ(w->eTskName->text(), k.stored);
        EXPECT_EQ(col(a, "tskcomment"), "their note");
        // The status is a field too: a catalog entry is shown by its name.
        TestEnv::resetBoxes();
        other->ExecSQL(sql(u"update task_tasks set tskstatusid=%1 where tskid=%2", {kCancelled, a}));
        TestEnv::boxes().answers.push_back(k.answer);
        statusItem(w->MenuTskStatusChange, kPostponed)->trigger();
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown.front().text,
                  "now: " + w->cbeTskStatus->itemText(w->cbeTskStatus->findData(kCancelled)));
        EXPECT_EQ(col(a, "tskstatusid"), k.answer == MsgDlg::Yes ? kCancelled : kPostponed);
        // A cost is a field too.
        TestEnv::resetBoxes();
        other->ExecSQL(sql(u"update task_tasks set tskpcost=7 where tskid=%1", {a}));
        TestEnv::boxes().answers.push_back(k.answer);
        typeNumber(w->ePCost, "12");
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown.front().text, "now: 7");
        EXPECT_EQ(col(a, "tskpcost"), k.answer == MsgDlg::Yes ? "7" : "12");
        // And the name of a row that is not the current one, against the name the row showed.
        TestEnv::resetBoxes();
        other->ExecSQL(sql(u"update task_tasks set tskname='their row' where tskid=%1", {c}));
        TestEnv::boxes().answers.push_back(k.answer);
        renameRow(c, "my row");
        ASSERT_EQ(TestEnv::boxes().shown.size(), 1);
        EXPECT_EQ(TestEnv::boxes().shown.front().text, "now: their row");
        EXPECT_EQ(col(c, "tskname"), k.answer == MsgDlg::Yes ? "their row" : "my row");
    }
}

// A hand-down to the subtasks runs in the locked step of its write, on the subtree where the table holds the object
// then: another member's renumbering of the level right after that step leaves it where it was written.
TEST_F(CardTeam, AHandDownReachesTheSubtreeItsWriteFound)
{
    struct Case {
        const char *name;
        std::function<void(CardTeam &, const QString &)> run;
        const char *column;
        QStringList told;
    };
    const Case cases[] = {
        {"the priority",
         [](CardTeam &t, const QString &value) {
             t.w->cbeTskPriority->setCurrentIndex(t.w->cbeTskPriority->findData(value));
             emit t.w->cbeTskPriority->activated(t.w->cbeTskPriority->currentIndex());
         },
         "tskpriorityid", {}},
        {"the status",
         [](CardTeam &t, const QString &value) {
             TestEnv::boxes().answers.push_back(MsgDlg::Yes);
             t.statusItem(t.w->MenuTskStatusChange, value)->trigger();
         },
         "tskstatusid", {"L1261/L198"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        begin();
        if (HasFatalFailure() || IsSkipped())
            return;
        w->FlatTaskPriorityEnabled = true;
        ASSERT_TRUE(other->Exec(sql(u"update task_tasks set tskstatusid=%1", {kExecution})));
        const QString value =
            k.column == QString("tskstatusid")
                ? kPostponed
                : w->cbeTskPriority->itemData(w->cbeTskPriority->count() - 1).toString();
        ASSERT_FALSE(value.isEmpty());
        ASSERT_NE(value, col(a, k.column));
        w->ListViewTasks->setCurrentItem(w->ListViewTasks->itemOfId(p));
        ASSERT_EQ(w->CurrentTskID, p);
        ASSERT_EQ(w->CurrentTskHasChildren, 1);
        TestEnv::resetBoxes();
        // Once the write of the object's row has released its lock, the other member swaps the level's two objects.
        bool written = false, unlocked = false, swapped = false;
        DbSession *mine = w->Session.get();
        DbHooks::setStatementGate([&](const void *session, const QString &statement) {
            if (session != mine || swapped)
                return true;
            written = written || statement.startsWith(QString("update task_tasks set ") + k.column);
            if (written && statement == "UNLOCK TABLES") {
                unlocked = true;
                return true;
            }
            if (unlocked) {
                swapped = true;
                const std::pair<QString, QString> moves[] = {{"00001.", "00009."}, {"00002.", "00001."}, {"00009.", "00002."}};
                for (const auto &[from, to] : moves)
                    other->ExecSQL(sql(u"update task_tasks set tskpath=concat(%1, substring(tskpath, 7)) where tfid=%2 "
                                       u"and tskpath like %3",
                                       {to, kF, from + "%"}));
            }
            return true;
        });
        k.run(*this, value);
        DbHooks::setStatementGate({});
        EXPECT_TRUE(swapped);
        EXPECT_EQ(TestEnv::shownBoxes(), k.told);
        for (const QString &id : {p, a, b})
            EXPECT_EQ(col(id, k.column), value) << id.toStdString();
        EXPECT_NE(col(c, k.column), value) << "written into another member's object";
        EXPECT_NE(col(q, k.column), value);
    }
}
