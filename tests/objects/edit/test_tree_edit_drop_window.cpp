// The clipboard, the drop actions and the links made by a drop, driven through the main window's commands with
// the message layer answering: pastes by the mark (also after a sort), every drop action and refusal, the drop
// menu acting on the objects kept at the drop, and the link and follower rows.
#include "FolderFixture.h"
#include "MainWindowFixture.h"
#include "Mainunit.h"
#include "QtPrint.h"
#include "TestEnv.h"
#include "TreeEditLevel.h"
#include "TskDragPayload.h"
#include "TskListView.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QTreeWidgetItemIterator>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
const QString kFP = "00001.00002.00001.";
const QString kFilterRoot = "20020714175428900001";
const QString kHand = "20040608231957330007";
const QString kAuto = "19970525020707191997";

class TreeEditDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = MainWindowFixture::make(FolderFixture::newSchemaSession());
        a = FolderFixture::addFolder(*w->Session, 0, kFP);
        w->LoadTFTree();
        select(a);
    }
    void select(const QString &id)
    {
        w->CurrentTFID = id;
        w->SelectCurrentTFNode();
        w->TreeViewTaskFoldersChange(w->TreeViewTaskFolders->currentItem());
        TestEnv::resetBoxes();
    }
    // Objects named by their paths' last letters: add("A", "00001.").
    QString add(const QString &name, const QString &path, const QString &folder = QString())
    {
        const QString id = FolderFixture::addObject(*w->Session, 0, folder.isEmpty() ? a : folder, path);
        // Catalog entries of the schema, as the list's statement needs them.
        w->ExecSQL("update task_tasks set tskexpanded=1, tsktypeid='20051101000200000001', "
                   "tskpriorityid='20020707221114800004', tskstatusid='20020707232105570001', "
                   "tskresultid='20020707232340300001', tsknextactionid='20020707233414110001', tskname='" +
                   name + "' where tskid='" + id + "'");
        return id;
    }
    TFormMain::TTskRef ref(const QString &id)
    {
        TFormMain::TTskRef r;
        r.id = id;
        r.path = w->QueryString("select tskpath from task_tasks where tskid='" + id + "'");
        r.tfid = w->QueryString("select tfid from task_tasks where tskid='" + id + "'");
        r.tfpath = w->QueryString("select tsktfpath from task_tasks where tskid='" + id + "'");
        return r;
    }
    void makeCurrent(const QString &id)
    {
        const TFormMain::TTskRef r = ref(id);
        w->CurrentTskID = id;
        w->CurrentTskPath = r.path;
        w->CurrentTskTFID = r.tfid;
        w->CurrentTskTFPath = r.tfpath;
        w->LoadTskPermission();
        // The fixture's rows are not in the list, whose selection turns the clipboard commands on.
        w->ToolButtonTskCut->setEnabled(true);
        w->ToolButtonTskCopy->setEnabled(true);
    }
    // "path name" of the live objects of folder f, in path order.
    QStringList live(const QString &f = QString())
    {
        QStringList out;
        TMySQLQuery q(w->Session->DBConnection);
        q.SQL << "select concat(tskpath, ' ', tskname) from task_tasks where tskdeleted=0 and tfid='" +
                     (f.isEmpty() ? a : f) + "' order by tskpath";
        w->Session->OpenQuery(q);
        q.Field.Index = 0;
        for (; !q.Eof; q.Next())
            out << q.Field.AsString();
        return out;
    }
    QStringList shown()
    {
        const QStringList out = TestEnv::shownBoxes();
        TestEnv::resetBoxes();
        return out;
    }
    QAction *item(const char *name) { return w->findChild<QAction *>(QLatin1String(name)); }
    int links(const QString &where)
    {
        return w->QueryInt("select count(*) from task_plink where " + where);
    }
    std::unique_ptr<TFormMain> w;
    QString a;
};
} // namespace

