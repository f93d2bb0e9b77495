// The folder panel and the folder commands of the main window: selecting a folder, its properties, adding,
// deleting and moving folders, the folder tree's keys, the folder quick search, the folder status and its
// filter, the expand levels and the level menus.
#include "Mainunit.h"
#include "RepairTrace.h"

#include "TskListView.h"
#include "BarItems.h"
#include "ColumnLimit.h"
#include "ControlState.h"
#include "DbSession.h"
#include "FolderCommands.h"
#include "FolderEdit.h"
#include "ImageList.h"
#include "ItemData.h"
#include "LevelExpand.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "TimerPauseGuard.h"
#include "TreePaths.h"
#include "TypeFilterFile.h"
#include "UserRights.h"
#include "ViewOptions.h"
#include "WindowHooks.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <limits>

namespace {


// The panel's text editors are line edits or memos; the flag of a change typed by the user is their modified flag.
QString editorText(QWidget *w)
{
    // A null widget fails each cast, so it gives an empty text like a widget of another kind.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    return QString();
}
void setEditorText(QWidget *w, const QString &text)
{
    if (!w)
        return;
    // Without the blocker textChanged would run the panel's change handlers as if the user had
    // typed. Clearing the modified flag marks the text as the stored one.
    const QSignalBlocker block(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        e->setModified(false);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->setPlainText(text);
        p->document()->setModified(false);
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->setPlainText(text);
        t->document()->setModified(false);
    }
}
// Null and other widgets count as unmodified, and writePanelColumn then writes nothing.
bool editorModified(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->isModified();
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        return p->document()->isModified();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->document()->isModified();
    return false;
}

// Selects the first item whose data equals id, with signals blocked so that a load does not look
// like a choice.
void selectByData(QComboBox *combo, const QString &id)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i).toString() == id) {
            combo->setCurrentIndex(i);
            return;
        }
}

// Empty when there is no combo or nothing is selected in it.
QString comboData(const QComboBox *combo)
{
    return combo && combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex()).toString() : QString();
}

// The images of a combo item (ItemData's roles), -1 when it carries none.
int comboImage(const QComboBox *combo, int role)
{
    // The role picks one of two images: the normal one or the one for a selected node.
    if (!combo || combo->currentIndex() < 0)
        return -1;
    const QVariant v = combo->itemData(combo->currentIndex(), role);
    return v.isValid() ? v.toInt() : -1;
}

// Sets flag while alive and clears it at the end of the scope.
struct FlagScope {
    explicit FlagScope(bool &f) : flag(f) { flag = true; }
    // Sets false rather than the value found before, so two scopes on the same flag must not be
    // nested: the inner one would end the outer one early.
    ~FlagScope() { flag = false; }
    bool &flag;
};

