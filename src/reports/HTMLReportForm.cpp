/*
 * Takes a report from template to screen: MakeReport has the engine write the output file,
 * ShowFile loads that file into a web view built on first need, and the toolbar handlers print,
 * preview, edit, save or pass it on. The view answers through callbacks, so code that needs an
 * answer sits in waitFor, a local event loop, until a callback has changed the state it polls.
 * RepOutputPath ties the handlers together: it is empty until a run has written a file, and the
 * file commands do nothing while it is.
 */
#include "HTMLReportForm.h"

#include "Application.h"

#include "BuildHelpers.h"
#include "DbSession.h"
#include "MainReportCapture.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PleaseWaitForm.h"
#include "ProgramDir.h"
#include "ReportEngine.h"
#include "ReportGenerate.h"
#include "ReportOutput.h"
#include "ReportView.h"
#include "ReportViewModule.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }

// Replaces each %s with the path and puts the reason, if there is one, on a line of its own. This
// is a plain text replacement, so percent signs inside the path stay as they are.
QString withPath(int line, const QString &path, const QString &reason = QString())
{
    QString t = lang(line).replace(QLatin1String("%s"), path);
    if (!reason.isEmpty())
        t += QLatin1Char('\n') + reason;
    return t;
}

void tell(const QString &text) { MsgDlg::show(text, lang(268), MsgDlg::Ok, MsgDlg::Warning); }

// Waits on a local loop that takes no user input, at most ms; answers whether done() turned true.
bool waitFor(const std::function<bool()> &done, int ms)
{
    // A condition that already holds returns at once, without processing any events.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll, limit;
    // The condition is an arbitrary test with no signal of its own, so it is polled every 5 ms.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.setSingleShot(true);
    limit.start(ms);
    // Input events are held back rather than dropped, so a click cannot start a second command
    // during the wait but is delivered afterwards. Timers and the view's callbacks still run, and
    // the wait depends on them.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends at the time limit, so the condition is asked once more; an answer that
    // came in just then still counts.
    return done();
}

} // namespace

TFormHTMLReport::TFormHTMLReport(TFormMain *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormHTMLReport"));
    // No border icons: the close button of the bar ends the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(2405));

    ToolBar1 = Build::toolBar(this, "ToolBar1");
    ToolButton1 = Build::barButton(ToolBar1, this, "ToolButton1", lang(2406), "process-stop");
    // Escape closes the window wherever the focus is, the page included.
    ToolButton1->setShortcut(QKeySequence(Qt::Key_Escape));
    ToolButton1->setShortcutContext(Qt::WindowShortcut);
    ToolBar1->addSeparator();
    ToolButton7 = Build::barButton(ToolBar1, this, "ToolButton7", lang(2407), "document-edit", nullptr, true);
    ToolBar1->addSeparator();
    ToolButton5 = Build::barButton(ToolBar1, this, "ToolButton5", lang(2408), "view-fullscreen");
    ToolBar1->addSeparator();
    ToolButton4 = Build::barButton(ToolBar1, this, "ToolButton4", lang(2409), "document-page-setup");
    ToolButton2 = Build::barButton(ToolBar1, this, "ToolButton2", lang(2410), "document-print");
    ToolBar1->addSeparator();
    ToolButton11 = Build::barButton(ToolBar1, this, "ToolButton11", lang(2411), "document-save-as");
    ToolBar1->addSeparator();
    ToolButton13 = Build::barButton(ToolBar1, this, "ToolButton13", lang(2412), "web-browser");
    ToolButton14 = Build::barButton(ToolBar1, this, "ToolButton14", lang(2413), "go-jump");
    ToolButton15 = Build::barButton(ToolBar1, this, "ToolButton15", lang(2414), "text-x-generic");
    ToolButton16 = Build::barButton(ToolBar1, this, "ToolButton16", lang(2415), "view-grid");

    // One dialog serves both the archive and the page save; each sets its own filter and proposed
    // name before opening it.
    FilesSaveDialog = new QFileDialog(this);
    FilesSaveDialog->setObjectName(QStringLiteral("FilesSaveDialog"));
    FilesSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    FilesSaveDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // The program's own question stays out: a chosen file is replaced as the browser's save did.
    FilesSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // The order matters: the bar is layout item 0 and the stretch item 1, and ensureView removes
    // item 1 to put the web view there.
    top->addWidget(ToolBar1);
    top->addStretch(1); // the web view's place

    // The triggered signal carries a checked flag; the inner lambda drops it because the handlers
    // take no argument.
    auto on = [this](QAction *a, void (TFormHTMLReport::*fn)()) {
        connect(a, &QAction::triggered, this, [this, fn] { (this->*fn)(); });
    };
    on(ToolButton1, &TFormHTMLReport::ToolButton1Click);
    on(ToolButton2, &TFormHTMLReport::ToolButton2Click);
    on(ToolButton4, &TFormHTMLReport::ToolButton4Click);
    on(ToolButton5, &TFormHTMLReport::ToolButton5Click);
    on(ToolButton7, &TFormHTMLReport::ToolButton7Click);
    on(ToolButton11, &TFormHTMLReport::ToolButton11Click);
    on(ToolButton13, &TFormHTMLReport::ToolButton13Click);
    on(ToolButton14, &TFormHTMLReport::ToolButton14Click);
    on(ToolButton15, &TFormHTMLReport::ToolButton15Click);
    on(ToolButton16, &TFormHTMLReport::ToolButton16Click);
    FormCreate();
}

