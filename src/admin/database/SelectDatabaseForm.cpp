/*
 * Lets the user pick a server and one of its databases, and keeps the list of known servers.
 * LoadServerList() must run before the chooser is shown: it fills the tree from the main window's
 * connection and the list file, then lists the current server. Selecting a node sets the Sel
 * fields and calls LoadDatabases(), which connects and lists on another thread while a local event
 * loop keeps the window alive. Selecting a row sets them to one database, and the caller reads
 * them after acceptance. m_listing, m_stop and m_cancel tie that inner loop to the buttons.
 */
#include "SelectDatabaseForm.h"

#include "ClientConnect.h"
#include "LoginCore.h"

#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "Passwords.h"
#include "ServerList.h"
#include "VersionText.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The usable and unusable images are more than decoration: lvDBSelectItem() reads a row's image
// back to learn whether its database may be chosen.
constexpr int kImageTop = 131, kImageServer = 132, kImageUsable = 134, kImageUnusable = 135, kImageFailed = 136;
// These are set on the ColTitle cell. The password is kept under its role and not as text, so
// ColPassword stays empty.
constexpr int kTokenRole = Qt::UserRole + 50, kPasswordRole = Qt::UserRole + 51, kPortRole = Qt::UserRole + 52;
// The order must match the header labels and the column count of 7 set in the chooser's
// constructor.
enum Column { ColTitle, ColServer, ColBase, ColLogin, ColPassword, ColId, ColVersion };

QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
TImageList *images() { return FormMain ? FormMain->ctrlImageList : nullptr; }

// Runs work on a thread of its own and waits for it in an event loop, so that the window keeps painting.
// Answers false when stop() was called first; the work then finishes on its own and its answer is dropped.
// Runs work on a thread of its own, or waits for done when work is empty, while the window's events run;
// false when stop ended the wait first.
bool runOffThread(const std::function<void()> &work, const std::function<bool()> &stop,
                  std::shared_ptr<std::atomic<bool>> done = {})
{
    // The flag is shared with the thread, because after a stop this call returns while the work
    // may go on and still set it.
    if (work) {
        done = std::make_shared<std::atomic<bool>>(false);
        // The thread is detached and nobody joins it. Work that refers to the caller's variables
        // must therefore be run without stop, or it could write to them after they are gone.
        std::thread([work, done] {
            work();
            *done = true;
        }).detach();
    }
    // With empty work the caller must hand over done, as a null pointer would be dereferenced
    // here. Work that is already over needs no loop.
    if (*done)
        return true;
    QEventLoop loop;
    QTimer poll;
    bool stopped = false;
    // done is tested before stop, so an answer that is already there wins over a stop pressed in
    // the same interval.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (*done)
            loop.quit();
        else if (stop && stop()) {
            stopped = true;
            loop.quit();
        }
    });
    // The thread only sets a flag and wakes nobody, so the loop looks every 10 milliseconds.
    poll.start(10);
    loop.exec();
    return !stopped;
}

} // namespace

// ---- add-server dialog ----