// Searches the nodes of all levels, not just the top ones, and returns the first match. An empty
// id finds nothing, so a node without data is not taken for the current folder.
QTreeWidgetItem *nodeOf(QTreeWidget *tree, const QString &id)
{
    if (!tree || id.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (ItemData::data(*it) == id)
            return *it;
    return nullptr;
}

// Keys of the folder tree reach the handler before the tree acts on them; a handled key goes no further.
class FolderTreeKeys : public QObject {
public:
    // The main window is the parent as well as the target, so the filter does not outlive the
    // window it calls.
    explicit FolderTreeKeys(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (m_main->TreeViewTaskFoldersKeyDown(k->key(), k->modifiers()))
                return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};

// Focus and Enter of the folder quick search box.
class QuickSearchEvents : public QObject {
public:
    explicit QuickSearchEvents(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Focus events are passed on after the call, so the editor still handles them itself.
        // Enter alone is swallowed below.
        if (e->type() == QEvent::FocusIn)
            m_main->dxBarEditFolderQuickSearchEnter();
        else if (e->type() == QEvent::FocusOut)
            m_main->dxBarEditFolderQuickSearchExit();
        else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return and the keypad's Enter both arrive as 13, the one code the handler
                // accepts.
                m_main->dxBarEditFolderQuickSearchKeyDown(13);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};

// Mouse position over the folder rights list, for the click's hit test.
class PermissionMouse : public QObject {
public:
    explicit PermissionMouse(TFormMain *main) : QObject(main), m_main(main) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Presses are reported too, so the click handler has a position even when the mouse did
        // not move before. The coordinates are those of the list's viewport, on which the filter
        // is installed.
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) {
            const QPoint p = static_cast<QMouseEvent *>(e)->position().toPoint();
            m_main->ListViewTFPermissionMouseMove(p.x(), p.y());
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_main;
};

// Reads whichever editor the bar item has; a missing item or editor gives an empty text.
QString folderSearchText(const TBarControlItem *box)
{
    if (!box)
        return QString();
    if (box->edit())
        return box->edit()->text();
    return box->combo() ? box->combo()->currentText() : QString();
}

// For an editable combo this is the line edit inside it, because that is the widget which receives
// focus and keys; a combo without one is returned itself.
QWidget *folderSearchEditor(const TBarControlItem *box)
{
    if (!box)
        return nullptr;
    if (box->edit())
        return box->edit();
    return box->combo() && box->combo()->lineEdit() ? static_cast<QWidget *>(box->combo()->lineEdit()) : box->combo();
}

} // namespace

// Connects the actions, tree, panel editors and search box to their handlers. It may run only once
// for a window: the connections are lambdas, which Qt cannot recognise as duplicates, so a second
// run would make each handler fire twice.
void TFormMain::initFolderCommands()
{
    // Missing actions are skipped, and the checked argument of triggered is dropped, since the
    // handlers take none.
    auto handle = [this](QAction *a, void (TFormMain::*fn)()) {
        if (a)
            connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    handle(ToolButtonTFAddFolder, &TFormMain::ToolButtonTFAddFolderClick);
    handle(ToolButtonTFAddSubfolder, &TFormMain::ToolButtonTFAddSubfolderClick);
    handle(ToolButtonTFDelFolder, &TFormMain::ToolButtonTFDelFolderClick);
    handle(ToolButtonTFUpFolder, &TFormMain::ToolButtonTFUpFolderClick);
    handle(ToolButtonTFDnFolder, &TFormMain::ToolButtonTFDnFolderClick);
    handle(ToolButtonTFStatusFilter, &TFormMain::ToolButtonTFStatusFilterClick);
    handle(dxBarButtonSearchSwichAllFolder, &TFormMain::dxBarButtonSearchSwichAllFolderClick);
    handle(MenuTFMarkCurrentFolder, &TFormMain::MenuTFMarkCurrentFolderClick);
    handle(tbExpandCollapse, &TFormMain::tbExpandCollapseClick);
    // The numbers of action and handler differ here: N117 runs N106Click and N123 runs N111Click.
    // Only N130 to N132 match their handlers.
    handle(N117, &TFormMain::N106Click);
    handle(N118, &TFormMain::N107Click);
    handle(N120, &TFormMain::N108Click);
    handle(N121, &TFormMain::N109Click);
    handle(N123, &TFormMain::N111Click);
    handle(N124, &TFormMain::N112Click);
    handle(N126, &TFormMain::N113Click);
    handle(N127, &TFormMain::N114Click);
    handle(N130, &TFormMain::N130Click);
    handle(N131, &TFormMain::N131Click);
    handle(N132, &TFormMain::N132Click);
    handle(ToolButtonFUPAdd, &TFormMain::ToolButtonFUPAddClick);
    handle(ToolButtonFUPDel, &TFormMain::ToolButtonFUPDelClick);

    if (QTreeWidget *tree = TreeViewTaskFolders) {
        // Folding comes first, then the load of the folder. Signals are live during
        // AutoExpandTFNode, so the nodes it folds and opens also store their state through the two
        // connections below.
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem *node, QTreeWidgetItem *previous) {
                    if (AutoExpandCollapseFoldersTreeView == 1)
                        AutoExpandTFNode(node, previous);
                    TreeViewTaskFoldersChange(node);
                });
        connect(tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *n) { TreeViewTaskFoldersExpanded(n); });
        connect(tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *n) { TreeViewTaskFoldersCollapsed(n); });
        // The end of an in-place rename: the text the editor wrote into the node.
        connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *n, int column) {
            // itemChanged is raised for any change of a node's data, icons and flags included.
            // Only the node marked by StartTFRename is taken as renamed.
            if (column == 0 && n == TFRenameNode) {
                // Cleared before the handler runs, so that a later change of the node does not
                // pass for a second rename.
                TFRenameNode = nullptr;
                TreeViewTaskFoldersEdited(n, n->text(0));
            }
        });
        // Covers the editor closed by Escape, where no itemChanged follows. After an accepted text
        // the delegate commits first, so the handler above has already seen the mark.
        connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { TFRenameNode = nullptr; });
        WindowHooks::install(this, tree, new FolderTreeKeys(this));
    }
    // activated is raised by the user's choice and not by setCurrentIndex, so filling the panel
    // writes nothing.
    if (QComboBox *c = cbeTFType)
        connect(c, &QComboBox::activated, this, [this] { cbeTFTypeSelect(); });
    if (QComboBox *c = cbeTFStatus)
        connect(c, &QComboBox::activated, this, [this] { cbeTFStatusSelect(); });
    // Picks the signal by the kind of editor. Since it is textChanged, each typed change goes to
    // the handler at once; there is no separate save step.
    auto onChange = [this](QWidget *w, void (TFormMain::*fn)()) {
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Any length is taken: the column's limit is checked on the write, never cut here.
            e->setMaxLength(std::numeric_limits<int>::max());
            connect(e, &QLineEdit::textChanged, this, [this, fn] { (this->*fn)(); });
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            connect(p, &QPlainTextEdit::textChanged, this, [this, fn] { (this->*fn)(); });
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            connect(t, &QTextEdit::textChanged, this, [this, fn] { (this->*fn)(); });
    };
    onChange(eTFName, &TFormMain::eTFNameChange);
    onChange(eTFComment, &TFormMain::eTFCommentChange);
    onChange(eTFFilter, &TFormMain::eTFFilterChange);

    // valueChanged also follows a setValue from code, which is why the handler blocks the spin box
    // when it corrects the number.
    if (LMDSpinEditExpandCollapse && LMDSpinEditExpandCollapse->spin())
        connect(LMDSpinEditExpandCollapse->spin(), &QSpinBox::valueChanged, this,
                [this] { LMDSpinEditExpandCollapseButtonClick(); });
    if (QWidget *box = folderSearchEditor(dxBarEditFolderQuickSearch)) {
        if (auto *e = qobject_cast<QLineEdit *>(box))
            connect(e, &QLineEdit::textChanged, this, [this] { dxBarEditFolderQuickSearchChange(); });
        // Installed on the inner editor found by folderSearchEditor, since focus and key events go
        // there and not to the bar item.
        WindowHooks::install(this, box, new QuickSearchEvents(this));
    }
    if (QTreeWidget *list = ListViewTFPermission) {
        // Without tracking, Qt delivers mouse moves only while a button is held down.
        list->viewport()->setMouseTracking(true);
        WindowHooks::install(this, list->viewport(), new PermissionMouse(this));
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            const QList<QTreeWidgetItem *> sel = list->selectedItems();
            if (!sel.isEmpty())
                ListViewTFPermissionSelectItem(sel.first(), true);
        });
        connect(list, &QTreeWidget::itemClicked, this, [this] { ListViewTFPermissionClick(); });
    }
}

// ---- selecting a folder and its panel ----

void TFormMain::AutoExpandTFNode(QTreeWidgetItem *node, QTreeWidgetItem *previous)
{
    // The branch left is folded up to the common ancestor; the node chosen opens.
    for (QTreeWidgetItem *p = previous; p; p = p->parent()) {
        // Checks whether p lies on the way from the new node to the root, the node itself
        // included. Going from A/B/C to A/D folds C and B and stops at A, which stays open.
        bool ancestor = false;
        for (QTreeWidgetItem *q = node; q && !ancestor; q = q->parent())
            ancestor = q == p;
        if (ancestor)
            break;
        if (p->isExpanded())
            p->setExpanded(false);
    }
    // A node that is open already or has no children is left alone, so no needless state is
    // stored.
    if (node && node->childCount() > 0 && !node->isExpanded())
        node->setExpanded(true);
}