TFormHTMLReport::~TFormHTMLReport() = default;

// Opens the window exactly over its parent, with the same position and size.
void TFormHTMLReport::FormCreate()
{
    if (auto *w = qobject_cast<QWidget *>(parent()))
        setGeometry(w->geometry());
}

// RepPublish is raised only for the length of the run. The old output path is cleared first, so
// after a refused, failed or published run the file commands do not act on the previous report.
bool TFormHTMLReport::MakeReport(const QString &templatePath, bool publish)
{
    RepPublish = publish;
    // setChecked emits toggled but not triggered, so this leaves edit mode without running
    // ToolButton7Click, which would save the old page.
    ToolButton7->setChecked(false);
    RepTemplatePath = templatePath;
    RepOutputPath.clear();
    const QString path = GenerateReport(templatePath);
    RepPublish = false;
    if (path.isEmpty())
        return false;
    // Set before the page is shown, so the open-in commands still have the file when no web view
    // can be made.
    RepOutputPath = path;
    return ShowFile(path);
}

// Builds the view once and keeps it. When that fails m_view stays null, so the next page to be
// shown tries again.
bool TFormHTMLReport::ensureView()
{
    if (m_view)
        return true;
    TApplication::ensureSharedGlContext();
    QString error;
    m_view = ReportViewModule::make(this, error);
    if (!m_view) {
        if (FormMain)
            FormMain->WriteTrace(QStringLiteral("Report: no web view: ") + ReportViewModule::fileName() +
                                 QStringLiteral(": ") + error);
        tell(withPath(2702, ReportViewModule::fileName(), error));
        return false;
    }
    wbDocument = m_view->widget();
    wbDocument->setObjectName(QStringLiteral("wbDocument"));
    m_view->setLoadingText(lang(2116));
    // WaitLoaded polls m_loading and then takes m_loadOk as the result.
    m_view->setLoadFinished([this](bool ok) {
        m_loading = false;
        m_loadOk = ok;
    });
    // A page that failed to load or whose renderer ended (out of memory, killed) leaves an empty view: the
    // user is told once per page, after the engine's signal.
    m_view->setFailed([this](TReportView::Failure f, const QString &detail) {
        m_loading = false;
        m_loadOk = false;
        // RunScript compares this count to notice that the renderer it is waiting for has ended.
        if (f == TReportView::Failure::RendererGone)
            ++m_rendererEnds;
        if (FormMain)
            FormMain->WriteTrace(QStringLiteral("Report: not shown: ") + m_shownPath + QStringLiteral(": ") + detail);
        if (m_failureTold || m_shownPath.isEmpty())
            return;
        m_failureTold = true;
        // The kind of failure and the path are copied now because the queued call runs later, when
        // another ShowFile may have changed m_shownPath. The message then still names the page
        // that failed.
        const bool gone = f == TReportView::Failure::RendererGone;
        // Not after the window has closed: a renderer that ends then leaves nothing the user looks at.
        QMetaObject::invokeMethod(this, [this, gone, path = m_shownPath] {
            if (isVisible())
                tellNotShown(gone, path);
        }, Qt::QueuedConnection);
    });
    auto *top = static_cast<QVBoxLayout *>(layout());
    // takeAt hands the item over to the caller, so it has to be deleted here.
    delete top->takeAt(1); // the place held for it
    top->addWidget(wbDocument, 1);
    return true;
}