TEST_F(TreeEditDropTest, CopiedMarkPastesAgainAndRefusesItsOwnSubtree)
{
    const QString A = add("A", "00001."), A1 = add("A1", "00001.00001.");
    const QString B = add("B", "00002.");
    makeCurrent(A);
    w->ToolButtonTskCopy->trigger();
    EXPECT_EQ(w->TskClipMode, 2);
    EXPECT_TRUE(w->ToolButtonTskPasteTaskLevel->isEnabled() && w->ToolButtonTskPasteTask->isEnabled());

    makeCurrent(B);
    w->ToolButtonTskPasteTaskLevel->trigger();
    makeCurrent(B);
    w->ToolButtonTskPasteTask->trigger();
    EXPECT_EQ(live(), QStringList({"00001. A", "00001.00001. A1", "00002. B", "00002.00001. A",
                                   "00002.00001.00001. A1", "00003. A", "00003.00001. A1"}));
    EXPECT_EQ(w->CurrentTskID, w->QueryString("select tskid from task_tasks where tskpath='00002.00001.'"));
    EXPECT_EQ(w->TskClipMode, 2);

    makeCurrent(A);
    w->ToolButtonTskPasteTask->trigger();
    EXPECT_EQ(shown(), QStringList({"L230/L228"}));
    makeCurrent(A1);
    w->ToolButtonTskPasteTaskLevel->trigger();
    EXPECT_EQ(shown(), QStringList({"L227/L228"}));
    EXPECT_EQ(live().size(), 7);
}

TEST_F(TreeEditDropTest, CutMarkFollowsItsObjectThroughASortAndMovesItOnce)
{
    const QString A = add("a", "00001."), A1 = add("a1", "00001.00001."), B = add("b", "00002.");
    makeCurrent(A);
    w->ToolButtonTskCut->trigger();
    // The level is sorted after the cut: b takes the marked place 00001.
    w->SortTskLevel(TreeEdit::tlsNameUp);
    EXPECT_EQ(live(), QStringList({"00001. b", "00002. a", "00002.00001. a1"}));
    w->ToolButtonTskPasteFolder->trigger();
    EXPECT_EQ(live(), QStringList({"00001. b", "00003. a", "00003.00001. a1"}));
    EXPECT_EQ(w->QueryInt("select tskdeleted from task_tasks where tskid='" + B + "'"), 0);
    EXPECT_EQ(w->QueryInt("select count(*) from task_tasks where tskdeleted=1 and tskid in ('" + A + "','" + A1 + "')"), 2);
    EXPECT_EQ(w->TskClipMode, 0);
    EXPECT_FALSE(w->ToolButtonTskPasteTaskLevel->isEnabled());

    // A copied mark whose object was deleted since: 229, and the pastes go off.
    makeCurrent(B);
    w->ToolButtonTskCopy->trigger();
    w->DeleteTskSubtree(a, "00001.");
    makeCurrent(w->QueryString("select tskid from task_tasks where tskpath='00003.' and tskdeleted=0"));
    w->ToolButtonTskPasteTaskLevel->trigger();
    EXPECT_EQ(shown(), QStringList({"L229/L228"}));
    EXPECT_FALSE(w->ToolButtonTskPasteTask->isEnabled());
    EXPECT_EQ(live(), QStringList({"00003. a", "00003.00001. a1"}));
}

// The paste and the add on the current object pass its id: another user's insert before it since the window read
// it moved it on, and they still go under it; once another user deleted it they are refused with 1862.
TEST_F(TreeEditDropTest, PasteAndAddGoUnderTheCurrentObjectWhereItIsNow)
{
    const QString A = add("A", "00001."), B = add("B", "00002.");
    makeCurrent(A);
    w->ToolButtonTskCopy->trigger();
    makeCurrent(B);
    const auto stale = [&] { // the current object as the window read it
        w->CurrentTskID = B;
        w->CurrentTskPath = "00002.";
        w->CurrentTskTFID = a;
        w->CurrentTskTFPath = kFP;
        w->LoadTskPermission();
    };
    w->ExecSQL("update task_tasks set tskpath='00003.' where tskid='" + B + "'");
    add("X", "00002.");
    stale();
    w->ToolButtonTskPasteTask->trigger();
    stale();
    w->ToolButtonTskAddTaskSubtask->trigger();
    EXPECT_TRUE(shown().isEmpty());
    const QString paths = "select group_concat(tskpath order by tskpath) from task_tasks where tskdeleted=0 and tfid='" + a + "'";
    EXPECT_EQ(w->QueryString(paths), "00001.,00002.,00003.,00003.00001.,00003.00002.");
    EXPECT_EQ(w->QueryString("select tskname from task_tasks where tskdeleted=0 and tskpath='00003.00001.'"), "A");

    w->ExecSQL("update task_tasks set tskdeleted=1 where tskid='" + B + "'");
    const QString before = w->QueryString(paths);
    for (QAction *command : {w->ToolButtonTskPasteTask, w->ToolButtonTskAddTaskSubtask}) {
        stale();
        command->setEnabled(true); // the list, without the deleted object, turned it off
        command->trigger();
        EXPECT_EQ(shown(), QStringList({"L1862/L1501"})) << qPrintable(command->objectName());
    }
    EXPECT_EQ(w->QueryString(paths), before);
}

