#pragma once
// The report window's web view as the web view module makes it. The module is loaded the first time a report
// page is shown, so the program itself carries no web engine. Pages run without their scripts and load local
// files only; the program's own scripts run in a world of their own.
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

class TReportView {
public:
    virtual ~TReportView() = default;
    // The view's widget; it is the view itself, owned by the parent it was made under.
    virtual QWidget *widget() = 0;
    // Called once per load that ends, with whether the page loaded.
    virtual void setLoadFinished(std::function<void(bool)> fn) = 0;
    // Why a page is not shown: its load failed (not a load stopped for another), or the process that renders
    // it ended, during the load or after.
    enum class Failure { LoadFailed, RendererGone };
    // Called once per failure, after the load's end when the load failed; detail is the engine's own word.
    virtual void setFailed(std::function<void(Failure, const QString &detail)> fn) = 0;
    // The line shown over the held first screen of a long page while the rest of it loads.
    virtual void setLoadingText(const QString &text) = 0;
    // The process id of the renderer of the shown page; 0 when there is none.
    virtual qint64 rendererPid() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    // The answer comes later through the event loop, once; it may never come when the page goes away.
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> answer) = 0;
    // Prints the shown page; done(ok) comes once the pages are out.
    virtual void print(QPrinter *printer, std::function<void(bool)> done) = 0;
};

// The module's one entry: makes a view under parent.
using TMakeReportView = TReportView *(QWidget *parent);
#define VANTREL_REPORT_VIEW_ENTRY "vantrelMakeReportView"