// Makes node the current folder, or none when it is null, and loads what depends on it:
// properties, rights, object list and the object's card.
void TFormMain::TreeViewTaskFoldersChange(QTreeWidgetItem *node)
{
    // Held until the method returns, so that no change of the panel in the meantime is written
    // back as an edit.
    FlagScope loading(TFCardLoading);
    const QString id = ItemData::data(node);
    if (node && !id.isEmpty()) {
        CurrentTFID = id;
        // The last folder is remembered for each module separately; a module number outside the
        // array is skipped.
        if (CurrentObjectGR >= 0 && CurrentObjectGR < int(LastTFID.size()))
            LastTFID[size_t(CurrentObjectGR)] = id;
        ViewOptions::setLastFolder(*Session, CurrentScope(), id);
        RecordFolderVisit();
    } else {
        // No folder: nothing of the folder shown before may stay for the commands to act on.
        CurrentTFID.clear();
        CurrentTFPath.clear();
        CurrentTFProtected = 0;
    }
    // The properties come first because they settle the current folder: when its row is gone,
    // LoadTFProperties clears the id, and the rights and the list are then loaded for no folder.
    LoadTFProperties();
    LoadTFPermission();
    LoadTskList();
    // An empty list has no row to select, so the card is loaded here for no object, with
    // SelectingTsk set during the load. Otherwise the first row becomes current.
    if (!ListViewTasks || ListViewTasks->topLevelItemCount() == 0) {
        CurrentTskID.clear();
        SelectingTsk = true;
        LoadTskCard();
        SelectingTsk = false;
    } else {
        ListViewTasks->setCurrentItem(ListViewTasks->topLevelItem(0));
    }
}

// Switches the folder commands together. The result lasts until the next LoadTFProperties, which
// sets each of them again from the state of the folder. The casts give the list one element type.
void TFormMain::EnableTFCommands(bool enable)
{
    for (QAction *a : {ToolButtonTFAddFolder, ToolButtonTFAddSubfolder, ToolButtonTFDelFolder, ToolButtonTFUpFolder,
                       ToolButtonTFDnFolder, ToolButtonTFViewSubfoldersFilter, MenuFolderWorkCalendar,
                       ToolButtonTFApplyFilter, dxBarButtonSearchSwichAllFolder,
                       static_cast<QAction *>(dxBarComboFolderObjectsFilter),
                       static_cast<QAction *>(dxBarEditFolderQuickSearch), MenuTskProjectStart, ToolButtonMakeFolderQuery})
        ::enable(a, enable);
}

// Shows the row of CurrentTFID in the panel, sets the path and protection flag that go with it,
// and then the commands. The editors are filled with signals blocked, so calling it outside a
// loading scope does not write either.
void TFormMain::LoadTFProperties()
{
    auto *type = cbeTFType;
    auto *status = cbeTFStatus;
    QWidget *name = eTFName;
    QWidget *comment = eTFComment;
    QWidget *filter = eTFFilter;

    // With this option on, each load of the properties also switches off the search in all folders
    // and puts the objects filter back on its first entry.
    if (TextSearchSwitchZone == 1) {
        if (dxBarButtonSearchSwichAllFolder)
            dxBarButtonSearchSwichAllFolder->setChecked(false);
        if (dxBarComboFolderObjectsFilter && dxBarComboFolderObjectsFilter->combo() &&
            dxBarComboFolderObjectsFilter->combo()->count() > 0)
            dxBarComboFolderObjectsFilter->combo()->setCurrentIndex(0);
    }
    bool hasFolder = !CurrentTFID.isEmpty();
    // Without a connection nothing is read, and the panel and the current values stay as they are.
    if (hasFolder && DBConnected()) {
        const FolderEdit::FolderRow row = FolderEdit::readFolder(*Session, CurrentObjectGR, CurrentTFID);
        if (row.found) {
            selectByData(type, row.typeId);
            selectByData(status, row.statusId);
            setEditorText(name, row.name);
            setEditorText(comment, row.comment);
            setEditorText(filter, row.filter);
            CurrentTFProtected = row.protectedFlag;
            CurrentTFPath = row.path;
            // The number is made from the path after its first 12 characters, the part the query
            // builder's picker compares with the folder root. The name is read back from the
            // editor filled just above.
            NoTskStatusText = PathToOutlineNumber(row.path.mid(12)) + QLatin1Char(' ') + editorText(name);
            if (RzStatusPane1) {
                RzStatusPane1->setText(NoTskStatusText);
                RzStatusPane1->setToolTip(NoTskStatusText);
            }
        } else {
            hasFolder = false; // the folder is gone: as no folder
        }
    }
    if (!hasFolder) {
        CurrentTFID.clear();
        CurrentTFPath.clear();
        CurrentTFProtected = 0;
        // With no entry selected comboData gives an empty id, so nothing of the folder shown
        // before remains in the panel.
        for (QComboBox *c : {type, status})
            if (c) {
                const QSignalBlocker block(c);
                c->setCurrentIndex(-1);
            }
        for (QWidget *w : {name, comment, filter})
            setEditorText(w, QString());
    }

    // The rules for enabling are in folderCommandState; this method collects the state and applies
    // the answer. A new condition therefore needs a field in the context and not a test here.
    FolderCommands::Context c;
    c.hasFolder = hasFolder;
    c.path = CurrentTFPath;
    c.group = CurrentObjectGR;
    c.universalSearchMode = UniversalSearchMode;
    c.clipMode = TskClipMode;
    c.addInLevel = AddInLevelEnabled;
    const FolderCommands::State s = FolderCommands::folderCommandState(c);
    AddInFolderEnabled = s.addInFolder;
    ::enable(ToolButtonTFAddFolder, s.addFolder);
    ::enable(ToolButtonTFAddSubfolder, s.addSubfolder);
    ::enable(ToolButtonTFDelFolder, s.delFolder);
    ::enable(ToolButtonTFUpFolder, s.upFolder);
    ::enable(ToolButtonTFDnFolder, s.dnFolder);
    ::enable(ToolButtonTFViewSubfoldersFilter, s.viewSubfoldersFilter);
    ::enable(MenuFolderWorkCalendar, s.workCalendar);
    ::enable(ToolButtonTFApplyFilter, s.applyFilter);
    ::enable(dxBarButtonSearchSwichAllFolder, s.searchSwitch);
    ::enable(dxBarComboFolderObjectsFilter, s.folderObjectsFilter);
    ::enable(dxBarEditFolderQuickSearch, s.folderQuickSearch);
    ::enable(MenuTskProjectStart, s.projectStart);
    ::enable(ToolButtonMakeFolderQuery, s.makeFolderQuery);
    ::enable(ToolButtonTskAddTaskTask, s.addTaskTask);
    // The last two status items are switched only in the task module; in the others this method
    // leaves them untouched.
    QList<QAction *> statusItems{MenuTskStatus0, MenuTskStatus1, MenuTskStatus2, MenuTskStatus3, MenuTskStatus4};
    if (CurrentObjectGR == ogTasks)
        statusItems << MenuTskStatus5 << MenuTskStatus6;
    for (QAction *a : statusItems)
        ::enable(a, s.statusItems);
    ::enable(ToolButtonTskWorkPeriod, s.workPeriod);
    ::enable(ToolButtonTskTypeFilter, s.typeFilter);
    ::enable(ToolButtonTskPerformerFilterSelect, s.performerFilter);
    ::enable(ToolButtonTskPasteFolder, s.pasteFolder);
    for (QAction *a : {MenuImportDataMSProject2002, MenuSynhronizeMSOutlook2002, MenuImportDataMSOutlook2002,
                       MenuImportDataMSOutlook2002Calendar})
        ::enable(a, s.imports);
    ::enable(MenuImportDataClassificator, s.classifierImport);
    ::enable(MenuImportDataBIGStruct, false);
    ::enable(MenuTskStatus, s.statusMenu);
    ::enable(MenuTskWorkPeriod, s.workPeriodMenu);
    ::enable(MenuTskPerformerFilterSelect, s.performerFilterMenu);
    ::enable(MenuTFAddQuickFoldersNavigator, s.quickFoldersNavigator);
    ApplyStandardFolderFilterMask(false);
}

