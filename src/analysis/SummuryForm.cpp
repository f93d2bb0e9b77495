/*
 * Runs an analysis of tasks for a day, lists the resulting rows and renders that list as a picture
 * for printing, saving or the desktop wallpaper. OpenAnalysis must come first: it connects Query,
 * builds Rows, attaches the model to them and loads the filter sets. One filter set file, or a
 * click in the calendar, then chooses the lines that listFill hands to Rows. All three outputs go
 * through RenderPicture, which measures the current columns and rows and acts on the request flags
 * set by the button handlers. CloseAnalysis closes the query and blocks the calendar until the
 * next opening.
 */
#include "SummuryForm.h"

#include "BuildHelpers.h"
#include "DateText.h"
#include "FilterSetFile.h"
#include "ImageList.h"
#include "Mainunit.h"
#include "MonthCalendar.h"
#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "ProgramDir.h"
#include "ResourceCalendarForm.h"
#include "SummuryList.h"

#include <QActionGroup>
#include <QCursor>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Language lines of the window.
enum : int {
    // Entries without a number count on from the one before: kHintWallpaper is 2661, just below
    // kCalendarBox, and kColComment is 2676, just below kAnalysisFailed. An entry inserted into
    // such a run shifts the rest of the run onto the wrong language lines.
    kCaption = 2650, kDayCaption = 2651, kTodayOpen = 2652, kGroupTip = 2653, kCommentHeading = 2654,
    kHintClose = 2655, kHintSettings, kHintPageSetup, kHintPrintSetup, kHintPrint, kHintSave, kHintWallpaper,
    kCalendarBox = 2662, kListBox = 2663, kShowComment = 2664, kOnePage = 2665, kAsIs = 2666, kSaveFilter = 2667,
    kColName = 2668, kColPriority, kColStatus, kColBegin, kColEnd, kColIndicator, kColCost, kColWork, kColComment,
    kAnalysisFailed = 2677, kNoWallpaperService = 2678, kWallpaperRefused = 2679, kPictureNotWritten = 2680,
    kNoPageArea = 2681,
};

// The list's columns: width, and the language line of the caption (0: an inner column, never shown).
struct TColumn {
    int width;
    int line;
    const char *inner;
};
// The position in this table is the logical column number, and other code uses such numbers
// directly: the constructor moves 0, 2, 10 and 11, and ListViewTasksResize subtracts 4, 5, 6, 7,
// 10, 12 and 14. The last entry has a language line but width 0, so the list hides it while its
// translated caption still reaches the picture through PictureInput.
const TColumn kColumnTable[AnalysisView::kColumns] = {
    {300, kColName, ""}, {0, 0, "Expanded"}, {0, 0, "Folder"}, {0, 0, "T"}, {16, kColPriority, ""},
    {16, kColStatus, ""}, {47, kColBegin, ""}, {47, kColEnd, ""}, {0, 0, "Begin (fact)"}, {0, 0, "End (fact)"},
    {103, kColIndicator, ""}, {0, 0, "Action"}, {70, kColCost, ""}, {0, 0, "Cost (fact)"}, {70, kColWork, ""},
    {0, 0, "Work (fact)"}, {0, 0, "Comment"}, {0, 0, "TFID"}, {0, 0, "TSKTFPATH"}, {0, 0, "TSKSTATUSID"},
    {0, 0, "TSKPERFORMERS"}, {0, 0, "TSKPREVTASK"}, {0, 0, "Attributes"}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, ""},
    {0, 0, "iActiveObject"}, {0, kColComment, ""},
};

QString dateText(const QDate &d) { return DateToDisplayText(TDateTime::fromDate(d)); }

// The language lines mark the place of the path with %s, which QString::arg does not understand,
// so the marker is replaced as plain text.
QString withPath(const QString &text, const QString &path) { return QString(text).replace(QLatin1String("%s"), path); }

} // namespace