namespace {
struct DropCase {
    const char *label;
    const char *source, *target;
    int action, placement;
    QStringList after; // live objects afterwards; empty: unchanged
    const char *message;
};
} // namespace

TEST_F(TreeEditDropTest, DropActionsAndTheirRefusals)
{
    const QStringList start{"00001. A", "00001.00001. A1", "00002. B", "00003. C"};
    const DropCase cases[] = {
        {"move as child", "A", "B", 0, TreeEdit::tpChild,
         {"00002. B", "00002.00001. A", "00002.00001.00001. A1", "00003. C"}, nullptr},
        {"copy into the level", "A", "C", 1, TreeEdit::tpInLevel,
         {"00001. A", "00001.00001. A1", "00002. B", "00003. C", "00004. A", "00004.00001. A1"}, nullptr},
        {"copy as child onto the own parent", "A1", "A", 1, TreeEdit::tpChild,
         {"00001. A", "00001.00001. A1", "00001.00002. A1", "00002. B", "00003. C"}, nullptr},
        {"move to the end of the level", "A", "B", 0, TreeEdit::tpInLevel,
         {"00002. B", "00003. C", "00004. A", "00004.00001. A1"}, nullptr},
        {"move before the first", "C", "A", 2, TreeEdit::tpInLevel,
         {"00001. C", "00002. A", "00002.00001. A1", "00003. B"}, nullptr},
        {"move after", "C", "A", 3, TreeEdit::tpInLevel,
         {"00001. A", "00001.00001. A1", "00002. C", "00003. B"}, nullptr},
        {"onto itself", "A", "A", 0, TreeEdit::tpInLevel, {}, "L223/L1696"},
        {"onto a descendant", "A", "A1", 1, TreeEdit::tpChild, {}, "L223/L1696"},
        {"into the own parent", "A1", "A", 0, TreeEdit::tpChild, {}, "L222/L1696"},
    };
    for (const DropCase &k : cases) {
        SCOPED_TRACE(k.label);
        w->ExecSQL("delete from task_tasks");
        const QMap<QString, QString> id{{"A", add("A", "00001.")}, {"A1", add("A1", "00001.00001.")},
                                        {"B", add("B", "00002.")}, {"C", add("C", "00003.")}};
        makeCurrent(id[k.source]);
        w->LoadTskList();
        w->MoveCopyTsk(ref(id[k.source]), ref(id[k.target]), k.action, k.placement);
        EXPECT_EQ(shown(), k.message ? QStringList{k.message} : QStringList());
        EXPECT_EQ(live(), k.after.isEmpty() ? start : k.after);
        EXPECT_EQ(w->QueryInt("select count(*) from task_tasks where tsktfpath in ('00002.','00003.')"), 0);
    }
}

TEST_F(TreeEditDropTest, DropOnFoldersAndRightsChecks)
{
    const QString A = add("A", "00001."), B = add("B", "00002.");
    const QString g = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00002.");
    add("G", "00001.", g);
    makeCurrent(A);
    w->DragSourceRef = ref(A);
    w->DropTargetTFID = kFilterRoot;
    w->DropTargetTFPath = "00001.00001.";
    w->DropTskOnTF(false);
    EXPECT_EQ(shown(), QStringList({"L224/L1696"}));
    w->DropTargetTFID = g;
    w->DropTargetTFPath = "00001.00002.00002.";
    w->DropTskOnTF(false);
    EXPECT_EQ(live(), QStringList({"00002. B"}));
    EXPECT_EQ(live(g), QStringList({"00001. G", "00002. A"}));
    EXPECT_TRUE(w->CurrentTskID.isEmpty());

    // A user without rights on the objects: 163/164, nothing moves.
    w->CurrentUID = 5;
    makeCurrent(B);
    w->MoveCopyTsk(ref(B), ref(B), 0, TreeEdit::tpChild); // self first: refused before the rights
    EXPECT_EQ(shown(), QStringList({"L223/L1696"}));
    w->DragSourceRef = ref(B);
    w->DropTskOnTF(true);
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_EQ(live(), QStringList({"00002. B"}));
}