bool TFormHTMLReport::ShowFile(const QString &path)
{
    m_loading = false;
    m_loadOk = false;
    if (!ensureView())
        return false;
    // These are set before the load starts, because the callbacks change them. Set afterwards,
    // they could overwrite a result that came at once, and WaitLoaded would run to its time limit.
    m_loading = true;
    m_shownPath = path;
    m_failureTold = false;
    m_view->load(QUrl::fromLocalFile(path));
    return true;
}

qint64 TFormHTMLReport::RendererPid() const { return m_view ? m_view->rendererPid() : 0; }

// Joins the text for the kind of failure with a question naming the file. On Yes the file goes to
// the system's handler, which does not need this window's view.
void TFormHTMLReport::tellNotShown(bool rendererGone, const QString &path)
{
    const QString text = lang(rendererGone ? 2028 : 2027) + QLatin1Char('\n') + withPath(2026, path);
    if (MsgDlg::show(text, lang(268), MsgDlg::Yes | MsgDlg::No, MsgDlg::Warning) != MsgDlg::Yes)
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        tell(withPath(2029, path));
}

QString TFormHTMLReport::GenerateReport(const QString &templatePath)
{
    TFormMain *m = FormMain;
    // Without a main form or a session there is nothing to report on; the caller gets an empty
    // path and no message.
    if (!m || !m->Session)
        return QString();
    // The current folder and object are taken before anything else can run.
    Engine = std::make_unique<TReportEngine>(*m->Session);
    // The engine calls its steps through this window, whose overrides pass each one back to the
    // engine, so this must be set before the run.
    Engine->Steps = this;
    ReportMain::setUpEnv(*m, Engine->Env);
    // setUpEnv has just copied the main form's ReportPublish into this field. The flag of this run
    // has to win, so this line must stay after that call.
    Engine->Env.publish = RepPublish;
    const TReportCapture capture = ReportMain::captureCurrentValues(*m);
    std::optional<PleaseWait> wait;
    wait.emplace();
    const ReportGenerate::TResult r =
        ReportGenerate::run(*Engine, templatePath, capture, Clock(), ReportOutput::documentsFolder());
    // The notice ends before the outcome is handled, so it does not stand beside a message or the
    // save dialog.
    wait.reset();
    switch (r.outcome) {
    case ReportGenerate::Written:
        return r.path;
    case ReportGenerate::Refused:
        MsgDlg::show(r.refusal.text, r.refusal.caption, MsgDlg::Ok);
        return QString();
    case ReportGenerate::FileError:
        m->WriteTrace(QStringLiteral("Report: ") + r.path + QStringLiteral(": ") + r.error);
        // r.path names the file that failed: the template itself selects text 2419, any other file
        // 2418.
        tell(withPath(r.path == templatePath ? 2419 : 2418, r.path, r.error));
        return QString();
    case ReportGenerate::Publish:
        // A published report leaves no page to show, hence the empty path. The flag drops only
        // when the archive was written, so a direct caller can tell that from a cancelled or
        // failed one; MakeReport clears it in either case.
        if (WriteReportArchive(r.text, templatePath))
            RepPublish = false;
        return QString();
    }
    return QString();
}

// These forwarders need Engine, so they may be called only once GenerateReport has created it.
void TFormHTMLReport::CaptureCurrentValues(const TReportCapture &c) { Engine->CaptureCurrentValues(c); }
void TFormHTMLReport::LoadObjectRow(TMySQLQuery &q) { Engine->LoadObjectRow(q); }
TReportRootNames TFormHTMLReport::MakeRootNames(int objgr, const QString &tfid, const QString &path)
{
    return Engine->MakeRootNames(objgr, tfid, path);
}
void TFormHTMLReport::LoadTskNotesText() { Engine->LoadTskNotesText(); }
void TFormHTMLReport::LoadTskAttrList() { Engine->LoadTskAttrList(); }
void TFormHTMLReport::LoadLoopRow(TMySQLQuery &q) { Engine->LoadLoopRow(q); }
void TFormHTMLReport::LoadSubObjectAttrList(int objgr, const QString &tskid)
{
    Engine->LoadSubObjectAttrList(objgr, tskid);
}
QString TFormHTMLReport::SubstituteFieldTags(const QString &line) { return Engine->SubstituteFieldTags(line); }