// buildControls has to run before the rest, because the calendar, the list header and the group
// box used below are made there. FormCreate comes last, so with a main form its size and position
// replace the default 758 x 467.
TFormSummury::TFormSummury(TFormMain *owner) : QDialog(owner), m_main(owner)
{
    setObjectName(QStringLiteral("FormSummury"));
    // No border icons: the window closes through its close button and a double click on a task.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(kCaption));
    setFont(AnalysisPicture::font(AnalysisPicture::TFace::SansSerif, 8));
    resize(758, 467);
    buildControls();
    Query.Steps = this;

    // Creation: no analysis yet, the calendar on today, the display order of the columns, the calendar's width.
    AnalysisDate = QDate();
    FileMode = true;
    Tip.reset();
    MonthCalendar1->setDate(Today());
    QHeaderView *h = ListViewTasks->header();
    // moveSection takes display positions, while the code thinks in logical columns, so
    // visualIndex translates after each earlier move. The first two calls give the order 1, 3, 0,
    // 2; the last two bring 10 and 11 in front of 8 and 9. The logical numbers used elsewhere do
    // not change.
    h->moveSection(h->visualIndex(0), 3);
    h->moveSection(h->visualIndex(2), 3);
    h->moveSection(h->visualIndex(10), 8);
    h->moveSection(h->visualIndex(11), 9);
    const QMargins m = RzGroupBox1->layout()->contentsMargins();
    // The narrowest pane that still shows the whole calendar. With a size hint of 160 and the 5
    // pixel margins this is 160 + 5 + 5 + 2 = 172. RzSplitter1Change collapses the pane below this
    // width.
    CalendarMinWidth = MonthCalendar1->minimumSizeHint().width() + m.left() + m.right() + 2;
    RzSplitter1->setSizes({CalendarMinWidth, qMax(1, width() - CalendarMinWidth)});
    if (m_main && m_main->pmMenuAnalyzeShow)
        m_main->pmMenuAnalyzeShow->setEnabled(true);
    FormCreate();
}

// Members such as Rows are destroyed before QObject deletes the child widgets. Taking the model
// off the view first keeps the view from reaching through it to rows that are already gone.
TFormSummury::~TFormSummury()
{
    if (ListViewTasks)
        ListViewTasks->setModel(nullptr);
}

QString TFormSummury::lang(int n) const { return m_main ? m_main->Lang(n) : QString(); }

// Clock, when set, replaces the system date, so that everything here that depends on the current
// day follows one source.
QDate TFormSummury::Today() const { return Clock ? Clock() : QDate::currentDate(); }

QString TFormSummury::WallpaperFile() { return ProgramDir::file(QStringLiteral("desktop.bmp")); }