TEST_F(TreeEditDropTest, DropMenuActsOnTheObjectsKeptAtTheDrop)
{
    const QString A = add("c", "00001."), B = add("b", "00002."), C = add("a", "00003.");
    makeCurrent(A);
    w->DragSourceRef = ref(A);
    w->DragTargetRef = ref(C);
    // Before the choice the level is sorted: every path now belongs to another object.
    w->SortTskLevel(TreeEdit::tlsNameDown);
    EXPECT_EQ(live(), QStringList({"00001. a", "00002. b", "00003. c"}));
    item("N98")->trigger(); // move before the target
    EXPECT_EQ(live(), QStringList({"00001. c", "00002. a", "00003. b"}));
    EXPECT_TRUE(shown().isEmpty());
    item("N94")->trigger(); // cancel: nothing
    EXPECT_EQ(live(), QStringList({"00001. c", "00002. a", "00003. b"}));
}

TEST_F(TreeEditDropTest, FollowerLinkByDropMakesRevivesAndRefuses)
{
    const QString P = add("P", "00001."), Q = add("Q", "00002."), F = add("F", "00002.00001.");
    w->ExecSQL("update task_tasks set tskstatusid='" + kHand + "' where tskid in ('" + Q + "','" + F + "')");
    makeCurrent(P);
    w->LoadTskList();
    w->DragSourceRef = ref(P);
    w->DragTargetRef = ref(F);
    item("N135")->trigger();
    const QString row = "objgr=0 and tfid='" + a + "' and tskid='" + F + "' and pobjgr=0 and ptfid='" + a +
                        "' and ptskid='" + P + "'";
    EXPECT_EQ(links(row + " and pldeleted=0 and plresultstatus is null"), 1);
    EXPECT_EQ(w->CurrentTskID, F);
    // The follower and its manual-start parent start automatically.
    EXPECT_EQ(w->QueryInt("select count(*) from task_tasks where tskstatusid='" + kAuto + "'"), 2);
    item("N135")->trigger();
    EXPECT_EQ(links("1"), 1);
    w->ExecSQL("update task_plink set pldeleted=1, plresultstatus='X'");
    makeCurrent(P);
    item("N135")->trigger();
    EXPECT_EQ(links(row + " and pldeleted=0 and plresultstatus is null"), 1);
    EXPECT_TRUE(shown().isEmpty());

    struct Refusal {
        QString source, target;
        const char *message;
    };
    const Refusal refusals[] = {{P, P, "L1273/L1696"},  // itself
                                {Q, F, "L1273/L1696"},  // its own sub-task
                                {F, Q, "L1272/L1696"}}; // the task it lies in
    for (const Refusal &r : refusals) {
        makeCurrent(r.source);
        w->DragSourceRef = ref(r.source);
        w->DragTargetRef = ref(r.target);
        item("N135")->trigger();
        EXPECT_EQ(shown(), QStringList({r.message}));
    }
    EXPECT_EQ(links("1"), 1);

    // Two tasks may follow each other: the link back from P to its follower F is made, by the menu and by a
    // drop from the link window alike.
    makeCurrent(F);
    w->DragSourceRef = ref(F);
    w->DragTargetRef = ref(P);
    item("N135")->trigger();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(links("objgr=0 and tskid='" + P + "' and ptskid='" + F + "' and pldeleted=0"), 1);
    w->ExecSQL("update task_plink set pldeleted=1 where tskid='" + P + "'");
    makeCurrent(P);
    w->LinkDroppedTsk(0, a, F, 0, a, P, "00001.");
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(links("objgr=0 and tskid='" + P + "' and ptskid='" + F + "' and pldeleted=0"), 1);
}