bool TFormHTMLReport::WriteReportArchive(const QString &reportText, const QString &templatePath)
{
    QFileDialog *d = FilesSaveDialog;
    d->setNameFilters({lang(2417) + QStringLiteral(" (*.zip)")});
    d->setDefaultSuffix(QStringLiteral("zip"));
    d->selectFile(ReportOutput::stampedName(templatePath, Clock(), QStringLiteral(".zip")));
    const bool chosen = MsgDlg::execDialog(d) == QDialog::Accepted && !d->selectedFiles().isEmpty();
    d->setDefaultSuffix(QString());
    if (!chosen)
        return false;
    const QString path = d->selectedFiles().first();
    ReportOutput::TArchiveInput in;
    in.reportText = reportText;
    in.templatePath = templatePath;
    // After a run, the picture folder and style sheet are those the report was made with. Without
    // an engine the program's own picture folder is used and no sheet is named.
    in.imageBase = Engine ? Engine->Env.imageBase : ProgramDir::file(QStringLiteral("images/"));
    in.cssFile = Engine ? Engine->Env.cssFile : QString();
    in.styleFolder = ProgramDir::file(QStringLiteral("repstylus/"));
    ReportOutput::TArchiveResult result;
    QString error;
    if (!ReportOutput::writeArchive(path, in, result, error)) {
        if (FormMain)
            FormMain->WriteTrace(QStringLiteral("Report archive: ") + path + QStringLiteral(": ") + error);
        // An error text equal to the style sheet's path means that this file is the trouble and
        // selects text 2421; other errors name the archive and give the reason.
        tell(error == in.cssFile ? withPath(2421, in.cssFile) : withPath(2420, path, error));
        return false;
    }
    // Pictures that were left out are only traced; the archive still counts as written.
    if (FormMain)
        for (const QString &s : result.skipped)
            FormMain->WriteTrace(QStringLiteral("Report archive: picture left out: ") + s);
    MsgDlg::show(withPath(2769, path), lang(268), MsgDlg::Ok, MsgDlg::Information);
    return true;
}

bool TFormHTMLReport::WaitLoaded(int timeoutMs)
{
    if (!m_view)
        return false;
    // With no load under way this returns at once and the answer is that of the last page. After a
    // timeout m_loading is still true, which makes the answer false.
    waitFor([this] { return !m_loading; }, timeoutMs);
    return !m_loading && m_loadOk;
}

QVariant TFormHTMLReport::RunScript(const QString &script, int timeoutMs)
{
    // The answer may come after the wait has given up: it lands in state the callback shares.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    if (!m_view)
        return QVariant();
    auto answer = std::make_shared<Answer>();
    m_view->runScript(script, [answer](const QVariant &v) {
        answer->value = v;
        answer->done = true;
    });
    // A change in this count means that the renderer which should answer is gone, so the wait ends
    // early instead of using up its whole time.
    const int ends = m_rendererEnds;
    waitFor([this, answer, ends] { return answer->done || m_rendererEnds != ends; }, timeoutMs);
    // An invalid value can mean a timeout, an ended renderer or a script without a result; callers
    // cannot tell these apart.
    return answer->value;
}

QString TFormHTMLReport::DocumentHtml(int timeoutMs)
{
    // The outerHTML of the root element leaves the doctype out. It is put back in front, because a
    // saved page without it would be laid out in quirks mode.
    return RunScript(QStringLiteral("(document.doctype ? new XMLSerializer().serializeToString(document.doctype) + "
                                    "'\\n' : '') + document.documentElement.outerHTML"),
                     timeoutMs)
        .toString();
}

bool TFormHTMLReport::saveDocumentTo(const QString &path)
{
    const QString html = DocumentHtml();
    QString error;
    // An empty answer counts as a failure and is tested first, so a view that does not reply never
    // replaces a good file with an empty one.
    if (html.isEmpty() || !ReportOutput::savePage(path, html, error)) {
        if (FormMain)
            FormMain->WriteTrace(QStringLiteral("Report: cannot save ") + path + QStringLiteral(": ") + error);
        tell(withPath(2424, path, error));
        return false;
    }
    return true;
}