void TFormSummury::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    ToolBar1 = Build::toolBar(this, "ToolBar1");
    ToolBar1->setFixedHeight(25);
    layout->addWidget(ToolBar1);
    ToolButton1 = Build::barButton(ToolBar1, this, "ToolButton1", lang(kHintClose), "process-stop",
                                   &TFormSummury::ToolButton1Click);
    ToolBar1->addSeparator();
    ToolButton10 = Build::barButton(ToolBar1, this, "ToolButton10", lang(kHintSettings), "document-properties",
                                    &TFormSummury::ToolButton10Click);
    ToolButton4 = Build::barButton(ToolBar1, this, "ToolButton4", lang(kHintPageSetup), "document-page-setup",
                                   &TFormSummury::ToolButton4Click);
    ToolButton5 = Build::barButton(ToolBar1, this, "ToolButton5", lang(kHintPrintSetup), "printer",
                                   &TFormSummury::ToolButton5Click);
    ToolBar1->addSeparator();
    ToolButton2 = Build::barButton(ToolBar1, this, "ToolButton2", lang(kHintPrint), "document-print",
                                   &TFormSummury::ToolButton2Click);
    ToolBar1->addSeparator();
    ToolButton8 = Build::barButton(ToolBar1, this, "ToolButton8", lang(kHintSave), "document-save-as",
                                   &TFormSummury::ToolButton8Click);
    ToolBar1->addSeparator();
    ToolButton11 = Build::barButton(ToolBar1, this, "ToolButton11", lang(kHintWallpaper),
                                    "preferences-desktop-wallpaper", &TFormSummury::ToolButton11Click);

    RzSplitter1 = new QSplitter(Qt::Horizontal, this);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setHandleWidth(7);
    RzSplitter1->setChildrenCollapsible(true);
    layout->addWidget(RzSplitter1, 1);

    RzGroupBox1 = new QGroupBox(lang(kCalendarBox), RzSplitter1);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto *calendarBox = new QVBoxLayout(RzGroupBox1);
    calendarBox->setContentsMargins(5, 5, 5, 5);
    MonthCalendar1 = new TMonthCalendar(RzGroupBox1, 1, 2);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setFont(AnalysisPicture::font(AnalysisPicture::TFace::SmallFonts, 7));
    MonthCalendar1->setTodayMarked(true);
    calendarBox->addWidget(MonthCalendar1);
    calendarBox->addStretch(1);
    connect(MonthCalendar1, &TMonthCalendar::clicked, this, &TFormSummury::MonthCalendar1Click);

    RzGroupBox2 = new QGroupBox(lang(kListBox), RzSplitter1);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto *listBox = new QVBoxLayout(RzGroupBox2);
    listBox->setContentsMargins(5, 5, 5, 5);
    ListViewTasks = new TSummuryListView(RzGroupBox2);
    ListViewTasks->setObjectName(QStringLiteral("ListViewTasks"));
    ListViewTasks->setFont(AnalysisPicture::font(AnalysisPicture::TFace::SansSerif, 8));
    listBox->addWidget(ListViewTasks);
    RzSplitter1->addWidget(RzGroupBox1);
    RzSplitter1->addWidget(RzGroupBox2);
    RzSplitter1->setStretchFactor(1, 1);
    connect(RzSplitter1, &QSplitter::splitterMoved, this, [this] { RzSplitter1Change(); });

    m_model = new TSummuryModel(this);
    QStringList captions;
    for (const TColumn &c : kColumnTable)
        captions << (c.line ? lang(c.line) : QString::fromLatin1(c.inner));
    m_model->setCaptions(captions);
    m_model->setImages(m_main ? m_main->usrImageList : nullptr);
    auto *delegate = new TSummuryDelegate(m_model, ListViewTasks);
    delegate->BarBrush = [this](QPainter &p, int y) {
        if (m_main)
            m_main->SetHatchBrush(p, y);
    };
    ListViewTasks->setItemDelegate(delegate);
    ListViewTasks->setModel(m_model);
    QHeaderView *h = ListViewTasks->header();
    // The 16 pixel columns need this: the header would otherwise apply the minimum section width
    // of the style and could make them wider.
    h->setMinimumSectionSize(0);
    for (int c = 0; c < AnalysisView::kColumns; ++c) {
        const int w = kColumnTable[c].width;
        if (w == 0) {
            ListViewTasks->setColumnHidden(c, true);
            continue;
        }
        ListViewTasks->setColumnWidth(c, w);
        // Only the name column can be dragged, and ListViewTasksResize gives it whatever the fixed
        // columns leave over.
        h->setSectionResizeMode(c, c == 0 ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    ListViewTasks->Resized = [this] { ListViewTasksResize(); };
    ListViewTasks->DoubleClicked = [this] { ListViewTasksDblClick(); };
    ListViewTasks->MouseMoved = [this](int x, int y) { ListViewTasksMouseMove(x, y); };
    ListViewTasks->InfoTip = [this](int row) { return ListViewTasksInfoTip(row); };
    ListViewTasks->ShowTip = [this](const QString &tip, const QPoint &at) {
        if (!m_main)
            return;
        if (tip.isEmpty())
            m_main->HideListHint();
        else
            m_main->ShowListHint(tip, at, 400, 10000);
    };

    pmReportSettings = new QMenu(this);
    pmReportSettings->setObjectName(QStringLiteral("pmReportSettings"));
    N1 = Build::checkAction(this, "N1");
    N1->setText(lang(kShowComment));
    pmReportSettings->addAction(N1);
    pmReportSettings->addSeparator();
    // The group makes N3 and N4 exclude each other; N1 stays outside it and toggles on its own.
    auto *group = new QActionGroup(this);
    N3 = Build::checkAction(this, "N3");
    N3->setText(lang(kOnePage));
    N4 = Build::checkAction(this, "N4");
    N4->setText(lang(kAsIs));
    for (QAction *a : {N3, N4}) {
        group->addAction(a);
        pmReportSettings->addAction(a);
    }
    connect(N1, &QAction::triggered, this, &TFormSummury::N1Click);
    connect(N3, &QAction::triggered, this, &TFormSummury::N3Click);
    connect(N4, &QAction::triggered, this, &TFormSummury::N4Click);

    m_saveFilter = lang(kSaveFilter);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2500);
    connect(Timer1, &QTimer::timeout, this, &TFormSummury::Timer1Timer);
}

// ---- opening and closing ----