TEST_F(TreeEditDropTest, FollowerInManualStartChangesStatusUnderTheCardsRules)
{
    const QString P = add("P", "00001."), F = add("F", "00002.");
    w->ExecSQL("update task_tasks set tskstatusid='" + kHand + "' where tskid='" + F + "'");
    // A user alarm already shown and the automatic plan-begin and plan-end alarms of the manual start.
    w->ExecSQL("insert into task_alarms (objgr,tskid,grid,uid,taid,taevent,tastatus,taviewed,tadeleted) values "
               "(0,'" + F + "',0,0,1,0,1,1,0),(0,'" + F + "',0,0,2,1,0,0,0),(0,'" + F + "',0,0,3,2,0,0,0)");
    makeCurrent(P);
    w->LoadTskList();
    w->DragSourceRef = ref(P);
    w->DragTargetRef = ref(F);
    item("N135")->trigger();
    EXPECT_EQ(w->QueryString("select tskstatusid from task_tasks where tskid='" + F + "'"), kAuto);
    // The auto start re-arms the user alarm and withdraws the automatic ones, as the card's status change does.
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where tskid='" + F + "' and taevent=0 and tastatus=0 "
                          "and taviewed=0 and tadeleted=0"),
              1);
    EXPECT_EQ(w->QueryInt("select count(*) from task_alarms where tskid='" + F + "' and taevent>0 and tadeleted=1"), 2);
}

TEST_F(TreeEditDropTest, ObjectsDroppedFromTheLinkWindowAreLinked)
{
    const QString T = add("T", "00001."), U = add("U", "00002.");
    const QString cf = FolderFixture::addFolder(*w->Session, 1, "00001.00002.00005.");
    const QString contact = FolderFixture::addObject(*w->Session, 1, cf, "00001.");
    makeCurrent(T);
    w->LinkDroppedTsk(1, cf, contact, 0, a, T, "00001.");
    const QString row = "objgr=0 and tskid='" + T + "' and pobjgr=1 and ptskid='" + contact + "'";
    EXPECT_EQ(links(row + " and pldeleted=0 and plresultstatus is null"), 1);
    w->LinkDroppedTsk(1, cf, contact, 0, a, T, "00001.");
    EXPECT_EQ(shown(), QStringList({"L1275/L1276"}));
    EXPECT_EQ(links("1"), 1);

    // Task to task: the next action of the window, none for twenty zeros; a deleted link comes back.
    w->DropNextActionID = "20000000000000000042";
    w->LinkDroppedTsk(0, a, U, 0, a, T, "00001.");
    const QString tasks = "objgr=0 and tskid='" + T + "' and pobjgr=0 and ptskid='" + U + "'";
    EXPECT_EQ(links(tasks + " and plresultstatus='20000000000000000042'"), 1);
    w->ExecSQL("update task_plink set pldeleted=1 where " + tasks);
    w->DropNextActionID = "00000000000000000000";
    w->LinkDroppedTsk(0, a, U, 0, a, T, "00001.");
    EXPECT_EQ(links(tasks + " and pldeleted=0 and plresultstatus is null"), 1);
    EXPECT_EQ(links("1"), 2);
    w->LinkDroppedTsk(0, a, T, 0, a, T, "00001.");
    EXPECT_EQ(shown(), QStringList({"L1273/L1696"}));

    // A unit without users of its own gives the users of its parent unit all rights on the object.
    const QString uf = FolderFixture::addFolder(*w->Session, 3, "00001.00002.00006.");
    const QString unit = FolderFixture::addObject(*w->Session, 3, uf, "00001.");
    const QString sub = FolderFixture::addObject(*w->Session, 3, uf, "00001.00001.");
    w->ExecSQL("insert into task_ulink (objgr,tfid,tskid,grid,uid,uldeleted) values (3,'" + uf + "','" + unit +
               "',0,5,0)");
    w->LinkDroppedTsk(3, uf, sub, 0, a, T, "00001.");
    EXPECT_EQ(w->QueryInt("select count(*) from task_tupermission where objgr=0 and tskid='" + T +
                          "' and uid=5 and bv+bc+bd+be+bp=5 and tudeleted=0"),
              1);

    // Without the edit right on the row's object: 163/164, no link.
    w->CurrentUID = 6;
    w->LinkDroppedTsk(2, cf, contact, 0, a, U, "00002.");
    EXPECT_EQ(shown(), QStringList({"L163/L164"}));
    EXPECT_EQ(links("pobjgr=2"), 0);
}