double TFormHTMLReport::FitToPaper(QPrinter *printer)
{
    // The width the page needs is measured with the page laid out at the printable width: a report that flows
    // keeps its size, one wider (a wide table) is scaled down to it. The print-only sheet is the program's own and
    // no part of the document.
    const double paint = printer->pageLayout().paintRectPoints().width() * 96.0 / 72.0;
    // With no printable width the page is left alone and gets no sheet.
    if (paint <= 0)
        return 1;
    // Points are 1/72 inch and CSS pixels 1/96, so 540 points make 720 pixels; rounded down and
    // less 2, the page has to fit in 718.
    const double paper = std::floor(paint) - 2;
    // The script removes the sheet of an earlier call, forces the root to the paper width,
    // measures how far the body's contents reach to the right and then restores the root's own
    // style, so that no trace gets into a saved document. With paper 718 and contents 1436 wide
    // the zoom is 0.5, and the root gets a width of 1436, which fills the paper at half size. One
    // pixel of excess is tolerated and keeps the zoom at 1.
    static const QString fit = QStringLiteral(R"(function (paper) {
    var d = document, root = d.documentElement;
    if (window.vantrelPaperFit)
        d.adoptedStyleSheets = d.adoptedStyleSheets.filter(function (s) { return s !== window.vantrelPaperFit; });
    window.vantrelPaperFit = null;
    if (!root || !d.body)
        return 1;
    var hadStyle = root.hasAttribute('style');
    var width = root.style.getPropertyValue('width'), priority = root.style.getPropertyPriority('width');
    root.style.setProperty('width', paper + 'px', 'important');
    var contents = d.createRange();
    contents.selectNodeContents(d.body);
    var need = contents.getBoundingClientRect().right + window.scrollX +
               (parseFloat(getComputedStyle(d.body).marginRight) || 0);
    if (width)
        root.style.setProperty('width', width, priority);
    else
        root.style.removeProperty('width');
    if (!hadStyle)
        root.removeAttribute('style');
    var zoom = need > paper + 1 ? paper / need : 1;
    var sheet = new CSSStyleSheet();
    sheet.replaceSync('@media print { html { zoom: ' + zoom + ' !important; width: ' + (paper / zoom) +
                      'px !important; min-width: 0 !important; max-width: none !important } }');
    d.adoptedStyleSheets = d.adoptedStyleSheets.concat([sheet]);
    window.vantrelPaperFit = sheet;
    return zoom;
})");
    // QString::number writes a decimal point in every locale, so the argument is valid script: 718
    // is passed as 718.00.
    const double z =
        RunScript(u'(' + fit + QStringLiteral(")(") + QString::number(paper, 'f', 2) + u')', 60000).toDouble();
    // A missing answer converts to 0 and is reported as scale 1.
    return z > 0 ? z : 1;
}

// Removes only the sheet that FitToPaper remembered and keeps other adopted sheets. Without a
// remembered sheet it changes nothing, so an extra call does no harm.
void TFormHTMLReport::UnfitFromPaper()
{
    RunScript(QStringLiteral(R"((function () {
    var s = window.vantrelPaperFit;
    if (s)
        document.adoptedStyleSheets = document.adoptedStyleSheets.filter(function (x) { return x !== s; });
    window.vantrelPaperFit = null;
    return true;
})())"));
}

void TFormHTMLReport::ToolButton1Click() { done(QDialog::Accepted); }