void TFormSummury::OpenAnalysis(const QString &filterSetFile)
{
    // An analysis that is still open is closed first, so its query and filter sets do not mix with
    // the new ones.
    if (m_open)
        CloseAnalysis();
    Query.SetStatusIDs();
    SavePictureRequested = WallpaperRequested = false;
    PrintMode = 1;
    FilterSetFile = filterSetFile;
    FileMode = true;
    // setChecked does not emit triggered, so N1Click and N4Click do not run here. PrintMode and
    // ShowAnalyticComment are therefore set by hand to match the ticks.
    ShowAnalyticComment = 1;
    N1->setChecked(true);
    N4->setChecked(true);

    if (m_main) {
        Query.Connect(m_main->HostName, m_main->DBUser, m_main->DBPwd, m_main->DBName);
        Query.CurrentTFPath = m_main->CurrentTFPath;
        Query.CurrentGRID = m_main->CurrentGRID;
        Query.CurrentUID = m_main->CurrentUID;
    }
    // A failed connection does not stop the opening. It is traced here, and AnalysisFailed later
    // reports it to RenderPicture.
    if (!Query.Connected() && m_main)
        m_main->WriteTrace(QStringLiteral("Analysis: no connection to the database ") + m_main->DBName);
    Query.Today = Today();

    TAnalysisEnv env;
    env.lang = [this](int n) { return lang(n); };
    env.dateText = dateText;
    env.calendarOf = [this](const QString &tfid) -> const TWorkCalendar * {
        if (!m_main)
            return nullptr;
        // The calendar has to be made current before CalendarHolder is read. The pointer refers to
        // the main form's holder and is not a copy, so it should be used before a calendar for
        // another tfid is requested.
        m_main->MakeTFWorkCalendarCurrent(tfid);
        return &m_main->CalendarHolder();
    };
    // The list's update block: the model is reset once, when the fill ends.
    env.lockUpdates = [this](bool on) {
        // While the block is on, the model points at no rows, so the view cannot read the
        // container as it changes. The lambda looks at the Rows member when it is called; on the
        // first opening that member is still null until the constructor below returns, hence the
        // check.
        if (on)
            m_model->setRows(nullptr);
        else
            m_model->setRows(Rows ? &Rows->Rows : nullptr);
    };
    env.trace = [this](const QString &t) {
        if (m_main)
            m_main->WriteTrace(t);
    };
    Rows = std::make_unique<TAnalysisRows>(Query, env);
    m_model->setRows(&Rows->Rows);
    m_open = true;

    auto title = [this](int k) { return lang(2600 + k); };
    auto trace = env.trace;
    for (QStringList &set : FilterSets)
        set.clear();
    // With a file name there is no choice of day: the calendar pane is hidden, the lines go into
    // slot 0 only, and FileMode stays true so that MonthCalendar1Click does nothing.
    if (!filterSetFile.isEmpty()) {
        RzGroupBox1->hide();
        FilterSets[0] = FilterSetFile::load(filterSetFile, FilterSetFile::TSet::File, title, trace).lines;
        MonthCalendar1->setDate(Today());
        FillAnalysisList();
        return;
    }
    if (RzGroupBox1->isHidden())
        RzGroupBox1->show();
    // RzSplitter1Change may have hidden the calendar when the pane was last dragged shut; showing
    // it here and restoring the width undoes that.
    MonthCalendar1->show();
    RzSplitter1->setSizes({CalendarMinWidth, qMax(1, RzSplitter1->width() - CalendarMinWidth)});
    static const FilterSetFile::TSet sets[3] = {FilterSetFile::TSet::CalendarBefore, FilterSetFile::TSet::CalendarToday,
                                                FilterSetFile::TSet::CalendarAfter};
    // The slot numbers matter: 0 holds the lines for days before today, 1 for today and 2 for days
    // after. MonthCalendar1Click indexes the array with the result of dayKind.
    for (int n = 0; n < 3; ++n)
        FilterSets[size_t(n)] = FilterSetFile::load(FilterSetFile::calendarSetPath(n), sets[n], title, trace).lines;
    MonthCalendar1->setDate(Today());
    // Cleared only after all three sets are loaded. Until then MonthCalendar1Click returns at
    // once, so the explicit call below makes the first fill.
    FileMode = false;
    MonthCalendar1Click();
}

void TFormSummury::CloseAnalysis()
{
    // Blocks the calendar before the sets and the query go. Rows is not released, so the list
    // keeps its last contents until the next opening.
    FileMode = true;
    for (QStringList &set : FilterSets)
        set.clear();
    Query.Close();
    m_open = false;
}

void TFormSummury::RunCreationPass()
{
    // The unattended wallpaper run, made only when the main form's TimerDesktopUpdateEnabled is 1.
    if (!m_main || m_main->TimerDesktopUpdateEnabled != 1)
        return;
    struct CloseAtEnd {
        TFormSummury *f;
        ~CloseAtEnd() { f->CloseAnalysis(); }
    };
    OpenAnalysis(FilterSetFile::desktopSetPath());
    // The destructor closes the analysis after ToolButton11Click has returned. Closing earlier
    // would spoil the run, since RenderPicture asks AnalysisFailed, which needs the query still
    // connected.
    CloseAtEnd close{this};
    ToolButton11Click();
}

void TFormSummury::listFill(const QStringList &lines)
{
    // The callers set AnalysisDate beforehand. Today is read again for each fill, because the
    // window may stay open past midnight. Before the first OpenAnalysis there are no Rows, and
    // only the two dates are stored.
    Query.AnalysisDate = AnalysisDate;
    Query.Today = Today();
    if (Rows)
        Rows->Fill(lines);
}