// Writes one column of the current folder from a panel editor, under the edit right.
namespace {
// Refused means the write was turned down and the panel loaded again; Nothing means no write was
// due. Only after Written may a caller carry the new value over to the tree.
enum class PanelWrite { Refused, Nothing, Written };
constexpr int kLangTextTooLong = 2787;
constexpr int kLangFolderCaption = 2789;

// Whether text fits whole into its column of task_folders; otherwise the user is told how long it may be.
bool folderTextFits(TFormMain &m, const QString &column, const QString &text)
{
    // Needs a live session, so callers ask CommandSession first. Limits are looked up for each
    // column, since they differ between columns.
    const ColumnLimit::Limit l = ColumnLimit::of(*m.Session, QStringLiteral("task_folders"), column);
    if (ColumnLimit::fits(text, l))
        return true;
    // The trace names the column and leaves out the text itself.
    m.WriteTrace(QStringLiteral("Folder edit refused, the text is too long for ") + column);
    MsgDlg::show(ColumnLimit::refusal(m.Lang(kLangTextTooLong), m.Lang(2093), l, text), m.Lang(kLangFolderCaption), MsgDlg::Ok,
                 MsgDlg::Warning);
    return false;
}
} // namespace

// The column written as the folder and the user's right are now; a refusal is told and the panel shows what is
// stored.
static bool folderColumnWritten(TFormMain &m, const QString &column, const QString &value)
{
    // Goes by CurrentTFID and the scope at the moment of the call, together with a time stamp for
    // the change.
    const FolderEdit::ColumnWrite w = FolderEdit::setFolderColumn(*m.Session, m.CurrentScope(), m.CurrentTFID, column,
                                                                  value, FolderEdit::stamp(QDateTime::currentDateTime()));
    if (w == FolderEdit::ColumnWrite::Written)
        return true;
    const auto [caption, text] = FolderEdit::columnWriteMessage(w);
    // A negative text number means this outcome has no message. TellChangeNotSaved is asked first,
    // and when it returns true its word replaces this one, so the user gets a single message.
    if (text >= 0 && !m.TellChangeNotSaved())
        MsgDlg::show(m.Lang(text), m.Lang(caption), MsgDlg::Ok, MsgDlg::Warning);
    // The flag keeps the reload from being taken for another edit, which would lead back into this
    // write.
    FlagScope loading(m.TFCardLoading);
    m.LoadTFProperties();
    return false;
}

// The one gate for edits made in the panel. It checks in turn: a load in progress, the edit right,
// whether there is anything to write, the length of the text, and last the write itself.
static PanelWrite writePanelColumn(TFormMain &m, const QString &column, const QString &value, bool modified)
{
    // While a folder is being loaded, changes come from the code and not from the user.
    if (m.TFCardLoading)
        return PanelWrite::Nothing;
    // The right is tested before the modified flag. A user without it who types one letter
    // therefore gets the stored text back.
    if (!(m.CurrentTFRights() & urEdit)) {
        m.CheckRight(m.CurrentTFRights(), urEdit);
        FlagScope loading(m.TFCardLoading);
        m.LoadTFProperties();
        return PanelWrite::Refused;
    }
    // The combos pass true for modified, as they have no such flag and report only the user's
    // choice. The session is asked for last, when there really is something to write.
    if (m.CurrentTFID.isEmpty() || !modified || !m.CommandSession(true))
        return PanelWrite::Nothing;
    if (!folderTextFits(m, column, value)) {
        // The panel shows what is stored.
        FlagScope loading(m.TFCardLoading);
        m.LoadTFProperties();
        return PanelWrite::Refused;
    }
    return folderColumnWritten(m, column, value) ? PanelWrite::Written : PanelWrite::Refused;
}

// Stores the new type and then gives the current node the images carried by the chosen combo
// entry, so the tree needs no reload.
void TFormMain::cbeTFTypeSelect()
{
    auto *type = cbeTFType;
    if (writePanelColumn(*this, QStringLiteral("tftypeid"), comboData(type), true) != PanelWrite::Written)
        return;
    if (QTreeWidgetItem *node = TreeViewTaskFolders ? TreeViewTaskFolders->currentItem() : nullptr)
        ItemData::setImages(node, usrImageList, comboImage(type, ItemData::ImageIndexRole),
                            comboImage(type, ItemData::SelectedIndexRole));
}

void TFormMain::cbeTFStatusSelect()
{
    // The tree is not reloaded: a folder that the status filter now leaves out stays until the next load.
    writePanelColumn(*this, QStringLiteral("tfstatusid"), comboData(cbeTFStatus), true);
}

// Runs on each change of the name box, so the label in the tree follows the typing letter by
// letter.
void TFormMain::eTFNameChange()
{
    QWidget *name = eTFName;
    const QString text = editorText(name);
    if (writePanelColumn(*this, QStringLiteral("tfname"), text, editorModified(name)) != PanelWrite::Written)
        return;
    if (QTreeWidgetItem *node = TreeViewTaskFolders ? TreeViewTaskFolders->currentItem() : nullptr) {
        // Keeps the new label from raising itemChanged, the signal that also ends a rename in the
        // tree.
        const QSignalBlocker block(TreeViewTaskFolders);
        node->setText(0, text);
    }
    ShowRenamedFolder(text);
}

