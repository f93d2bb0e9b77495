/*
 * Shows the system users in a list with edits for the selected one, and writes changes through
 * SysUsers over the window's own DbSession. OpenDB must succeed before anything is listed or
 * stored; LoadUsers then fills the list and selects a row, which sets SelSysuserUID, the target of
 * the later writes. Names are written while they are typed, whereas logins and passwords only
 * raise a flag and are written when their edit is left. m_filling marks changes the code itself
 * makes to the list, so that they are not taken for the user's edits.
 */
#include "UsersManageForm.h"

#include "ColumnLimit.h"
#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "SysUsers.h"

#include <QAction>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kImageUser = 24;
// The same eight characters stand in the list for each user, so they tell nothing about the length
// of a password or whether there is one.
const QString kPasswordMask = QStringLiteral("********");

// Gives an empty text while there is no main window, so the form can be built without one.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
// Local time as fourteen digits, year first, so that stamps compare as text in order of time.
QString nowStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")); }

constexpr int kLangTextTooLong = 2787, kLangTextTooLongChars = 2093;
constexpr int kLangCaption = 1308;

// Whether text fits whole into its column of task_users; otherwise the user is told how long it may be.
bool userTextFits(DbSession &db, const QString &column, const QString &text)
{
    // The limit is asked from the database for this column, so no length is fixed in the code.
    const ColumnLimit::Limit l = ColumnLimit::of(db, QStringLiteral("task_users"), column);
    if (ColumnLimit::fits(text, l))
        return true;
    MsgDlg::show(ColumnLimit::refusal(lang(kLangTextTooLong), lang(kLangTextTooLongChars), l, text), lang(kLangCaption), MsgDlg::Ok, MsgDlg::Warning);
    return false;
}

// A user's stored name or login.
QString storedValue(DbSession &db, const QString &column, int uid)
{
    // The column name goes into the statement as raw SQL, so callers must pass fixed names only,
    // as they do with uname and ulogin. For uname and uid 7 the query is: select uname from
    // task_users where grid=0 and uid=7.
    return db.QueryString(SqlText::sql(u"select %1 from task_users where grid=0 and uid=%2", {SqlText::raw(column), uid}));
}
} // namespace