void TFormSummury::FillAnalysisList()
{
    AnalysisDate = MonthCalendar1->date();
    setWindowTitle(FilterSetFile::caption(FilterSetFile, dateText(AnalysisDate)));
    listFill(FilterSets[0]);
}

// One failed group is enough to count the whole analysis as failed, even if the other groups were
// read. RenderPicture uses this to leave the present wallpaper alone rather than replace it with
// an incomplete list.
bool TFormSummury::AnalysisFailed() const
{
    if (!Query.Connected())
        return true;
    if (Rows)
        for (const TAnalysisGroupRun &g : Rows->Groups)
            if (g.failed)
                return true;
    return false;
}

void TFormSummury::LoadUserFolderPathFilter(int objgr) { Query.LoadUserFolderPathFilter(objgr); }

QString TFormSummury::MakeTskIDInList(int objgr, const QString &table, const QString &condition)
{
    return TAnalysisQuery::MakeTskIDInList(objgr, table, condition);
}

QString TFormSummury::BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy)
{
    return Query.BuildAnalysisSQL(objgr, expression, orderBy);
}

void TFormSummury::AddGroupHeader(const QString &title, int icon)
{
    if (Rows)
        Rows->AddGroupHeader(title, icon);
}

void TFormSummury::AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression, int tree,
                                 int subtree)
{
    if (Rows)
        Rows->AddGroupTasks(keepEmpty, objgr, orderBy, expression, tree, subtree);
}

const std::vector<TAnalysisRow> &TFormSummury::ListRows() const { return m_model->rows(); }

// ---- handlers ----

void TFormSummury::FormCreate()
{
    if (!m_main)
        return;
    resize(m_main->width(), m_main->height());
    move(m_main->x(), m_main->y());
}

void TFormSummury::ToolButton1Click() { done(QDialog::Accepted); }

void TFormSummury::ToolButton10Click()
{
    QWidget *b = ToolBar1->widgetForAction(ToolButton10);
    // The menu opens at the top left corner of its button, or at the mouse pointer when the tool
    // bar has no widget for the action.
    pmReportSettings->popup(b ? b->mapToGlobal(QPoint(0, 0)) : QCursor::pos());
}

void TFormSummury::N1Click() { ShowAnalyticComment = N1->isChecked() ? 1 : 0; }

void TFormSummury::N3Click()
{
    N3->setChecked(true);
    PrintMode = 0;
}

void TFormSummury::N4Click()
{
    N4->setChecked(true);
    PrintMode = 1;
}

void TFormSummury::ToolButton4Click()
{
    if (m_main)
        m_main->PageSetupClick();
}

void TFormSummury::ToolButton5Click()
{
    if (m_main)
        m_main->PrintSetupClick();
}

void TFormSummury::RzSplitter1Change()
{
    // The busy flag stops the handler from entering itself while it changes the sizes. A hidden
    // group box means a filter set file is open, and there is no calendar pane to manage.
    if (m_splitterBusy || RzGroupBox1->isHidden())
        return;
    m_splitterBusy = true;
    const QList<int> sizes = RzSplitter1->sizes();
    const int position = sizes.value(0);
    if (position < CalendarMinWidth) {
        // The calendar pane collapses completely; dragging the bar out again brings it back.
        MonthCalendar1->hide();
        // The pane's width goes to the list so that the sum stays the same: with a minimum of 172,
        // sizes of 90 and 600 become 0 and 690. At position 0 the pane is already shut and nothing
        // needs moving.
        if (position > 0)
            RzSplitter1->setSizes({0, sizes.value(0) + sizes.value(1)});
    } else if (MonthCalendar1->isHidden()) {
        MonthCalendar1->show();
    }
    m_splitterBusy = false;
}

void TFormSummury::MonthCalendar1Click()
{
    if (FileMode || !m_open)
        return;
    AnalysisDate = MonthCalendar1->date();
    const int k = AnalysisView::dayKind(AnalysisDate, Today());
    setWindowTitle(AnalysisView::calendarCaption(lang(kDayCaption), lang(kTodayOpen), AnalysisDate, Today(), dateText));
    listFill(FilterSets[size_t(k)]);
}