void TFormHTMLReport::ToolButton2Click()
{
    if (!m_view)
        return;
    // Print, page setup and preview share the main form's printer, so paper and margins chosen in
    // one of them apply to the others.
    QPrinter &printer = FormMain->MainPrinter();
    QPrintDialog dlg(&printer, this);
    if (MsgDlg::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The answer may come after the wait has given up: it lands in state the callback shares.
    auto finished = std::make_shared<std::optional<bool>>();
    // Measured after the dialog, where the user may have changed the paper. The fit has to stay
    // until the pages are made, so it is removed only after the wait.
    FitToPaper(&printer);
    m_view->print(&printer, [finished](bool success) { *finished = success; });
    waitFor([finished] { return finished->has_value(); }, 120000);
    UnfitFromPaper();
    // No answer within two minutes is told in the same way as a reported failure.
    if (!finished->value_or(false))
        tell(lang(2431));
}

void TFormHTMLReport::ToolButton4Click()
{
    QPageSetupDialog dlg(&FormMain->MainPrinter(), this);
    MsgDlg::execDialog(&dlg);
}

void TFormHTMLReport::ToolButton5Click()
{
    QPrintPreviewDialog dlg(&FormMain->MainPrinter(), this);
    dlg.setObjectName(QStringLiteral("PrintPreviewDialog"));
    // A readable size that fits the screen (a 1024x768 one too), over the report window.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // A 1024x768 screen gives 980 by 700; one of 800x600 gives 780 by 540.
    const QSize size(std::min(980, room.width() - 20), std::min(700, room.height() - 60));
    dlg.resize(size);
    QRect place(QPoint(0, 0), size);
    // Centred on the report window, then pushed back onto the screen. Top and left are corrected
    // last, so if not everything fits, the upper left corner stays visible.
    place.moveCenter(geometry().center());
    place.moveRight(std::min(place.right(), room.right()));
    place.moveBottom(std::min(place.bottom(), room.bottom()));
    place.moveTop(std::max(place.top(), room.top()));
    place.moveLeft(std::max(place.left(), room.left()));
    dlg.move(place.topLeft());
    // The page's width fills the view.
    if (auto *fit = dlg.findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fit->trigger();
    else if (auto *preview = dlg.findChild<QPrintPreviewWidget *>())
        preview->fitToWidth();
    // The preview asks for its pages again when the user changes paper or orientation, so the fit
    // is measured for the printer passed in and taken off after each painting.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *printer) {
        if (!m_view)
            return;
        // The pages take a while: the notice stands until they are made.
        PleaseWait wait;
        // The preview paints synchronously: wait for the view to finish its pages.
        auto finished = std::make_shared<bool>(false);
        FitToPaper(printer);
        m_view->print(printer, [finished](bool) { *finished = true; });
        waitFor([finished] { return *finished; }, 120000);
        UnfitFromPaper();
    });
    MsgDlg::execDialog(&dlg);
}

void TFormHTMLReport::ToolButton7Click()
{
    if (RepOutputPath.isEmpty() || !m_view || m_view->url().isEmpty())
        return;
    // The action has already switched when its handler runs, so checked means that editing starts
    // now.
    if (ToolButton7->isChecked()) {
        RunScript(QStringLiteral("document.designMode = 'on'"));
        return;
    }
    // Leaving edit mode writes the document back over the output file. Until then the changes
    // exist only in the view, and the open-in commands pass on the file as last saved.
    RunScript(QStringLiteral("document.designMode = 'off'"));
    saveDocumentTo(RepOutputPath);
}

// Saves the document as it stands in the view, edits not yet written back included, rather than
// copying the output file.
void TFormHTMLReport::ToolButton11Click()
{
    if (RepOutputPath.isEmpty())
        return;
    QFileDialog *d = FilesSaveDialog;
    d->setNameFilters({lang(2416) +
                       QStringLiteral(" (*.html)")});
    d->setDefaultSuffix(QStringLiteral("html"));
    d->selectFile(QFileInfo(RepOutputPath).fileName());
    const bool chosen = MsgDlg::execDialog(d) == QDialog::Accepted && !d->selectedFiles().isEmpty();
    d->setDefaultSuffix(QString());
    if (chosen)
        saveDocumentTo(d->selectedFiles().first());
}

// The program runs detached and outlives this window. Only a failure to start is told, not what
// the program makes of the file.
void TFormHTMLReport::openWith(const QString &program, const QStringList &args)
{
    // An argument list, never a shell: the path stays one argument.
    if (!QProcess::startDetached(program, args))
        tell(withPath(2423, program));
}

void TFormHTMLReport::ToolButton13Click()
{
    if (!RepOutputPath.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(RepOutputPath)))
        tell(withPath(2423, RepOutputPath));
}

// Uses the name under which Debian-based systems register their default browser, whereas
// ToolButton13Click leaves the choice to the desktop's file association.
void TFormHTMLReport::ToolButton14Click()
{
    if (!RepOutputPath.isEmpty())
        openWith(QStringLiteral("x-www-browser"), {RepOutputPath});
}

void TFormHTMLReport::ToolButton15Click()
{
    if (!RepOutputPath.isEmpty())
        openWith(QStringLiteral("libreoffice"), {QStringLiteral("--writer"), RepOutputPath});
}

// Differs from ToolButton15Click only in the switch, which makes LibreOffice open the page as a
// spreadsheet.
void TFormHTMLReport::ToolButton16Click()
{
    if (!RepOutputPath.isEmpty())
        openWith(QStringLiteral("libreoffice"), {QStringLiteral("--calc"), RepOutputPath});
}