namespace {
// Sends a drop of payload p at pos to a viewport; answers whether it was accepted.
bool drop(QWidget *viewport, const TskDrag::Payload &p, const QPoint &pos)
{
    std::unique_ptr<QMimeData> mime(TskDrag::encode(p));
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent d(QPointF(pos), Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &d);
    return d.isAccepted();
}

QTreeWidgetItem *folderNode(QTreeWidget *tree, const QString &tfid)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ItemData::data(*it).startsWith(tfid))
            return *it;
    return nullptr;
}
} // namespace

TEST_F(TreeEditDropTest, DropsOnTheListAndTheFolderTreeDispatchByPayloadAndButton)
{
    const QString A = add("A", "00001."), B = add("B", "00002."), C = add("C", "00003.");
    const QString g = FolderFixture::addFolder(*w->Session, 0, "00001.00002.00002.");
    w->LoadTFTree();
    select(a);
    w->resize(1200, 800);
    w->show();
    QCoreApplication::processEvents();
    auto rowPos = [&](const QString &id) {
        TTskListItem *row = w->ListViewTasks->itemOfId(id);
        return row ? w->ListViewTasks->visualItemRect(row).center() : QPoint(-1, -1);
    };
    auto payload = [&](const QString &id, const QString &source) {
        const TFormMain::TTskRef r = ref(id);
        TskDrag::Payload p;
        p.objgr = 0;
        p.id = r.id;
        p.path = r.path;
        p.tfid = r.tfid;
        p.tfpath = r.tfpath;
        p.source = source;
        return p;
    };
    QWidget *list = w->ListViewTasks->viewport();

    // Left button: B moves as the last child of A.
    makeCurrent(B);
    EXPECT_TRUE(drop(list, payload(B, TskDrag::kFromObjectList), rowPos(A)));
    EXPECT_EQ(live(), QStringList({"00001. A", "00001.00001. B", "00003. C"}));

    // Right button: the menu opens and acts on the kept objects when an item is chosen.
    makeCurrent(C);
    w->RightDragActive = true;
    EXPECT_TRUE(drop(list, payload(C, TskDrag::kFromObjectList), rowPos(A)));
    EXPECT_FALSE(w->RightDragActive);
    EXPECT_TRUE(w->PopupMenuDragDropLVLV->isVisible());
    w->PopupMenuDragDropLVLV->hide();
    EXPECT_EQ(live().size(), 3);
    item("N99")->trigger(); // move after A
    EXPECT_EQ(live(), QStringList({"00001. A", "00001.00001. B", "00002. C"}));

    // Empty space below the rows takes nothing; the multi-link window's payload links the row's object, and
    // the payload of any other list is refused.
    const QString Cnow = w->QueryString("select tskid from task_tasks where tskpath='00002.' and tskdeleted=0");
    EXPECT_TRUE(drop(list, payload(Cnow, TskDrag::kFromObjectList), QPoint(10, list->height() - 2)));
    EXPECT_EQ(live(), QStringList({"00001. A", "00001.00001. B", "00002. C"}));
    EXPECT_FALSE(drop(list, payload(Cnow, "cardtasks"), rowPos(A)));
    EXPECT_EQ(links("1"), 0);
    EXPECT_TRUE(drop(list, payload(Cnow, TskDrag::kFromLinkWindow), rowPos(A)));
    EXPECT_EQ(links("objgr=0 and tskid='" + A + "' and pobjgr=0 and ptskid='" + Cnow + "' and pldeleted=0"), 1);

    // The folder tree takes rows of the object list only; a left drop moves the object into the folder.
    QWidget *tree = w->TreeViewTaskFolders->viewport();
    const QPoint node = w->TreeViewTaskFolders->visualItemRect(folderNode(w->TreeViewTaskFolders, g)).center();
    EXPECT_FALSE(drop(tree, payload(Cnow, TskDrag::kFromLinkWindow), node));
    makeCurrent(Cnow);
    EXPECT_TRUE(drop(tree, payload(Cnow, TskDrag::kFromObjectList), node));
    EXPECT_EQ(live(g), QStringList({"00001. C"}));
    EXPECT_EQ(live(), QStringList({"00001. A", "00001.00001. B"}));
}
