#include "ReportView.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryFile>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>

namespace {

// Draws the pages the engine printed for the printer's page layout (each the paper, its margins left blank) onto
// the paper, each scaled to fit it whole. The view's own print drew them stretched from the margin to the paper's
// size, so that a page's right and bottom edges fell off the paper.
bool drawPages(const QByteArray &pdf, QPrinter *printer)
{
    QTemporaryFile file;
    if (pdf.isEmpty() || !file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return false;
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None || doc.pageCount() <= 0)
        return false;
    const int count = doc.pageCount();
    // Copies the printer does not make itself: the whole document again when collated, else each page again.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    const int documentCopies = printer->collateCopies() ? copies : 1;
    const int pageCopies = printer->collateCopies() ? 1 : copies;
    const bool lastFirst = printer->pageOrder() == QPrinter::LastPageFirst;
    // The paper in the painter's coordinates, which start at the printable area unless the printer prints the
    // full page.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF area = printer->pageRect(QPrinter::DevicePixel);
    const QPointF origin = printer->fullPage() ? paper.topLeft() : paper.topLeft() - area.topLeft();
    // Rasterised at the printer's resolution, at most 600 dpi: an A4 page at 1200 dpi is half a gigabyte.
    const double device = printer->resolution();
    const double dpi = std::min(600.0, device);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    bool first = true;
    for (int d = 0; d < documentCopies; ++d)
        for (int n = 0; n < count; ++n) {
            const int page = lastFirst ? count - 1 - n : n;
            const QSizeF points = doc.pagePointSize(page);
            if (points.isEmpty())
                return false;
            const QSizeF size = (points * device / 72.0).scaled(paper.size(), Qt::KeepAspectRatio);
            const QSize pixels = (size * dpi / device).toSize();
            const QImage drawn = doc.render(page, pixels);
            if (drawn.isNull())
                return false;
            // The margins come transparent: the sheet is white under them.
            QImage image(drawn.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter(&image).drawImage(0, 0, drawn);
            for (int c = 0; c < pageCopies; ++c) {
                if (!first && !printer->newPage())
                    return false;
                first = false;
                painter.drawImage(QRectF(origin, size), image);
            }
        }
    return painter.end();
}

// Only local files are fetched: a report names its pictures and style sheet by file path.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data") && scheme != QLatin1String("about"))
            info.block(true);
    }
};

// A page that navigates to local files only; links elsewhere lead nowhere.
class ReportPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        return url.isLocalFile() || url.scheme() == QLatin1String("about");
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

QWebEngineProfile *reportProfile()
{
    // Off the record: nothing of the reports is kept in a cache or a cookie store.
    auto *p = new QWebEngineProfile;
    p->setUrlRequestInterceptor(new LocalOnly(p));
    p->setHttpCacheType(QWebEngineProfile::NoCache);
    p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings *s = p->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    return p;
}

class ReportWebView : public QWebEngineView, public TReportView {
public:
    explicit ReportWebView(QWidget *parent) : QWebEngineView(parent), m_profile(reportProfile())
    {
        newPage();
        m_holdTimer.setSingleShot(true);
        connect(&m_holdTimer, &QTimer::timeout, this, [this] { hold(); });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            release();
            if (m_loadFinished)
                m_loadFinished(ok);
        });
    }

    QWidget *widget() override { return this; }
    void setLoadFinished(std::function<void(bool)> fn) override { m_loadFinished = std::move(fn); }
    void setFailed(std::function<void(Failure, const QString &)> fn) override { m_failed = std::move(fn); }
    void setLoadingText(const QString &text) override { m_loadingText = text; }
    qint64 rendererPid() const override { return m_page ? m_page->renderProcessPid() : 0; }
    void load(const QUrl &url) override
    {
        // Each report gets a page and a renderer of its own: a long report's memory goes with its renderer, and
        // the next one is not built beside what is left of it. The page's root is never kept out of layout: held
        // back so and laid out whole at the end, a long report took more memory than the renderer may have.
        release();
        if (!m_page->url().isEmpty())
            newPage();
        m_loading = true;
        QWebEngineView::load(url);
        if (isVisible())
            m_holdTimer.start(kFirstScreenMs);
    }
    QUrl url() const override { return QWebEngineView::url(); }

    void runScript(const QString &script, std::function<void(const QVariant &)> answer) override
    {
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, std::move(answer));
    }

    void print(QPrinter *printer, std::function<void(bool)> done) override
    {
        page()->printToPdf(
            [printer, done = std::move(done)](const QByteArray &pdf) { done(drawPages(pdf, printer)); },
            printer->pageLayout(), printer->pageRanges());
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QWebEngineView::showEvent(e);
        if (m_holding)
            m_page->setVisible(false);
        else if (m_loading && !m_holdTimer.isActive())
            m_holdTimer.start(kFirstScreenMs);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWebEngineView::resizeEvent(e);
        if (m_picture)
            m_picture->setGeometry(rect());
        placeNote();
    }