QString TFormSummury::ListViewTasksInfoTip(int row)
{
    // An empty text means no tip, either because the row does not exist or because Tip does not
    // allow one for it now. Timer1Timer resets Tip after mouse movement.
    const TAnalysisRow *r = m_model->row(row);
    if (!r || !Tip.allow(row))
        return QString();
    AnalysisView::TTipTexts t;
    t.groupPrefix = lang(kGroupTip);
    const int labels[8] = {344, 345, 346, 45, 39, 40, 41, 42};
    for (int i = 0; i < 8; ++i)
        t.labels[i] = lang(labels[i]);
    t.commentHeading = lang(kCommentHeading);
    return AnalysisView::tipText(*r, t);
}

void TFormSummury::ListViewTasksResize()
{
    // The name column takes what the visible fixed columns leave. At their initial widths these
    // use 16 + 16 + 47 + 47 + 103 + 70 + 70 = 369, so a viewport of 700 leaves 331. A viewport
    // that is too narrow still gives the column 1 pixel.
    int rest = ListViewTasks->viewport()->width();
    for (int c : {4, 5, 6, 7, 10, 12, 14})
        rest -= ListViewTasks->isColumnHidden(c) ? 0 : ListViewTasks->columnWidth(c);
    ListViewTasks->setColumnWidth(0, qMax(1, rest));
}

void TFormSummury::ListViewTasksDblClick()
{
    const TAnalysisRow *r = m_model->row(ListViewTasks->selectedRow());
    // A row without a TFID item has no task to go to, so a double click on it leaves the window
    // open. value() also returns an empty string when the item is absent.
    if (!r || r->subItems.value(AnalysisView::kTfidItem).isEmpty())
        return;
    const int objgr = r->subItems.value(kAnalysisObjGr).toInt();
    const QString tfid = r->subItems.value(AnalysisView::kTfidItem), tskid = r->data,
                  path = r->subItems.value(AnalysisView::kPathItem);
    if (m_main)
        m_main->GotoTsk(objgr, tfid, tskid, path);
    done(QDialog::Accepted);
}

void TFormSummury::ListViewTasksMouseMove(int x, int y)
{
    // A repeated report of the same position is not a movement and must not start the timer.
    if (x == LastMouseX && y == LastMouseY)
        return;
    LastMouseX = x;
    LastMouseY = y;
    // A running timer is not restarted, so Tip is reset 2.5 seconds after the first movement even
    // if the mouse keeps moving. Timer1Timer then stops the timer until the next movement.
    if (!Timer1->isActive())
        Timer1->start();
}

void TFormSummury::Timer1Timer()
{
    Tip.reset();
    Timer1->stop();
}

// ---- picture and outputs ----

void TFormSummury::ToolButton2Click() { RenderPicture(1); }

// A file dialog reads the last visited folder and more as it is made: this one comes with its first use.
QFileDialog &TFormSummury::saveDialog()
{
    if (!SaveDialog) {
        SaveDialog = new QFileDialog(this);
        SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
        SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog->setFileMode(QFileDialog::AnyFile);
        SaveDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    }
    return *SaveDialog;
}