TAddServerToListForm::TAddServerToListForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AddServerToListForm"));
    setWindowTitle(lang(2337));
    auto edit = [this](const char *name, const QString &text, int hint) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(lang(hint));
        e->setPlaceholderText(lang(hint));
        return e;
    };
    Edit1 = edit("Edit1", lang(2338), 2339);
    Edit2 = edit("Edit2", QStringLiteral("127.0.0.1"), 2340);
    Edit3 = edit("Edit3", QStringLiteral("3306"), 2341);
    Edit4 = edit("Edit4", QString(), 2342);
    Edit5 = edit("Edit5", QString(), 2343);
    Edit5->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox(lang(2344), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(lang(2345));
    CheckBox1->setChecked(true);
    Button1 = new QPushButton(lang(2326), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(lang(2327), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *form = new QFormLayout;
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        form->addRow(e->toolTip(), e);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddServerToListForm::Button1Click()
{
    // A "|" or a line break would shift the fields of the list's line.
    if (!ServerList::fieldsFit(Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text())) {
        MsgDlg::show(lang(2728), lang(2337), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    if (!CheckBox1->isChecked()) {
        accept();
        return;
    }
    // The wait below handles events, so a second click on an enabled button would start a second
    // probe.
    Button1->setEnabled(false);
    DbChooser::Server s;
    s.host = Edit2->text();
    s.port = Edit3->text();
    s.login = Edit4->text();
    s.password = Edit5->text();
    int probe = -1;
    // The lambda writes to a local variable by reference. That relies on the missing stop
    // function: the poll then quits the loop only when the probe is done.
    runOffThread([&probe, s] { probe = DbChooser::probeServer(s); }, nullptr);
    Button1->setEnabled(true);
    if (probe == 2) {
        accept();
        return;
    }
    // 0 and 1 have texts of their own; any other answer that gets here, the initial -1 included,
    // falls to 2348.
    const int text = probe == 0 ? 2346 : probe == 1 ? 2347 : 2348;
    MsgDlg::show(lang(text), lang(2332), MsgDlg::Ok, MsgDlg::Error);
}

// ---- the chooser ----

TFormSelectConnectToDatabase::TFormSelectConnectToDatabase(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSelectConnectToDatabase"));
    setWindowTitle(lang(2313));
    ServerListFile = ServerList::filePath();

    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    lvDB = new QTreeWidget(this);
    lvDB->setObjectName(QStringLiteral("lvDB"));
    lvDB->setRootIsDecorated(false);
    lvDB->setColumnCount(7);
    lvDB->setHeaderLabels({lang(2316), lang(2317), lang(2318), QStringLiteral("login"), QStringLiteral("password"),
                           QStringLiteral("ID"), QStringLiteral("Version")});
    lvDB->header()->setSectionsClickable(false);
    // The hidden columns still carry data: lvDBSelectItem() reads server and login from them, and
    // Button1Click() the version.
    for (int c : {ColServer, ColLogin, ColPassword, ColId, ColVersion})
        lvDB->setColumnHidden(c, true);
    lvDB->header()->resizeSection(ColBase, 100);
    lvDB->header()->setStretchLastSection(false);
    lvDB->header()->setSectionResizeMode(ColTitle, QHeaderView::Stretch);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton1 = ToolBar1->addAction(lang(2319));
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setCheckable(true);
    ToolButton1->setToolTip(lang(2319));
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    auto tool = [this](const char *name, const char *icon, int hint) {
        QAction *a = RzToolbar1->addAction(QIcon::fromTheme(QLatin1String(icon)), lang(hint));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(lang(hint));
        return a;
    };
    RzToolButton1 = tool("RzToolButton1", "list-add", 2322);
    RzToolButton2 = tool("RzToolButton2", "list-remove", 2323);
    RzToolButton3 = tool("RzToolButton3", "document-properties", 2324);

    auto pane = [this](const char *name, int hint) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        if (hint >= 0)
            l->setToolTip(lang(hint));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    };
    RzStatusPane1 = pane("RzStatusPane1", -1);
    RzStatusPane2 = pane("RzStatusPane2", 2317);
    RzStatusPane3 = pane("RzStatusPane3", 2325);
    Button1 = new QPushButton(lang(2326), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(lang(2327), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    ButtonStopListing = new QPushButton(lang(2335), this);
    ButtonStopListing->setObjectName(QStringLiteral("ButtonStopListing"));
    ButtonStopListing->hide();
    AddServerForm = new TAddServerToListForm(this);

    auto *bars = new QHBoxLayout;
    bars->addWidget(RzToolbar1);
    bars->addStretch();
    bars->addWidget(ToolBar1);
    auto *split = new QSplitter(this);
    split->addWidget(RzTreeView1);
    split->addWidget(lvDB);
    split->setStretchFactor(1, 2);
    auto *status = new QHBoxLayout;
    status->addWidget(RzStatusPane1, 2);
    status->addWidget(RzStatusPane2, 1);
    status->addWidget(RzStatusPane3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonStopListing);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *top = new QVBoxLayout(this);
    top->addLayout(bars);
    top->addWidget(split, 1);
    top->addLayout(status);
    top->addLayout(buttons);
    resize(640, 400);

    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { RzTreeView1Change(node); });
    connect(lvDB, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { lvDBSelectItem(item, item != nullptr); });
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonStopListing, &QPushButton::clicked, this, [this] { StopListingClick(); });
    connect(RzToolButton1, &QAction::triggered, this, [this] { RzToolButton1Click(); });
    connect(RzToolButton2, &QAction::triggered, this, [this] { RzToolButton2Click(); });
    connect(RzToolButton3, &QAction::triggered, this, [this] { RzToolButton3Click(); });
}

TFormSelectConnectToDatabase::~TFormSelectConnectToDatabase() = default;

namespace {
// The port of the main connection, which the current server's node uses.
unsigned currentPort()
{
    // Three sources in order: the port of the live connection, the client's default, then 3306.
    // Zero counts as unknown and is never returned.
    DbSession *db = FormMain ? FormMain->LiveSession() : nullptr;
    const unsigned used = db ? ClientConnect::portOf(db->DBConnection) : 0;
    if (used)
        return used;
    return ClientConnect::defaultPort() ? ClientConnect::defaultPort() : 3306;
}
} // namespace

// Mode 0 compares the databases with the current one, and mode 1 serves import or export as
// ImportExportMode says. The main window uses 2 to change the database and 3 to delete one.
void TFormSelectConnectToDatabase::LoadServerList(int mode)
{
    Mode = mode;
    ToolButton1->setVisible(Mode == 0);
    if (FormMain) {
        SelHost = FormMain->HostName;
        SelDatabase = FormMain->DBName;
        SelUser = FormMain->DBUser;
        SelPassword = FormMain->DBPwd;
        DbSession *db = FormMain->LiveSession();
        m_current = db ? DbChooser::identityOf(*db) : DbChooser::ServerIdentity{};
    }
    SelPort = currentPort();
    // The position in m_nodes, the index in the tree's data and the line of the list go together:
    // entry 0 is the current server, and the third line of the list is entry 3 with number "3".
    m_nodes.clear();
    // Clearing the tree and setting the current node would otherwise start a listing through the
    // change signal; the direct call at the end starts the one wanted.
    const QSignalBlocker block(RzTreeView1);
    RzTreeView1->clear();
    // This node gets no index, so RzTreeView1Change() takes it for no server and shows an empty
    // list.
    auto *top = new QTreeWidgetItem(RzTreeView1, {lang(2314)});
    ItemData::setImage(top, images(), kImageTop);
    DbChooser::Server current;
    current.host = SelHost;
    current.login = SelUser;
    current.password = SelPassword;
    m_nodes.append({QStringLiteral("0"), current});
    auto *cur = new QTreeWidgetItem(top, {lang(2315)});
    cur->setData(0, ItemData::DataRole, 0);
    ItemData::setImage(cur, images(), kImageServer);
    // The member and the namespace share a name: before "::" the compiler looks for the namespace,
    // while the name standing alone is the member.
    ServerList = ServerList::load(ServerListFile);
    for (int i = 0; i < ServerList.size(); ++i) {
        const DbChooser::Server s = DbChooser::parseLine(ServerList[i]);
        m_nodes.append({QString::number(i + 1), s});
        auto *node = new QTreeWidgetItem(top, {s.name});
        node->setData(0, ItemData::DataRole, int(m_nodes.size() - 1));
        ItemData::setImage(node, images(), kImageServer);
    }
    RzTreeView1->expandAll();
    RzTreeView1->setCurrentItem(cur);
    RzTreeView1Change(cur);
}

void TFormSelectConnectToDatabase::RzTreeView1Change(QTreeWidgetItem *node)
{
    // The listing runs an event loop, so a change of node can arrive in the middle of one;
    // starting another inside it would nest two listings over the same flags.
    if (m_listing)
        return;
    RzToolButton3->setEnabled(false);
    RzToolButton2->setEnabled(false);
    Button1->setEnabled(false);
    RzStatusPane1->clear();
    RzStatusPane2->clear();
    RzStatusPane3->clear();
    bool ok = false;
    const int index = node ? node->data(0, ItemData::DataRole).toInt(&ok) : -1;
    if (!node || !ok || index < 0 || index >= m_nodes.size()) {
        lvDB->clear();
        if (Mode == 0)
            ToolButton1->setEnabled(false);
        return;
    }
    const Node &n = m_nodes[index];
    ServerNo = n.number;
    SelHost = n.server.host;
    SelUser = n.server.login;
    // The current server is reached as the main connection reaches it (its port from my2.cnf, else 3306).
    SelPort = n.number == QLatin1String("0") ? currentPort() : n.server.portNumber();
    // The current server's password comes from the main window as it is; those of the list are
    // stored in protected form and have to be revealed.
    if (n.number == QLatin1String("0")) {
        SelPassword = n.server.password;
    } else if (const std::optional<QString> pwd = ServerList::reveal(n.server.password)) {
        SelPassword = *pwd;
    } else {
        // Not kept: asked for each use, never written anywhere.
        QString typed;
        MsgDlg::passwordBox(lang(2313), lang(2350).replace(QStringLiteral("%1"), n.server.name), typed);
        SelPassword = typed;
    }
    if (Mode == 0) {
        const bool local = SelHost == QLatin1String("127.0.0.1") || SelHost == QLatin1String("localhost");
        ToolButton1->setChecked(!local);
        ToolButton1->setToolTip(lang(ToolButton1->isChecked() ? 2320 : 2321));
    }
    RzStatusPane2->setText(SelHost.isEmpty() ? QStringLiteral("Embedded") : SelHost);
    // Returns when the listing is over, stopped or failed; in the last two cases the list is empty
    // and Button1 stays off.
    LoadDatabases();
    if (lvDB->topLevelItemCount() > 0) {
        if (Mode == 0) {
            auto local = [](const QString &h) { return h == QLatin1String("127.0.0.1") || h == QLatin1String("localhost"); };
            ToolButton1->setEnabled(local(SelHost) && FormMain && local(FormMain->HostName));
        }
        // The direct call fills the Sel fields even if the row was already current and no signal
        // came.
        lvDB->setCurrentItem(lvDB->topLevelItem(0));
        lvDBSelectItem(lvDB->topLevelItem(0), true);
    } else if (Mode == 0) {
        ToolButton1->setEnabled(false);
    }
    // Node "0" stands for the main window's own connection and has no line in the file to change
    // or remove.
    if (ServerNo != QLatin1String("0")) {
        RzToolButton3->setEnabled(true);
        RzToolButton2->setEnabled(true);
    }
}

bool TFormSelectConnectToDatabase::waitFor(const DbChooser::ServerLink::Done &done)
{
    return runOffThread({}, [this, done] {
        if (*done)
            return false;
        // The link's work is given only m_cancel, so a stop is passed on to it through that flag;
        // m_stop itself stays with the window's thread.
        if (m_stop && m_cancel)
            *m_cancel = true;
        return m_stop;
    }, done);
}

bool TFormSelectConnectToDatabase::ConnectServer()
{
    CloseServer();
    ServerDB = std::make_unique<DbChooser::ServerLink>();
    DbChooser::Server server;
    server.host = SelHost;
    server.login = SelUser;
    server.password = SelPassword;
    server.port = QString::number(SelPort);
    // Shared, because the link's thread may still write its answer after a stop has ended the
    // wait.
    auto connected = std::make_shared<bool>(false);
    return waitFor(ServerDB->connect(server, connected)) && *connected;
}

void TFormSelectConnectToDatabase::CloseServer()
{
    // The link's thread closes the connection once what it runs is over; nothing waits for it.
    if (ServerDB)
        ServerDB->close();
    ServerDB.reset();
}

void TFormSelectConnectToDatabase::LoadDatabases()
{
    lvDB->clear();
    const DbChooser::ServerIdentity current = m_current;
    const QString currentDb = FormMain ? FormMain->DBName : QString();

    // Connecting and listing run on the server link's thread; the stop button ends the wait.
    auto result = std::make_shared<DbChooser::Listing>();
    // Each listing gets a flag of its own: one stopped earlier may still be running and must go on
    // seeing its flag set.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_listing = true;
    m_stop = false;
    RzStatusPane1->setText(lang(2336));
    for (QWidget *w : std::initializer_list<QWidget *>{RzTreeView1, lvDB, Button1, Button2})
        w->setEnabled(false);
    RzToolbar1->setEnabled(false);
    ButtonStopListing->show();
    const bool connected = ConnectServer();
    // A connection that fails without a stop counts as finished, so the result goes on to the
    // status checks below and is not taken for a cancelled one.
    bool finished = !m_stop;
    if (connected)
        finished = waitFor(ServerDB->list(current, currentDb, result, m_cancel)) && result->status != DbChooser::Listing::Cancelled;
    CloseServer();
    ButtonStopListing->hide();
    // Button1 is left out here: it comes back through lvDBSelectItem() once there is a row to
    // choose.
    for (QWidget *w : std::initializer_list<QWidget *>{RzTreeView1, lvDB, Button2})
        w->setEnabled(true);
    RzToolbar1->setEnabled(true);
    m_listing = false;
    RzStatusPane1->clear();
    if (!finished) {
        LastListing = DbChooser::Listing{};
        LastListing.status = DbChooser::Listing::Cancelled;
        return;
    }
    LastListing = *result;
    QTreeWidgetItem *node = RzTreeView1->currentItem();
    auto failed = [&](int status, int text, int caption) {
        if (node)
            ItemData::setImage(node, images(), kImageFailed);
        RzStatusPane1->setText(lang(status));
        if (text >= 0)
            MsgDlg::show(lang(text), lang(caption), MsgDlg::Ok, MsgDlg::Error);
        MsgDlg::beep();
    };
    if (LastListing.status == DbChooser::Listing::Unreachable) {
        failed(2328, -1, -1);
        return;
    }
    if (LastListing.status == DbChooser::Listing::BadConnection) {
        failed(2329, 2331, 2332);
        return;
    }
    const QString dbVersion = FormMain ? FormMain->DBVersion : QString();
    // Mode 0 compares tokens below, so one still in the making is settled first.
    if (FormMain && FormMain->Session)
        LoginCore::settleAdminToken(*FormMain->Session, FormMain->DBAdminToken, true);
    for (const DbChooser::Database &d : LastListing.databases) {
        auto *item = new QTreeWidgetItem(lvDB);
        item->setText(ColTitle, d.caption());
        item->setText(ColServer, SelHost);
        item->setText(ColBase, d.name);
        item->setText(ColLogin, SelUser);
        item->setData(ColTitle, kPasswordRole, SelPassword);
        item->setData(ColTitle, kPortRole, SelPort);
        item->setText(ColId, d.uid);
        item->setText(ColVersion, d.version);
        item->setData(ColTitle, kTokenRole, d.token);
        bool usable = true;
        // Mode 0 wants the same id, version and token. In mode 1 the version decides: import takes
        // versions up to the current one, export from it upwards, so equal ones pass both ways. In
        // other modes each row counts as usable.
        if (Mode == 0 && FormMain)
            usable = d.uid == FormMain->DBUID && d.version == dbVersion && d.token == FormMain->DBAdminToken;
        else if (Mode == 1)
            usable = ImportExportMode == 0 ? compareVersions(d.version, dbVersion) <= 0
                                           : compareVersions(d.version, dbVersion) >= 0;
        ItemData::setImage(item, images(), usable ? kImageUsable : kImageUnusable);
        if (!usable)
            for (int c = 0; c < lvDB->columnCount(); ++c)
                item->setForeground(c, QColor(128, 128, 128));
    }
    // A server that answered but has no databases to show is marked as failed too, with texts of
    // its own.
    if (lvDB->topLevelItemCount() == 0)
        failed(2330, 2333, 2334);
}

void TFormSelectConnectToDatabase::StopListingClick() { m_stop = true; }

void TFormSelectConnectToDatabase::lvDBSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    // The row holds the values it was listed with, so the choice does not depend on what the
    // node's selection left in these fields.
    SelHost = item->text(ColServer);
    SelDatabase = item->text(ColBase);
    SelUser = item->text(ColLogin);
    SelPassword = item->data(ColTitle, kPasswordRole).toString();
    SelPort = item->data(ColTitle, kPortRole).toUInt();
    // Grey rows block the button in mode 0 alone; in mode 1 they can be selected and are refused
    // with a message in Button1Click().
    Button1->setEnabled(Mode != 0 || ItemData::imageIndex(item) == kImageUsable);
    RzStatusPane3->setText(SelDatabase);
    RzStatusPane1->setText(item->text(ColTitle));
}

void TFormSelectConnectToDatabase::ToolButton1Click()
{
    ToolButton1->setToolTip(lang(ToolButton1->isChecked() ? 2320 : 2321));
}

void TFormSelectConnectToDatabase::Button1Click()
{
    QTreeWidgetItem *item = lvDB->currentItem();
    if (!item || !Button1->isEnabled())
        return;
    // Modes other than 1 are accepted as they stand; a warning, such as the one before deleting,
    // is the caller's.
    if (Mode != 1) {
        accept();
        return;
    }
    const QString dbVersion = FormMain ? FormMain->DBVersion : QString();
    const int c = compareVersions(item->text(ColVersion), dbVersion);
    // The refusal mirrors the rule that greys the rows in LoadDatabases(); the two must be changed
    // together.
    if ((ImportExportMode == 0 && c > 0) || (ImportExportMode == 1 && c < 0)) {
        MsgDlg::show(lang(ImportExportMode == 0 ? 2351 : 2352), lang(2353), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    QString login, password;
    if (!MsgDlg::inputBox(lang(2354), lang(2355), login) || login.isEmpty())
        return;
    if (!MsgDlg::passwordBox(lang(2354), lang(2356), password) || password.isEmpty())
        return;
    // The digest of what was typed is compared with the token that came with the listing, so the
    // user must know the administrator's login and password of the chosen database, not of the
    // current one.
    if (Passwords::adminTokenDigest(login, password) != item->data(ColTitle, kTokenRole).toString()) {
        MsgDlg::show(lang(2357), lang(2354), MsgDlg::Ok, MsgDlg::Error);
        return;
    }
    if (MsgDlg::show(lang(ImportExportMode == 0 ? 2358 : 2359), lang(2308), MsgDlg::Yes | MsgDlg::No,
                     MsgDlg::Warning) == MsgDlg::Yes)
        accept();
}

void TFormSelectConnectToDatabase::saveList(const QStringList &lines)
{
    // Works on a copy, as protectPlainFields() changes the list in place. Adding, changing and
    // removing all save through here, so each of them passes the whole list through that step.
    QStringList out = lines;
    ServerList::protectPlainFields(out);
    ServerList::save(ServerListFile, out);
}

void TFormSelectConnectToDatabase::RzToolButton1Click()
{
    if (MsgDlg::execDialog(AddServerForm) != QDialog::Accepted)
        return;
    // The file is read again, so lines changed since the window was filled are not overwritten;
    // without a file the lines in memory serve.
    QStringList lines = QFile::exists(ServerListFile) ? ServerList::load(ServerListFile) : ServerList;
    DbChooser::Server s;
    s.name = AddServerForm->Edit1->text();
    s.host = AddServerForm->Edit2->text();
    s.port = AddServerForm->Edit3->text();
    s.login = AddServerForm->Edit4->text();
    ServerList::Kept kept = ServerList::Kept::Nothing;
    s.password = ServerList::protect(AddServerForm->Edit5->text(), s.name, &kept);
    // The server is added even when its password could not be kept; the password is then asked for
    // at each use.
    if (kept == ServerList::Kept::NotKept)
        MsgDlg::show(lang(2349), lang(2337), MsgDlg::Ok, MsgDlg::Information);
    lines.append(DbChooser::lineText(s));
    saveList(lines);
    LoadServerList(Mode);
}

void TFormSelectConnectToDatabase::RzToolButton3Click()
{
    bool ok = false;
    const int number = ServerNo.toInt(&ok);
    if (!ok || number < 1)
        return;
    const QTreeWidgetItem *node = RzTreeView1->currentItem();
    const int index = node ? node->data(0, ItemData::DataRole).toInt() : -1;
    if (index < 1 || index >= m_nodes.size())
        return;
    const DbChooser::Server old = m_nodes[index].server;
    AddServerForm->Edit1->setText(old.name);
    AddServerForm->Edit2->setText(old.host);
    AddServerForm->Edit3->setText(old.port);
    AddServerForm->Edit4->setText(old.login);
    AddServerForm->Edit5->setText(ServerList::reveal(old.password).value_or(QString()));
    if (MsgDlg::execDialog(AddServerForm) != QDialog::Accepted)
        return;
    QStringList lines = QFile::exists(ServerListFile) ? ServerList::load(ServerListFile) : ServerList;
    if (number > lines.size())
        return;
    DbChooser::Server s;
    s.name = AddServerForm->Edit1->text();
    s.host = AddServerForm->Edit2->text();
    s.port = AddServerForm->Edit3->text();
    s.login = AddServerForm->Edit4->text();
    ServerList::Kept kept = ServerList::Kept::Nothing;
    s.password = ServerList::protect(AddServerForm->Edit5->text(), s.name, &kept);
    if (kept == ServerList::Kept::NotKept)
        MsgDlg::show(lang(2349), lang(2337), MsgDlg::Ok, MsgDlg::Information);
    // The password given up is that of the line the file holds now, so it is read before the line
    // is replaced. Numbers count from one: number 3 is lines[2].
    ServerList::forget(DbChooser::parseLine(lines[number - 1]).password);
    lines[number - 1] = DbChooser::lineText(s);
    saveList(lines);
    LoadServerList(Mode);
}

void TFormSelectConnectToDatabase::RzToolButton2Click()
{
    bool ok = false;
    const int number = ServerNo.toInt(&ok);
    // Unlike a change, a removal needs the file: there is no falling back to the lines in memory.
    if (!ok || number < 1 || !QFile::exists(ServerListFile))
        return;
    QStringList lines = ServerList::load(ServerListFile);
    if (number > lines.size())
        return;
    // Comes before removeAt(), after which the same index holds the next server and its password
    // would be forgotten instead.
    ServerList::forget(DbChooser::parseLine(lines[number - 1]).password);
    lines.removeAt(number - 1);
    saveList(lines);
    // The lines behind the removed one have moved up, so the numbers in the tree have to be made
    // anew.
    LoadServerList(Mode);
}