private:
    // While a page loads, every frame the renderer makes lays out again all the page that has come so far: a long
    // report took two to three times as long shown as hidden. So the view shows the page's first screen as it
    // comes, then keeps a picture of it in front and holds the renderer's frames back until the load has ended.
    static constexpr int kFirstScreenMs = 1000, kRetryMs = 250, kPictureAfterMs = 1000;
    void placeNote()
    {
        if (auto *note = m_picture ? m_picture->findChild<QLabel *>(QStringLiteral("loadingNote")) : nullptr) {
            note->adjustSize();
            note->move(8, qMax(0, height() - note->height() - 8));
        }
    }
    void hold()
    {
        if (!m_loading || m_holding || !isVisible())
            return;
        const QImage shot = grab().toImage();
        // Nothing painted yet (one colour throughout): looked at again shortly. A picture of nothing is never held,
        // so a page that paints late is shown as it comes.
        if (isUniform(shot)) {
            m_holdTimer.start(kRetryMs);
            return;
        }
        delete m_picture;
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("loadingPicture"));
        m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_picture->setPixmap(QPixmap::fromImage(shot));
        m_picture->setGeometry(rect());
        m_picture->show();
        // The picture is still: a line over it says that the rest of the report is coming.
        auto *note = new QLabel(m_loadingText, m_picture);
        note->setObjectName(QStringLiteral("loadingNote"));
        note->setAutoFillBackground(true);
        note->setMargin(6);
        note->setStyleSheet(QStringLiteral("QLabel { background: #fff8c4; color: black; border: 1px solid #a08c00; }"));
        note->show();
        placeNote();
        m_holding = true;
        m_page->setVisible(false);
    }
    // The live page again, its picture taken away once the page has had time to paint.
    void release()
    {
        m_holdTimer.stop();
        m_loading = false;
        if (!m_holding)
            return;
        m_holding = false;
        if (isVisible())
            m_page->setVisible(true);
        if (m_picture) {
            QLabel *picture = m_picture;
            m_picture = nullptr;
            QTimer::singleShot(kPictureAfterMs, picture, &QObject::deleteLater);
        }
    }
    static bool isUniform(const QImage &image)
    {
        const QImage im = image.convertToFormat(QImage::Format_RGB32);
        if (im.isNull())
            return true;
        const QRgb first = im.pixel(0, 0);
        for (int y = 0; y < im.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(im.constScanLine(y));
            for (int x = 0; x < im.width(); ++x)
                if (line[x] != first)
                    return false;
        }
        return true;
    }

    // The page before goes, and its renderer with it. The profile must outlive the pages: children go in the order
    // they came, so it joins the view again after each new page.
    void newPage()
    {
        QPointer<QWebEnginePage> before = m_page;
        m_page = new ReportPage(m_profile, this);
        // A failed load, not one stopped for the next; and the renderer's end, however it came.
        connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && m_failed)
                m_failed(Failure::LoadFailed, info.errorString());
        });
        connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                    release();
                    static const char *const names[] = {"normal end", "abnormal end", "crash", "killed"};
                    const QString detail = QLatin1String(names[qBound(0, int(status), 3)]) +
                                           QStringLiteral(", exit code ") + QString::number(code);
                    if (m_failed)
                        m_failed(Failure::RendererGone, detail);
                });
        setPage(m_page);
        delete before.data();
        m_profile->setParent(nullptr);
        m_profile->setParent(this);
    }

    QWebEngineProfile *m_profile;
    QWebEnginePage *m_page = nullptr;
    // A load running, its frames held back, the picture in front meanwhile.
    bool m_loading = false, m_holding = false;
    QTimer m_holdTimer;
    QLabel *m_picture = nullptr;
    QString m_loadingText;
    std::function<void(bool)> m_loadFinished;
    std::function<void(Failure, const QString &)> m_failed;
};

} // namespace

extern "C" Q_DECL_EXPORT TReportView *vantrelMakeReportView(QWidget *parent)
{
    // The engine renders through OpenGL; linked to a program it would choose so before the application object.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return new ReportWebView(parent);
}