// Only builds the widgets and connects them; the list stays empty until OpenDB is called.
TFormUsersManage::TFormUsersManage(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormUsersManage"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1308));

    RzGroupBox1 = new QGroupBox(lang(2309), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    ToolBarSysusers = new QToolBar(RzGroupBox1);
    ToolBarSysusers->setObjectName(QStringLiteral("ToolBarSysusers"));
    ToolButtonSysusersAdd = ToolBarSysusers->addAction(QIcon::fromTheme(QStringLiteral("list-add")), lang(538));
    ToolButtonSysusersAdd->setObjectName(QStringLiteral("ToolButtonSysusersAdd"));
    ToolButtonSysusersAdd->setToolTip(lang(538));
    ToolButtonSysusersDel = ToolBarSysusers->addAction(QIcon::fromTheme(QStringLiteral("list-remove")), lang(539));
    ToolButtonSysusersDel->setObjectName(QStringLiteral("ToolButtonSysusersDel"));
    ToolButtonSysusersDel->setToolTip(lang(539));

    ListViewSysusers = new QTreeWidget(RzGroupBox1);
    ListViewSysusers->setObjectName(QStringLiteral("ListViewSysusers"));
    ListViewSysusers->setRootIsDecorated(false);
    ListViewSysusers->setColumnCount(3);
    ListViewSysusers->setHeaderLabels({lang(535), lang(536), lang(537)});
    ListViewSysusers->header()->setStretchLastSection(false);
    // The name column takes the width the other two leave; this needs the stretching of the last
    // section switched off above.
    ListViewSysusers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListViewSysusers->header()->resizeSection(1, 100);
    ListViewSysusers->header()->resizeSection(2, 100);
    ListViewSysusers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewSysusers->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    PageControl3 = new QTabWidget(RzGroupBox1);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    TabSheetSysusers = new QWidget(PageControl3);
    TabSheetSysusers->setObjectName(QStringLiteral("TabSheetSysusers"));
    PageControl3->addTab(TabSheetSysusers, lang(531));
    // Both helpers parent their widget to TabSheetSysusers, so that page must exist before they
    // are called.
    auto heading = [this](const char *name, int line) {
        auto *l = new QLabel(lang(line), TabSheetSysusers);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(TabSheetSysusers);
        e->setObjectName(QLatin1String(name));
        e->setFixedWidth(width);
        return e;
    };
    Panel9 = heading("Panel9", 533);
    EditSysusersLogin = edit("EditSysusersLogin", 100);
    Panel20 = heading("Panel20", 534);
    EditSysusersPwd = edit("EditSysusersPwd", 100);
    EditSysusersPwd->setEchoMode(QLineEdit::Password);
    PanelSysusers = heading("PanelSysusers", 532);
    EditSysusersName = edit("EditSysusersName", 455);
    auto *props = new QGridLayout(TabSheetSysusers);
    props->addWidget(Panel9, 0, 0);
    props->addWidget(Panel20, 0, 1);
    props->addWidget(PanelSysusers, 0, 2);
    props->addWidget(EditSysusersLogin, 1, 0);
    props->addWidget(EditSysusersPwd, 1, 1);
    props->addWidget(EditSysusersName, 1, 2);
    PageControl3->setFixedHeight(68 + 20);

    Button2 = new QPushButton(lang(2310), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto *box = new QVBoxLayout(RzGroupBox1);
    box->addWidget(ToolBarSysusers);
    box->addWidget(ListViewSysusers, 1);
    box->addWidget(PageControl3);
    auto *top = new QVBoxLayout(this);
    top->addWidget(RzGroupBox1, 1);
    top->addWidget(Button2, 0, Qt::AlignRight);
    resize(640, 420);

    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(ToolButtonSysusersAdd, &QAction::triggered, this, [this] { ToolButtonSysusersAddClick(); });
    connect(ToolButtonSysusersDel, &QAction::triggered, this, [this] { ToolButtonSysusersDelClick(); });
    // The signal's first argument is the new current row, null when there is none; the handler
    // then leaves everything as it was.
    connect(ListViewSysusers, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { ListViewSysusersSelectItem(item, item != nullptr); });
    // Setting a cell's text from code raises this signal too. Only a change in the name column
    // made while m_filling is down counts as an edit in place.
    connect(ListViewSysusers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (!m_filling && column == 0)
            ListViewSysusersEdited(item, item->text(0));
    });
    // textEdited comes only from the user's typing, not from setText, so filling the edits for
    // another user does not look like a change. editingFinished comes on Return or when the focus
    // leaves.
    connect(EditSysusersLogin, &QLineEdit::textEdited, this, [this] { EditSysusersLoginChange(); });
    connect(EditSysusersLogin, &QLineEdit::editingFinished, this, [this] { EditSysusersLoginExit(); });
    connect(EditSysusersPwd, &QLineEdit::textEdited, this, [this] { EditSysusersPwdChange(); });
    connect(EditSysusersPwd, &QLineEdit::editingFinished, this, [this] { EditSysusersPwdExit(); });
    connect(EditSysusersName, &QLineEdit::textEdited, this, [this] { EditSysusersNameChange(); });
}

// Defined here because unique_ptr needs the whole DbSession type to delete it, and the header only
// declares that class.
TFormUsersManage::~TFormUsersManage() = default;

bool TFormUsersManage::OpenDB()
{
    // A second call starts over with a new connection and the main window's current settings.
    CloseDB();
    if (!FormMain)
        return false;
    UsersDB = std::make_unique<DbSession>();
    UsersDB->HostName = FormMain->HostName;
    UsersDB->DBUser = FormMain->DBUser;
    UsersDB->DBPwd = FormMain->DBPwd;
    UsersDB->DBName = FormMain->DBName;
    if (!UsersDB->Open()) {
        // The failed session is dropped, so a non-null UsersDB means one that was opened; the
        // handlers test just that before writing.
        UsersDB.reset();
        MsgDlg::show(lang(2311), lang(1308), MsgDlg::Ok, MsgDlg::Error);
        return false;
    }
    LoadUsers();
    return true;
}

void TFormUsersManage::CloseDB()
{
    if (UsersDB)
        UsersDB->Close();
    UsersDB.reset();
}

// The current row can be deselected and still be current; such a row counts as no selection here.
QTreeWidgetItem *TFormUsersManage::selectedRow() const
{
    QTreeWidgetItem *item = ListViewSysusers->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

void TFormUsersManage::selectRow(int index)
{
    if (index < 0 || index >= ListViewSysusers->topLevelItemCount())
        return;
    QTreeWidgetItem *item = ListViewSysusers->topLevelItem(index);
    ListViewSysusers->setCurrentItem(item);
    item->setSelected(true);
    // setCurrentItem signals only when the current row changes. The direct call fills the edits
    // and SelSysuserUID even when the row was current already; running twice does no harm, as it
    // only sets the same values again.
    ListViewSysusersSelectItem(item, true);
}

// Rebuilds the list from the database and selects its first row. Item pointers taken before the
// call are invalid afterwards, and flags for typed but unwritten text are lowered, so a caller
// that wants such text kept must write it first.
void TFormUsersManage::LoadUsers()
{
    ToolButtonSysusersAdd->setEnabled(true);
    ToolButtonSysusersDel->setEnabled(false);
    // Stays -1 when the list comes out empty, and the handlers then write nothing.
    SelSysuserUID = -1;
    m_filling = true;
    ListViewSysusers->setUpdatesEnabled(false);
    {
        // Keeps clear() and the filling from raising selection and edit signals for half-built
        // rows.
        const QSignalBlocker block(ListViewSysusers);
        ListViewSysusers->clear();
        if (UsersDB)
            for (const SysUsers::User &u : SysUsers::list(*UsersDB)) {
                auto *item = new QTreeWidgetItem(ListViewSysusers);
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                item->setText(0, u.name);
                item->setText(1, u.login);
                item->setText(2, kPasswordMask);
                // The uid travels with the row as text and is turned back into a number when the
                // row is selected.
                item->setData(0, ItemData::DataRole, QString::number(u.uid));
                ItemData::setImage(item, FormMain ? FormMain->usrImageList : nullptr, kImageUser);
            }
    }
    ListViewSysusers->setUpdatesEnabled(true);
    m_filling = false;
    {
        const QSignalBlocker block(EditSysusersName);
        EditSysusersLogin->clear();
        EditSysusersPwd->clear();
        EditSysusersName->clear();
    }
    LoginChanged = PwdChanged = false;
    selectRow(0);
}

void TFormUsersManage::ListViewSysusersSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    bool ok = false;
    const int uid = ItemData::data(item).toInt(&ok);
    // A row without a readable uid gives -1, which disables deleting and makes the edit handlers
    // return early.
    SelSysuserUID = ok ? uid : -1;
    // Filling the edits writes nothing; the password is never shown, only a new one can be typed.
    EditSysusersLogin->setText(item->text(1));
    EditSysusersPwd->clear();
    EditSysusersName->setText(item->text(0));
    // The flags belong to the user shown before. Left up, they would let leaving an edit write to
    // the newly selected user.
    LoginChanged = false;
    PwdChanged = false;
    ToolButtonSysusersDel->setEnabled(SelSysuserUID >= 0);
}

// Runs at each key typed: checks the length, copies the name into the list row and stores it at
// once.
void TFormUsersManage::EditSysusersNameChange()
{
    QTreeWidgetItem *item = selectedRow();
    if (!item || SelSysuserUID < 0 || !UsersDB)
        return;
    if (!userTextFits(*UsersDB, QStringLiteral("uname"), EditSysusersName->text())) {
        // Accepted keys were stored as they came, so reading the stored name back undoes just the
        // edit that made it too long. The list row has not been touched yet.
        EditSysusersName->setText(storedValue(*UsersDB, QStringLiteral("uname"), SelSysuserUID));
        return;
    }
    // Without the flag this setText would come back through itemChanged as an edit in place and
    // store the name a second time.
    m_filling = true;
    item->setText(0, EditSysusersName->text());
    m_filling = false;
    SysUsers::rename(*UsersDB, SelSysuserUID, EditSysusersName->text(), nowStamp());
}

// The counterpart of EditSysusersNameChange for a name edited in the list itself: the edit follows
// the row, and the same rename stores it.
void TFormUsersManage::ListViewSysusersEdited(QTreeWidgetItem *item, const QString &caption)
{
    // SelSysuserUID names the selected row's user, so a change to another row must not be written
    // under it.
    if (!item || item != selectedRow() || SelSysuserUID < 0 || !UsersDB)
        return;
    if (!userTextFits(*UsersDB, QStringLiteral("uname"), caption)) {
        m_filling = true;
        item->setText(0, storedValue(*UsersDB, QStringLiteral("uname"), SelSysuserUID));
        m_filling = false;
        return;
    }
    {
        const QSignalBlocker block(EditSysusersName);
        EditSysusersName->setText(caption);
    }
    SysUsers::rename(*UsersDB, SelSysuserUID, caption, nowStamp());
}

// Only notes that something was typed; EditSysusersPwdExit does the writing.
void TFormUsersManage::EditSysusersPwdChange()
{
    if (selectedRow() && SelSysuserUID >= 0)
        PwdChanged = true;
}

void TFormUsersManage::EditSysusersPwdExit()
{
    if (!PwdChanged || SelSysuserUID < 0 || !UsersDB)
        return;
    // Lowered before the write, because Return followed by leaving the edit finishes the same
    // input twice; the second call then finds nothing to store.
    PwdChanged = false;
    SysUsers::setPassword(*UsersDB, SelSysuserUID, EditSysusersPwd->text(), nowStamp());
}

void TFormUsersManage::EditSysusersLoginChange()
{
    QTreeWidgetItem *item = selectedRow();
    if (!item || SelSysuserUID < 0)
        return;
    // The list shows the login as it is typed, but the database gets it only in
    // EditSysusersLoginExit, so half-typed logins are never checked or stored.
    m_filling = true;
    item->setText(1, EditSysusersLogin->text());
    m_filling = false;
    LoginChanged = true;
}

void TFormUsersManage::EditSysusersLoginExit()
{
    QTreeWidgetItem *item = selectedRow();
    if (!item || SelSysuserUID < 0 || !UsersDB)
        return;
    // The length is checked only for a changed login; passing through the edit without typing asks
    // and writes nothing.
    if (LoginChanged && !userTextFits(*UsersDB, QStringLiteral("ulogin"), EditSysusersLogin->text())) {
        // A cut login would match nothing typed at the login: the stored one stays.
        LoginChanged = false;
        const QString stored = storedValue(*UsersDB, QStringLiteral("ulogin"), SelSysuserUID);
        EditSysusersLogin->setText(stored);
        // The row has been following the typed text, so it must be put back along with the edit.
        m_filling = true;
        item->setText(1, stored);
        m_filling = false;
        return;
    }
    if (LoginChanged) {
        const QString login = EditSysusersLogin->text();
        if (SysUsers::setLogin(*UsersDB, SelSysuserUID, login, nowStamp()) == SysUsers::LoginChange::Taken)
            MsgDlg::show(lang(262), lang(263), MsgDlg::Ok);
    }
    LoginChanged = false;
}

void TFormUsersManage::ToolButtonSysusersAddClick()
{
    if (!UsersDB || !FormMain)
        return;
    // Clicking a tool button does not take the focus from the password edit, so its
    // editingFinished has not come. A typed password is stored here, before LoadUsers clears the
    // edit and the flag.
    EditSysusersPwdExit();
    const SysUsers::Added a =
        SysUsers::add(*UsersDB, lang(266), FormMain->NewUserPasswordStem, nowStamp());
    LoadUsers();
    // Counts on the reloaded list having the new user at its end. When adding gave no uid, the
    // first row stays selected from LoadUsers.
    if (a.uid >= 0)
        selectRow(ListViewSysusers->topLevelItemCount() - 1);
}

void TFormUsersManage::ToolButtonSysusersDelClick()
{
    QTreeWidgetItem *item = selectedRow();
    if (!item || !UsersDB)
        return;
    // The user with uid 0 is the administrator and cannot be deleted; a message is shown instead.
    if (SelSysuserUID == 0) {
        MsgDlg::show(lang(234), lang(235), MsgDlg::Ok);
        return;
    }
    if (SelSysuserUID < 0)
        return;
    const SysUsers::Links links = SysUsers::links(*UsersDB, SelSysuserUID);
    // The question comes only when the user has links; any answer but Yes leaves the user in
    // place.
    if (links.any()) {
        const QString question =
            SysUsers::linksQuestion(links, lang(2302), lang(2303), lang(2304), lang(2305), lang(2306), lang(2307));
        if (MsgDlg::show(question, lang(2308), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes)
            return;
    }
    // Taken before LoadUsers, which deletes the item.
    const int index = ListViewSysusers->indexOfTopLevelItem(item);
    SysUsers::remove(*UsersDB, SelSysuserUID, nowStamp());
    LoadUsers();
    const int count = ListViewSysusers->topLevelItemCount();
    // Selects the row that moved into the deleted one's place, or the new last row. With five rows
    // and index 4 deleted, four remain and qMin(4, 3) gives 3; with index 1 deleted it stays 1.
    if (count > 0)
        selectRow(qMin(index, count - 1));
}