void TFormSummury::ToolButton8Click()
{
    QStringList filters;
    // The language line holds pairs of description and pattern separated by bars: "Bitmap|*.bmp"
    // becomes "Bitmap (*.bmp)". A last part without a partner is dropped.
    const QStringList parts = m_saveFilter.split(u'|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
    QFileDialog &d = saveDialog();
    d.setNameFilters(filters);
    d.setDefaultSuffix(QString());
    if (!filters.isEmpty())
        d.selectNameFilter(filters.first());
    d.selectFile(QString());
    if (MsgDlg::execDialog(&d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    // completeSaveName gets the filter number counted from 1. A filter that is not found gives -1
    // + 1 = 0, which is raised to 1, the first filter.
    const int index = int(filters.indexOf(d.selectedNameFilter())) + 1;
    SaveFileName = AnalysisView::completeSaveName(d.selectedFiles().first(), m_saveFilter, qMax(1, index));
    SavePictureRequested = true;
    // The user's print mode is put aside for the rendering and restored afterwards, so saving a
    // picture does not alter the choice made in the settings menu.
    const int keep = PrintMode;
    PrintMode = 200;
    RenderPicture(2);
    PrintMode = keep;
}

void TFormSummury::ToolButton11Click()
{
    // The flag must be set before RenderPicture, which reads it for the failure check, the widths
    // and the picture input. The comment is switched off for this rendering only, and both
    // settings are restored.
    WallpaperRequested = true;
    const int keepMode = PrintMode, keepComment = ShowAnalyticComment;
    PrintMode = 200;
    ShowAnalyticComment = 0;
    RenderPicture(2);
    PrintMode = keepMode;
    ShowAnalyticComment = keepComment;
}

AnalysisPicture::TWidths TFormSummury::ListWidths() const
{
    AnalysisPicture::TWidths w{};
    for (int c = 0; c < AnalysisView::kColumns; ++c)
        w[size_t(c)] = ListViewTasks->isColumnHidden(c) ? 0 : ListViewTasks->columnWidth(c);
    return w;
}

// The input points at the model's rows and does not copy them, so it must be used before the list
// is filled again. The wallpaper flag is copied, which lets RenderPicture clear its own flag
// before painting.
AnalysisPicture::TInput TFormSummury::PictureInput(const AnalysisPicture::TWidths &widths) const
{
    AnalysisPicture::TInput in;
    in.rows = &m_model->rows();
    in.widths = widths;
    in.captions = m_model->captions();
    in.showComment = ShowAnalyticComment == 1;
    in.wallpaper = WallpaperRequested;
    TImageList *images = m_main ? m_main->usrImageList : nullptr;
    in.icon = [images](int n) { return images ? images->pixmap(n) : QPixmap(); };
    in.commentHeading = lang(kCommentHeading);
    return in;
}

void TFormSummury::tell(const QString &text) const
{
    MsgDlg::show(text, lang(kCaption), MsgDlg::Ok, MsgDlg::Warning);
}

// Mode 1 asks for a printer first, and cancelling that dialog ends the call. Mode 2 has no printer
// and only serves the request flags. The steps depend on each other: widths are settled first, row
// heights follow from them, and the outputs share both.
void TFormSummury::RenderPicture(int mode)
{
    // Each output flag is cleared on every way out.
    struct ClearFlags {
        TFormSummury *f;
        ~ClearFlags() { f->SavePictureRequested = f->WallpaperRequested = false; }
    } clear{this};
    auto trace = [this](const QString &t) {
        if (m_main)
            m_main->WriteTrace(t);
    };
    QPrinter *printer = nullptr;
    if (mode == 1) {
        if (!m_main)
            return;
        // The dialog is made at the first print and kept by the main form, so later prints reuse
        // it together with its printer.
        if (!m_main->PrintDialogTskNotes) {
            m_main->PrintDialogTskNotes = new QPrintDialog(&m_main->MainPrinter(), m_main);
            m_main->PrintDialogTskNotes->setObjectName(QStringLiteral("PrintDialogTskNotes"));
        }
        if (MsgDlg::execDialog(m_main->PrintDialogTskNotes) != QDialog::Accepted)
            return;
        printer = m_main->PrintDialogTskNotes->printer();
    }
    // The wallpaper keeps the old picture when the analysis did not read the database.
    if (WallpaperRequested && AnalysisFailed()) {
        LastWallpaperOutcome = DesktopWallpaper::TOutcome::Failed;
        trace(QStringLiteral("Desktop wallpaper kept: the analysis did not read the database"));
        if (isVisible())
            tell(lang(kAnalysisFailed));
        return;
    }
    PleaseWait wait;

    AnalysisPicture::TWidths widths = AnalysisPicture::widths(ListWidths(), ShowAnalyticComment == 1, WallpaperRequested);
    AnalysisPicture::TPage page;
    if (printer) {
        // The page metrics of the printer, for printing only; the picture itself is at screen scale.
        const int dpi = printer->resolution();
        const QRect paper = printer->pageLayout().fullRectPixels(dpi);
        // A one pixel image supplies the resolution Qt assumes for images, the kind of surface the
        // picture is painted on.
        const int screenDpi = QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
        page = AnalysisPicture::page(dpi, dpi, paper.width(), paper.height(), m_main->PrintMarginLeft,
                                     m_main->PrintMarginRigth, m_main->PrintMarginTop, m_main->PrintMarginBottom,
                                     screenDpi, screenDpi);
        if (!page.usable()) {
            trace(QStringLiteral("Analysis not printed: the margins leave no room on the page"));
            tell(lang(kNoPageArea));
            return;
        }
        // This has to precede PictureInput and rowHeights, so that the heights are computed for
        // the widths that are really printed.
        AnalysisPicture::fitToPage(widths, page.wB);
    }
    const AnalysisPicture::TInput in = PictureInput(widths);
    const std::vector<int> heights = AnalysisPicture::rowHeights(in);
    LastPictureSize = AnalysisPicture::pictureSize(in, heights);

    if (SavePictureRequested) {
        SavePictureRequested = false;
        const QImage picture = AnalysisPicture::render(in);
        LastPicture = picture;
        QString why;
        // A null picture has no error text of its own, so its intended size is reported, for
        // example "1200 x 90000". When a picture exists, save is given the string for its reason.
        if (picture.isNull())
            why = QStringLiteral("%1 x %2").arg(LastPictureSize.width()).arg(LastPictureSize.height());
        if (picture.isNull() || !AnalysisPicture::save(picture, SaveFileName, &why)) {
            trace(QStringLiteral("Analysis picture not saved: ") + SaveFileName + QStringLiteral(": ") + why);
            tell(withPath(lang(kPictureNotWritten), SaveFileName) + u'\n' + why);
        }
    }
    if (WallpaperRequested) {
        WallpaperRequested = false;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize full = screen ? screen->geometry().size() : QSize(1024, 768);
        const QSize work = screen ? screen->availableGeometry().size() : full;
        // Only the top of the picture, as high as the work area, goes onto the wallpaper.
        const QImage picture = AnalysisPicture::render(in, work.height());
        LastPicture = picture;
        const QImage desk = AnalysisPicture::wallpaper(picture, full, work, palette().color(QPalette::Window));
        LastWallpaperOutcome = DesktopWallpaper::apply(desk, WallpaperFile(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                                       trace, WallpaperServices);
        // The outcome is kept in LastWallpaperOutcome in any case, but message boxes appear only
        // when the window is on screen, so a run with the window hidden does not wait for an
        // answer.
        if (isVisible()) {
            switch (LastWallpaperOutcome) {
            case DesktopWallpaper::TOutcome::Set: break;
            case DesktopWallpaper::TOutcome::NoService: tell(withPath(lang(kNoWallpaperService), WallpaperFile())); break;
            case DesktopWallpaper::TOutcome::Failed: tell(withPath(lang(kWallpaperRefused), WallpaperFile())); break;
            case DesktopWallpaper::TOutcome::NotWritten: tell(withPath(lang(kPictureNotWritten), WallpaperFile())); break;
            }
        }
    }
    if (printer && !printPicture(in, heights, page))
        tell(withPath(lang(kPictureNotWritten), printer->outputFileName()));
}

bool TFormSummury::printPicture(const AnalysisPicture::TInput &in, const std::vector<int> &heights,
                                const AnalysisPicture::TPage &page)
{
    LastPrintedPages = 0;
    QPrinter *printer = m_main->PrintDialogTskNotes->printer();
    // Full page mode puts the painter's origin at the corner of the paper, which agrees with the
    // full paper size from which RenderPicture computed the page and its margins. It is set before
    // the painter begins.
    printer->setFullPage(true);
    printer->setDocName(windowTitle());
    QPainter p;
    if (!p.begin(printer)) {
        m_main->WriteTrace(QStringLiteral("Analysis not printed: the printer did not start"));
        return false;
    }
    const QSize size = AnalysisPicture::pictureSize(in, heights);
    if (PrintMode == 0) {
        // The picture stretched onto the page, made and copied a band at a time.
        const QRect target = AnalysisPicture::onePageTarget(page, size);
        const double sx = double(target.width()) / size.width(), sy = double(target.height()) / size.height();
        constexpr int kBand = 2048;
        // Bands keep the memory needed independent of the length of the list. A picture 5000
        // pixels high is painted in bands of 2048, 2048 and 904; on a target 2500 high, sy is 0.5
        // and they land at offsets 0, 1024 and 2048.
        for (int top = 0; top < size.height(); top += kBand) {
            const QRect band(0, top, size.width(), qMin(kBand, size.height() - top));
            QImage part(band.size(), QImage::Format_RGB32);
            QPainter bp(&part);
            AnalysisPicture::paintRegion(bp, in, heights, band);
            bp.end();
            p.drawImage(QRectF(target.left() + band.left() * sx, target.top() + band.top() * sy, band.width() * sx,
                               band.height() * sy),
                        part);
        }
        LastPrintedPages = 1;
    } else {
        // Page-sized pieces at screen scale, one picture pixel keeping its screen size on paper.
        const QRect target = AnalysisPicture::pageTarget(page);
        QImage tile(page.wB, page.hB, QImage::Format_RGB32);
        bool first = true;
        for (const QRect &piece : AnalysisPicture::asIsTiles(in.widths, heights, page.wB, page.hB)) {
            // The printer starts with a page already open, so a new one is requested only between
            // pieces. If that fails, printing stops and LastPrintedPages holds the number of
            // pieces drawn so far.
            if (!first && !printer->newPage())
                break;
            first = false;
            // The same tile serves every piece, so it is cleared to keep the previous page from
            // showing wherever the next piece does not paint.
            tile.fill(Qt::white);
            QPainter t(&tile);
            AnalysisPicture::paintRegion(t, in, heights, piece);
            t.end();
            p.drawImage(target, tile);
            ++LastPrintedPages;
        }
    }
    p.end();
    return true;
}