// The result is not needed: no tree label depends on the comment, and a refusal has already put
// the panel back. The filter below works the same way.
void TFormMain::eTFCommentChange()
{
    QWidget *w = eTFComment;
    writePanelColumn(*this, QStringLiteral("tfcomment"), editorText(w), editorModified(w));
}

void TFormMain::eTFFilterChange()
{
    QWidget *w = eTFFilter;
    writePanelColumn(*this, QStringLiteral("tffilter"), editorText(w), editorModified(w));
}

// Asked by the rename key before the editor opens. TreeViewTaskFoldersEdited tests the right
// again, because the editor can also be opened without this check, as after adding a folder.
bool TFormMain::TreeViewTaskFoldersEditing()
{
    return CheckRight(CurrentTFRights(), urEdit);
}

void TFormMain::StartTFRename(QTreeWidgetItem *node)
{
    if (!node || !TreeViewTaskFolders)
        return;
    {
        // Changing the flags raises itemChanged too, so it is done with signals blocked and before
        // the node is marked.
        const QSignalBlocker block(TreeViewTaskFolders);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    // The mark must be set before the editor opens: it tells the itemChanged handler that the next
    // text of this node is a rename.
    TFRenameNode = node;
    TreeViewTaskFolders->editItem(node, 0);
}

// The node already shows s when this runs, so the refusals for the right, the length and a failed
// write read the stored name and put it back. The node must be the current folder: the write goes
// to CurrentTFID, the label is restored by the node's own id.
void TFormMain::TreeViewTaskFoldersEdited(QTreeWidgetItem *node, const QString &s)
{
    if (!(CurrentTFRights() & urEdit)) {
        CheckRight(CurrentTFRights(), urEdit);
        // The label goes back to the stored name.
        if (node && DBConnected()) {
            const FolderEdit::FolderRow row = FolderEdit::readFolder(*Session, CurrentObjectGR, ItemData::data(node));
            if (row.found) {
                const QSignalBlocker block(TreeViewTaskFolders);
                node->setText(0, row.name);
            }
        }
        return;
    }
    if (CurrentTFID.isEmpty() || !CommandSession(true))
        return;
    if (!folderTextFits(*this, QStringLiteral("tfname"), s)) {
        if (node) {
            const FolderEdit::FolderRow row = FolderEdit::readFolder(*Session, CurrentObjectGR, ItemData::data(node));
            const QSignalBlocker block(TreeViewTaskFolders);
            if (row.found)
                node->setText(0, row.name);
        }
        return;
    }
    // The name box follows the tree. setEditorText blocks its signals, so eTFNameChange does not
    // write the name a second time; if the write fails, folderColumnWritten loads the stored name
    // into the box again.
    setEditorText(eTFName, s);
    if (folderColumnWritten(*this, QStringLiteral("tfname"), s)) {
        ShowRenamedFolder(s);
    } else if (node) {
        // The panel is already back to the stored values here; only the label in the tree remains
        // to be restored.
        const FolderEdit::FolderRow row = FolderEdit::readFolder(*Session, CurrentObjectGR, ItemData::data(node));
        const QSignalBlocker block(TreeViewTaskFolders);
        if (row.found)
            node->setText(0, row.name);
    }
}

// ---- adding, deleting, moving ----

void TFormMain::AddFUPForCurrentUser(const QString &tfid)
{
    // The rights given are those on the folder current at the time of the call, so it has to run
    // before the new folder is selected. Without a session or a user number above 0 no row is
    // added.
    if (DbSession *db = LiveSession(); db && CurrentUID > 0)
        UserRights::addFolderRightsRow(*db, CurrentScope(), tfid, CurrentTFRights(),
                                       FolderEdit::stamp(QDateTime::currentDateTime()));
}

// The same for one object: the user's rights on the current object are given to tskid in folder
// tfid.
void TFormMain::AddTUPForCurrentUser(const QString &tfid, const QString &tskid)
{
    if (DbSession *db = LiveSession(); db && CurrentUID > 0)
        UserRights::addObjectRightsRow(*db, CurrentScope(), tfid, tskid, CurrentTskRights(),
                                       FolderEdit::stamp(QDateTime::currentDateTime()));
}

// Shows a folder that is already stored: adds its node, makes it current and opens the name
// editor. With asChild it goes under the current folder, otherwise beside it.
void TFormMain::AddTFNode(const QString &id, bool asChild)
{
    QTreeWidget *tree = TreeViewTaskFolders;
    if (!tree)
        return;
    // Looked up while CurrentTFID still names the old folder; further down it becomes the new one.
    QTreeWidgetItem *selected = nodeOf(tree, CurrentTFID);
    auto *type = cbeTFType;
    // A null parent makes a top-level node, which is the case when the current folder is itself at
    // the top or not in the tree.
    QTreeWidgetItem *parent = asChild ? selected : (selected ? selected->parent() : nullptr);
    QTreeWidgetItem *node = nullptr;
    {
        const QSignalBlocker block(tree);
        node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        node->setText(0, Lang(167));
        node->setData(0, ItemData::DataRole, id);
        // The type combo still shows the type the folder was created with, so its images fit the
        // new node.
        ItemData::setImages(node, usrImageList, comboImage(type, ItemData::ImageIndexRole),
                            comboImage(type, ItemData::SelectedIndexRole));
    }
    // Done after the signals are released, since the itemExpanded handler is what stores the flag.
    if (asChild && selected)
        selected->setExpanded(true); // stores tfexpanded = 1 for the parent
    CurrentTFID = id;
    // Finds the node by the new id and makes it current, which loads the folder through the change
    // handler.
    SelectCurrentTFNode();
    LoadTFProperties();
    // A folder made for an import is not renamed by hand, so no editor opens over it.
    if (!ImportFolderPending)
        StartTFRename(node);
}

// Adds a folder below the current one. Unlike the command for the same level, this handler adds no
// rights row itself.
void TFormMain::ToolButtonTFAddSubfolderClick()
{
    // A connection the server dropped is tried again, and a failure for it is told.
    DbSession *db = LiveSession();
    if (!CheckRight(CurrentTFRights(), urCreate) || CurrentTFID.isEmpty() || !db)
        return;
    // The new folder takes type and status from the panel, that is from the current folder, and
    // the same default name that AddTFNode writes on the node.
    const FolderEdit::NewFolder f{comboData(cbeTFType),
                                  comboData(cbeTFStatus), Lang(167)};
    const FolderEdit::AddResult r =
        FolderEdit::addSubfolder(*db, CurrentObjectGR, CurrentTFID, f, QDateTime::currentDateTime());
    if (r.outcome == FolderEdit::AddOutcome::Added) {
        AddTFNode(r.id, true);
        return;
    }
    // When this has told the user about the lost change, the message for the outcome would be a
    // second one and is left out.
    if (TellChangeNotSaved())
        return;
    const FolderEdit::Message m = FolderEdit::addMessage(r.outcome, true);
    // A negative text number stands for an outcome with nothing to tell.
    if (m.text >= 0)
        MsgDlg::show(Lang(m.text), Lang(m.caption), MsgDlg::Ok);
}

// Adds a folder on the level of the current one, with type, status and name chosen as for a
// subfolder.
void TFormMain::ToolButtonTFAddFolderClick()
{
    // A connection the server dropped is tried again, and a failure for it is told.
    DbSession *db = LiveSession();
    if (!CheckRight(CurrentTFRights(), urCreate) || CurrentTFID.isEmpty() || !db)
        return;
    const FolderEdit::NewFolder f{comboData(cbeTFType),
                                  comboData(cbeTFStatus), Lang(167)};
    const FolderEdit::AddResult r =
        FolderEdit::addFolderInLevel(*db, CurrentObjectGR, CurrentTFID, f, QDateTime::currentDateTime());
    if (r.outcome == FolderEdit::AddOutcome::Added) {
        // The creator's rights on the folder beside, before the new folder is selected.
        AddFUPForCurrentUser(r.id);
        AddTFNode(r.id, false);
        return;
    }
    if (TellChangeNotSaved())
        return;
    const FolderEdit::Message m = FolderEdit::addMessage(r.outcome, false);
    if (m.text >= 0)
        MsgDlg::show(Lang(m.text), Lang(m.caption), MsgDlg::Ok);
}

// Deletes the current folder after the questions that deleteFolder asks, and then makes another
// node current. Only a completed or a partly done delete changes the tree.
void TFormMain::ToolButtonTFDelFolderClick()
{
    if (!CheckRight(CurrentTFRights(), urDelete) || CurrentTFID.isEmpty() || !CommandSession(true))
        return;
    // Lives until the handler returns, so it spans the questions as well as the delete.
    TimerPauseGuard pause(*this);
    // Handed to deleteFolder, which decides what to ask and names the text by its number. Anything
    // but Yes counts as no.
    const auto ask = [this](int line) {
        return MsgDlg::show(Lang(line), Lang(173), MsgDlg::Yes | MsgDlg::No, MsgDlg::Question) == MsgDlg::Yes;
    };
    // A copy is needed: removing the node below can change the current node, and the change
    // handler then overwrites CurrentTFID.
    const QString id = CurrentTFID;
    const FolderEdit::DeleteOutcome o =
        FolderEdit::deleteFolder(*Session, CurrentScope(), id, CurrentTFProtected, ask, QDateTime::currentDateTime());
    // Neither outcome touches the tree; the two differ only in the text shown.
    if (o == FolderEdit::DeleteOutcome::Protected || o == FolderEdit::DeleteOutcome::Changed) {
        MsgDlg::show(Lang(o == FolderEdit::DeleteOutcome::Protected ? 175 : 1853), Lang(173), MsgDlg::Ok);
        return;
    }
    if (o == FolderEdit::DeleteOutcome::Failed || o == FolderEdit::DeleteOutcome::CutShort) {
        MsgDlg::show(Lang(o == FolderEdit::DeleteOutcome::Failed ? 1503 : 1574), Lang(173), MsgDlg::Ok);
        // A delete that stopped on its way may have removed some rows already, so the tree is read
        // again. After Failed it is left as it is.
        if (o == FolderEdit::DeleteOutcome::CutShort) {
            // The tree shows the rows as they now stand.
            LoadTFTree();
            SelectCurrentTFNode();
            LoadTFProperties();
        }
        return;
    }
    // The remaining outcomes end without a message.
    if (o != FolderEdit::DeleteOutcome::Deleted)
        return;
    // Takes the child nodes along. If the current node goes with it, Qt picks another one and
    // currentItemChanged may already have loaded that folder.
    delete nodeOf(TreeViewTaskFolders, id);
    // The node selected afterwards becomes the current folder with its own rights; none: no folder.
    QTreeWidgetItem *now = TreeViewTaskFolders ? TreeViewTaskFolders->currentItem() : nullptr;
    // Runs the change handler only where the signal has not done so: no node is left, the current
    // id is not that of the current node, or it is still the deleted one. This avoids loading a
    // folder twice.
    if (!now || CurrentTFID != ItemData::data(now) || CurrentTFID == id)
        TreeViewTaskFoldersChange(now);
}

// Shared by the up and down buttons and the matching keys of the tree.
void TFormMain::MoveCurrentFolder(bool up)
{
    if (!CheckRight(CurrentTFRights(), urEdit) || CurrentTFID.isEmpty() || !CommandSession(true))
        return;
    const FolderEdit::MoveOutcome o =
        FolderEdit::moveFolder(*Session, CurrentObjectGR, CurrentTFID, up, QDateTime::currentDateTime());
    const FolderEdit::Message m = FolderEdit::moveMessage(o, up);
    // An outcome that has a message ends here with the tree unchanged; the others go on to the
    // reload.
    if (m.text >= 0) {
        MsgDlg::show(Lang(m.text), Lang(m.caption), MsgDlg::Ok);
        return;
    }
    // Also after a failed move: the tree shows the rows as they now stand.
    LoadTFTree();
    SelectCurrentTFNode();
    LoadTFProperties();
}

void TFormMain::ToolButtonTFUpFolderClick() { MoveCurrentFolder(true); }

void TFormMain::ToolButtonTFDnFolderClick() { MoveCurrentFolder(false); }

// Stores the open state at once, so that the next load of the tree shows it. Without a connection
// the node still opens and only the flag is not stored. Nodes opened while the tree's signals are
// blocked do not get here.
void TFormMain::TreeViewTaskFoldersExpanded(QTreeWidgetItem *node)
{
    if (node && DBConnected())
        FolderEdit::setFolderExpanded(*Session, CurrentObjectGR, ItemData::data(node), true);
}

void TFormMain::TreeViewTaskFoldersCollapsed(QTreeWidgetItem *node)
{
    if (node && DBConnected())
        FolderEdit::setFolderExpanded(*Session, CurrentObjectGR, ItemData::data(node), false);
}

// Makes the tree agree with CurrentTFID. It belongs after each LoadTFTree, which leaves no node
// current.
void TFormMain::SelectCurrentTFNode()
{
    QTreeWidget *tree = TreeViewTaskFolders;
    if (!tree)
        return;
    QTreeWidgetItem *node = nodeOf(tree, CurrentTFID);
    if (node) {
        // Making another node current raises currentItemChanged and so loads the folder. A node
        // that is current already is not loaded again.
        if (tree->currentItem() != node)
            tree->setCurrentItem(node);
        return;
    }
    // A folder that is not in the user's tree (a remembered, quick or history folder out of his rights, or one
    // gone meanwhile) is never current: the folder change runs as for no folder, so that neither the id nor
    // the rights and buttons of the folder shown before are left for the commands.
    {
        // Blocked so that the change handler runs once, by the call below, whether or not a node
        // was current before.
        const QSignalBlocker block(tree);
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
    }
    TreeViewTaskFoldersChange(nullptr);
}

// Finds the row of CurrentTskID after the list was loaded again and tells whether it is there. If
// not, the id is cleared and the card loaded for no object, so commands do not act on a row that
// is not shown.
bool TFormMain::SelectCurrentTskItem(bool edit)
{
    if (TTskListItem *row = ListViewTasks && !CurrentTskID.isEmpty() ? ListViewTasks->itemOfId(CurrentTskID) : nullptr) {
        ListViewTasks->setCurrentItem(row);
        ListViewTasks->scrollToItem(row, QAbstractItemView::EnsureVisible);
        if (edit) {
            // As in the folder tree, a row becomes editable only when a rename is asked for.
            row->setFlags(row->flags() | Qt::ItemIsEditable);
            ListViewTasks->editItem(row, 0);
        }
        return true;
    }
    CurrentTskID.clear();
    LoadTskCard();
    return false;
}

// Remembers the current folder as the target for new objects of its module and saves the choice.
void TFormMain::MenuTFMarkCurrentFolderClick()
{
    if (CurrentObjectGR < 0 || CurrentObjectGR > 2 || CurrentTFID.isEmpty())
        return;
    // Indexed by the module number, so the order must stay: 0 tasks, 1 contacts, 2 objects. The
    // check above keeps other modules out.
    QString *targets[] = {&MarkedTasksFolderTFID, &MarkedContactsFolderTFID, &MarkedObjectsFolderTFID};
    *targets[CurrentObjectGR] = CurrentTFID;
    EnableCreateCurrentCommands();
    SaveUserINI();
}

void TFormMain::EnableCreateCurrentCommands()
{
    // Only an id of exactly 20 characters counts as a marked folder; with an empty or otherwise
    // sized one the tool button and the menu item both stay off.
    const bool task = MarkedTasksFolderTFID.size() == 20, contact = MarkedContactsFolderTFID.size() == 20,
               note = MarkedObjectsFolderTFID.size() == 20;
    ::enable(tbCreateCurrentTask, task);
    ::enable(pmCreateCurrentTask, task);
    ::enable(tbCreateCurrentContact, contact);
    ::enable(pmCreateCurrentContact, contact);
    ::enable(tbCreateCurrentNote, note);
    ::enable(pmCreateCurrentNote, note);
}

// Takes the folder's path and not its id. Without a connection nothing is done.
void TFormMain::DeleteTFDependents(const QString &tfpath)
{
    if (DBConnected())
        FolderEdit::deleteFolderDependents(*Session, CurrentObjectGR, tfpath,
                                           FolderEdit::stamp(QDateTime::currentDateTime()));
}

// Returns the number of folders repaired, which is 0 without a connection as well. A trace line is
// written only when there is a text for that number.
int TFormMain::RepairParkedFolders()
{
    if (!DBConnected())
        return 0;
    const int n = FolderEdit::repairParkedFolders(*Session);
    if (const QString t = RepairTrace::parkedFolders(n); !t.isEmpty())
        WriteTrace(t);
    return n;
}

// ---- status filter, expand levels, level menus ----

void TFormMain::ToolButtonTFStatusFilterClick()
{
    // As the first item of the drop-down: all statuses again.
    const QList<QAction *> items = pmTFStatusFilter ? pmTFStatusFilter->actions() : QList<QAction *>();
    if (!items.isEmpty()) {
        pmTFStatusFilterItemClick(items.first());
        return;
    }
    // Reached only when the menu has no items: the stored filter line of the module is emptied and
    // saved here, and the tree is then loaded without a filter.
    const int line = TypeFilterFile::statusFilterLine(CurrentObjectGR);
    // Both the module number and the line are checked before the line is used as an index, as the
    // list may be shorter than expected.
    if (CurrentObjectGR >= 0 && CurrentObjectGR <= 4 && line < TypeFilterLines.size()) {
        TypeFilterLines[line].clear();
        SaveTFSFile();
    }
    LoadTFTree();
    SelectCurrentTFNode();
    LoadTFProperties();
}

// Opens the object list down to the level in the spin box. The level goes to the folder of the
// current object, CurrentTskTFID.
void TFormMain::LMDSpinEditExpandCollapseButtonClick()
{
    QSpinBox *spin = LMDSpinEditExpandCollapse ? LMDSpinEditExpandCollapse->spin() : nullptr;
    if (!spin || !CommandSession(true))
        return;
    const int n = spin->value();
    const LevelExpand::LevelResult r = LevelExpand::expandToLevel(*Session, CurrentObjectGR, CurrentTskTFID, n);
    // The level that took effect can differ from the one asked for: if 9 is entered and 4 comes
    // back, the box shows 4. Signals are blocked, or the correction would start this handler
    // again.
    if (r.value != n) {
        const QSignalBlocker block(spin);
        spin->setValue(r.value);
    }
    // The list is loaded again only if some row changed; the selection is then restored by the
    // object's id.
    if (!r.changed)
        return;
    LoadTskList();
    SelectCurrentTskItem(false);
}

// Works as a toggle: it opens the level when the current object has children and is closed, and
// folds it in all other cases.
void TFormMain::tbExpandCollapseClick()
{
    if (CurrentTskHasChildren == 1 && CurrentTskExpanded != 1)
        N109Click();
    else
        N108Click();
}

// part is a value of LevelExpand::Part passed as int. The change is made in the database around
// the current object, so the list has to be loaded again to show it.
void TFormMain::SetTskExpanded(int part, bool expand)
{
    if (!CommandSession(true))
        return;
    LevelExpand::setExpanded(*Session, CurrentObjectGR, CurrentTskTFID, CurrentTskPath,
                             static_cast<LevelExpand::Part>(part), expand);
    LoadTskList();
    SelectCurrentTskItem(false);
}

// Four pairs, for sublevel, level, top and all. The first of each pair folds, the second opens.
void TFormMain::N106Click() { SetTskExpanded(int(LevelExpand::Part::Sublevel), false); }
void TFormMain::N107Click() { SetTskExpanded(int(LevelExpand::Part::Sublevel), true); }
void TFormMain::N108Click() { SetTskExpanded(int(LevelExpand::Part::Level), false); }
void TFormMain::N109Click() { SetTskExpanded(int(LevelExpand::Part::Level), true); }
void TFormMain::N111Click() { SetTskExpanded(int(LevelExpand::Part::Top), false); }
void TFormMain::N112Click() { SetTskExpanded(int(LevelExpand::Part::Top), true); }
void TFormMain::N113Click() { SetTskExpanded(int(LevelExpand::Part::All), false); }
void TFormMain::N114Click() { SetTskExpanded(int(LevelExpand::Part::All), true); }
void TFormMain::N130Click() { AddTskInLevel(0, QString(), QString()); }
void TFormMain::N131Click() { AddTskInLevel(1, QString(), QString()); }
void TFormMain::N132Click() { AddTskInLevel(2, QString(), QString()); }

// ---- tree keys and the folder quick search ----

bool TFormMain::TreeViewTaskFoldersKeyDown(int key, Qt::KeyboardModifiers shift)
{
    QTreeWidget *tree = TreeViewTaskFolders;
    if (!tree)
        return false;
    // A key is allowed only what its button allows, so the enabling rules stay in one place,
    // LoadTFProperties.
    FolderCommands::Enabled e;
    e.addFolder = ToolButtonTFAddFolder && ToolButtonTFAddFolder->isEnabled();
    e.addSubfolder = ToolButtonTFAddSubfolder && ToolButtonTFAddSubfolder->isEnabled();
    e.delFolder = ToolButtonTFDelFolder && ToolButtonTFDelFolder->isEnabled();
    e.upFolder = ToolButtonTFUpFolder && ToolButtonTFUpFolder->isEnabled();
    e.dnFolder = ToolButtonTFDnFolder && ToolButtonTFDnFolder->isEnabled();
    // treeKey turns the key, the modifiers and an open rename into a command. Only None lets the
    // key through to the tree; the other commands use it up.
    switch (FolderCommands::treeKey(key, shift, e, TFRenameNode != nullptr)) {
    case FolderCommands::Key::None:
        return false;
    case FolderCommands::Key::Rename:
        // The key is used up even when there is no node or no right to rename it.
        if (QTreeWidgetItem *node = tree->currentItem())
            if (TreeViewTaskFoldersEditing())
                StartTFRename(node);
        return true;
    case FolderCommands::Key::MoveUp:
        ToolButtonTFUpFolderClick();
        return true;
    case FolderCommands::Key::MoveDown:
        ToolButtonTFDnFolderClick();
        return true;
    case FolderCommands::Key::AddFolder:
        ToolButtonTFAddFolderClick();
        return true;
    case FolderCommands::Key::AddSubfolder:
        ToolButtonTFAddSubfolderClick();
        return true;
    case FolderCommands::Key::Delete:
        ToolButtonTFDelFolderClick();
        return true;
    case FolderCommands::Key::Refresh:
        MenuSynchronizeNetServerClick();
        return true;
    }
    // Reached only for a value outside the cases above; the key then goes on to the tree.
    return false;
}

// Searches while the user types, if that option is on. Otherwise only Enter starts the search.
void TFormMain::dxBarEditFolderQuickSearchChange()
{
    if (DynamicQueryEnable != 1)
        return;
    // An emptied box ends the search in all folders, so the list of the current folder is loaded
    // again. Any text turns that switch on. setChecked does not raise triggered, so the click
    // handler does not run as well.
    if (folderSearchText(dxBarEditFolderQuickSearch).isEmpty()) {
        if (dxBarButtonSearchSwichAllFolder)
            dxBarButtonSearchSwichAllFolder->setChecked(false);
        LoadTskList();
        SelectCurrentTskItem(false);
    } else if (dxBarButtonSearchSwichAllFolder) {
        dxBarButtonSearchSwichAllFolder->setChecked(true);
    }
    RunQuickSearch(false);
}

// Coming back to a box that still holds text repeats its search; entering an empty box changes
// nothing.
void TFormMain::dxBarEditFolderQuickSearchEnter()
{
    if (!folderSearchText(dxBarEditFolderQuickSearch).isEmpty())
        dxBarEditFolderQuickSearchChange();
}

// Keeps the text in the search history when the focus leaves the box or Enter is pressed.
void TFormMain::dxBarEditFolderQuickSearchExit()
{
    const QString text = folderSearchText(dxBarEditFolderQuickSearch);
    // addToHistory decides whether the text is taken; when it is not, the drop-down list is left
    // alone too.
    if (!FolderCommands::addToHistory(FolderQuickSearchHistory, text))
        return;
    if (QComboBox *c = dxBarEditFolderQuickSearch ? dxBarEditFolderQuickSearch->combo() : nullptr) {
        const QSignalBlocker block(c);
        // The newest text goes on top of the list.
        c->insertItem(0, text);
        c->setEditText(text);
    }
}

// Puts the text into the history first and then searches, whether or not the search while typing
// is on.
void TFormMain::dxBarEditFolderQuickSearchKeyDown(int key)
{
    if (key != 13)
        return;
    dxBarEditFolderQuickSearchExit();
    RunQuickSearch(false);
}

// Runs when the user operates the switch, not when the search code sets it. The list is loaded for
// the new setting and the current object is looked up again.
void TFormMain::dxBarButtonSearchSwichAllFolderClick()
{
    LoadTskList();
    SelectCurrentTskItem(false);
}

// CancelNextDrag works once: the first call after it was set returns true and clears it, and the
// next drag gets false again.
bool TFormMain::ListViewTasksStartDrag()
{
    if (!CancelNextDrag)
        return false;
    CancelNextDrag = false;
    return true;
}
