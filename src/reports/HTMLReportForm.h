#pragma once
// The report window: makes a report from a template (or its published archive) and shows it in a web view with
// print, preview, page setup, edit in place, save and open-in commands. Pages run without their scripts and
// load local files only. The web view comes from the web view module, loaded when the first page is shown.
#include "ReportEngine.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QToolBar;
class QPrinter;
class TFormMain;
class TReportView;

class TFormHTMLReport : public QDialog, public TReportSteps {
    Q_OBJECT
public:
    explicit TFormHTMLReport(TFormMain *owner);
    ~TFormHTMLReport() override;

    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr, *ToolButton7 = nullptr, *ToolButton5 = nullptr, *ToolButton4 = nullptr;
    QAction *ToolButton2 = nullptr, *ToolButton11 = nullptr, *ToolButton13 = nullptr, *ToolButton14 = nullptr;
    QAction *ToolButton15 = nullptr, *ToolButton16 = nullptr;
    // The web view's widget; made with the first page shown.
    QWidget *wbDocument = nullptr;
    QFileDialog *FilesSaveDialog = nullptr;

    bool RepPublish = false;
    QString RepTemplatePath, RepOutputPath;
    // The generator's state and the report object of the last run.
    std::unique_ptr<TReportEngine> Engine;
    // The time that names the output files (tests fix it).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Generates the report; true when there is one to show (the view is loading it).
    bool MakeReport(const QString &templatePath, bool publish);
    // The output file's path; empty when the report was refused, failed (reported) or published.
    QString GenerateReport(const QString &templatePath);
    // Asks for the archive's name and writes it; false when cancelled or not written (reported).
    bool WriteReportArchive(const QString &reportText, const QString &templatePath);

    // The steps of a run, called by the engine's walk: each calls the engine's core of the same name.
    void CaptureCurrentValues(const TReportCapture &c) override;
    void LoadObjectRow(TMySQLQuery &q) override;
    TReportRootNames MakeRootNames(int objgr, const QString &tfid, const QString &path) override;
    void LoadTskNotesText() override;
    void LoadTskAttrList() override;
    void LoadLoopRow(TMySQLQuery &q) override;
    void LoadSubObjectAttrList(int objgr, const QString &tskid) override;
    QString SubstituteFieldTags(const QString &line) override;

    void FormCreate();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton7Click();
    void ToolButton11Click();
    void ToolButton13Click();
    void ToolButton14Click();
    void ToolButton15Click();
    void ToolButton16Click();

    // Shows the file in the view (the load runs on; WaitLoaded waits for it); false when there is no view
    // (reported).
    bool ShowFile(const QString &path);
    // Waits (input held back) until the page being loaded has loaded; false when it failed or timed out.
    bool WaitLoaded(int timeoutMs = 30000);
    // The shown document as HTML (its doctype included); empty when the view answers nothing in time.
    QString DocumentHtml(int timeoutMs = 10000);
    // Runs a script on the shown document in the program's own script world (the page's scripts stay off).
    QVariant RunScript(const QString &script, int timeoutMs = 10000);
    // Scales the page in print so that its width fits the printable width of the printer's paper, until
    // UnfitFromPaper; answers the scale (1 when the page fits as it is).
    double FitToPaper(QPrinter *printer);
    // The process id of the shown page's renderer; 0 without one.
    qint64 RendererPid() const;
    void UnfitFromPaper();

private:
    bool ensureView();
    // Tells that the report file could not be shown and offers it to the system's browser.
    void tellNotShown(bool rendererGone, const QString &path);
    bool saveDocumentTo(const QString &path);
    void openWith(const QString &program, const QStringList &args);
    TReportView *m_view = nullptr; // owned through wbDocument
    bool m_loading = false, m_loadOk = false;
    // The file of the page shown or loading, and whether its failure has been told.
    QString m_shownPath;
    bool m_failureTold = false;
    // How many renderers have ended: a script's answer waited for never comes from one that has.
    int m_rendererEnds = 0;
};
