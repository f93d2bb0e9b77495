/*
 * Shows the task list with its Gantt strip as report pages, prints them and saves the whole report
 * as one picture. RenderPages is the centre: it copies the list into a TReportInput, lays it out
 * as a table for the printer's page, and either cuts it into page slices for the preview or paints
 * it on the printer. The page buttons then draw a single slice from the kept table, while the
 * setup buttons render anew. Table, geometry, slices and CurrentPage belong together and are
 * replaced by a preview run; printing uses its own table and leaves them alone.
 */
#include "ReportViewForm.h"

#include "BuildHelpers.h"
#include "DiagrammSetupForm.h"
#include "GanttStrip.h"
#include "ImageList.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "PictureWindow.h"
#include "PleaseWaitForm.h"
#include "TskListView.h"

#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

using namespace LinearDiagram;

namespace {

using PictureWindow::lang;
using PictureWindow::tell;

constexpr int kMarginsLine = 2589, kTooLargeLine = 2590, kNotWrittenLine = 2591, kNotPrintedLine = 2431;

int screenDpi(bool y)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const double d = s ? (y ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX()) : 96;
    // Rounded to the nearest whole number, so 95.6 gives 96; without a screen or with a value that
    // is not positive, 96 is used.
    return d > 0 ? int(d + 0.5) : 96;
}

TFontRules fontRules(const TFormMain &m)
{
    TFontRules r;
    // Without a list the application's default font is used, so the rules are complete in either
    // case.
    r.listFont = m.ListViewTasks ? m.ListViewTasks->font() : QFont();
    r.dpi = screenDpi(true);
    r.ObjTreeCustomize = m.ObjTreeCustomize;
    r.ObjTreeItemsColorMask = m.ObjTreeItemsColorMask;
    for (size_t i = 0; i < 12; ++i) {
        r.FontName[i] = m.ObjTreeFontName[i];
        r.FontSize[i] = m.ObjTreeFontSize[i];
        r.FontColor[i] = m.ObjTreeFontColor[i];
        r.Bold[i] = m.ObjTreeFontBold[i];
        r.Italic[i] = m.ObjTreeFontItalic[i];
        r.Underline[i] = m.ObjTreeFontUnderline[i];
        r.Strikeout[i] = m.ObjTreeFontStrikeout[i];
    }
    return r;
}

// What the report reads from the list and the strip, taken as it stands now.
TReportInput takeInput(TFormMain &m)
{
    // A full copy of texts, images and widths, so the pages no longer depend on the list once it
    // is taken; the report must be rendered again to show later changes. Without a list the input
    // stays empty.
    TReportInput in;
    TTskListView *list = m.ListViewTasks;
    if (!list)
        return in;
    in.nameHeader = list->headerItem()->text(0);
    // Starts at 1 because the name column has its heading in nameHeader.
    for (int k = 1; k <= kExtraColumns; ++k)
        in.headers[size_t(k)] = m.Lang(columnSpec(k).keyLine);
    // A hidden column is passed with width 0, whatever width it had when shown.
    for (int c = 0; c <= 16; ++c)
        in.listColumnWidths[size_t(c)] = list->isColumnHidden(c) ? 0 : list->columnWidth(c);
    TGanttModel *strip = m.lvGantt ? m.lvGantt->ganttModel() : nullptr;
    // Periods go into the report when the strip has shown its rows; otherwise the captions and the
    // rows' cells stay empty.
    const bool periods = strip && strip->rowsShown();
    if (periods)
        in.periodCaptions = strip->layout().captions;
    in.periodWidth = m.GanttColumnWidth;
    const int n = list->topLevelItemCount();
    in.rows.resize(size_t(n));
    for (int r = 0; r < n; ++r) {
        const TTskListItem *item = list->topLevelItem(r);
        TReportRow &row = in.rows[size_t(r)];
        row.caption = item->text(0);
        row.indent = item->data(0, TskListRoles::IndentRole).toInt();
        row.image = ItemData::imageIndex(item);
        // Sub-item s comes from column s + 1, column 0 being the caption. -1 marks a cell without
        // an image.
        for (int s = 0; s <= 20; ++s) {
            row.sub[size_t(s)] = item->text(s + 1);
            const QVariant img = item->data(s + 1, ItemData::ImageIndexRole);
            row.subImage[size_t(s)] = img.isValid() ? img.toInt() : -1;
        }
        // The strip is filled separately from the list and may have fewer rows, so the row number
        // is tested before its positions are read.
        if (periods && r < strip->rowCount()) {
            const Gantt::TPositions &p = strip->positionsOf(r);
            if (!p.empty()) {
                const int count = strip->periodCount();
                // A row with positions gets one cell image per period, asked for by numbers from
                // 1; a row without them keeps an empty vector.
                row.gantt.resize(size_t(count));
                for (int c = 0; c < count; ++c)
                    row.gantt[size_t(c)] = qint16(Gantt::cellImage(p, c + 1));
            }
        }
    }
    const TTskListItem *current = list->currentItem();
    in.selected = current ? list->indexOfTopLevelItem(current) : -1;
    return in;
}

} // namespace

// ---- the image view ----

TImageEnView::TImageEnView(QWidget *parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    // One pixmap item serves for the view's lifetime; setPicture changes its content, and the
    // shadow set below stays on it.
    m_item = scene()->addPixmap(QPixmap());
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(5, 5);
    m_item->setGraphicsEffect(shadow);
}

void TImageEnView::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_item->setPixmap(QPixmap::fromImage(picture));
    // 20 pixels are left free on each side, so a picture of 800 by 600 gets a scene of 840 by 640.
    // The shadow, moved by 5 and blurred by 12, has room there.
    scene()->setSceneRect(QRectF(-20, -20, picture.width() + 40, picture.height() + 40));
    // Puts the zoom in force on the new picture, so turning a page keeps the size the user chose.
    setZoom(m_zoom);
}

void TImageEnView::setZoom(double percent)
{
    // The limits are held here, so callers can multiply or divide the zoom without testing it.
    m_zoom = std::clamp(percent, 1.0, 6400.0);
    setTransform(QTransform::fromScale(m_zoom / 100, m_zoom / 100));
}

void TImageEnView::fit()
{
    if (m_picture.isNull())
        return;
    const QSize v = viewport()->size();
    // The smaller ratio wins so that both sides fit: a picture of 1600 by 2400 in a view of 800 by
    // 600 allows 50 and 25 percent, and 25 is set.
    setZoom(100 * std::min(double(v.width()) / m_picture.width(), double(v.height()) / m_picture.height()));
}

void TImageEnView::fitWidth()
{
    // A missing picture has width 0, so the test also keeps the division from failing.
    if (!m_picture.isNull())
        setZoom(100.0 * viewport()->width() / m_picture.width());
}

void TImageEnView::fitHeight()
{
    if (!m_picture.isNull())
        setZoom(100.0 * viewport()->height() / m_picture.height());
}

void TImageEnView::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // The two factors undo one another: 100 goes to 125 and back to 100. Without Ctrl the
        // wheel scrolls as usual.
        setZoom(m_zoom * (e->angleDelta().y() > 0 ? 1.25 : 0.8));
        e->accept();
        return;
    }
    QGraphicsView::wheelEvent(e);
}

// ---- the window ----

TReportViewForm::TReportViewForm(TFormMain *owner) : QDialog(owner), m_main(owner)
{
    PictureWindow::frame(this, "ReportViewForm", 1328);
    ToolBar1 = Build::toolBar(this, "ToolBar1");
    ToolButton1 = Build::barButton(ToolBar1, this, "ToolButton1", lang(2406), "process-stop",
                                   &TReportViewForm::ToolButton1Click);
    ToolBar1->addSeparator();
    tbFirstPage = Build::barButton(ToolBar1, this, "tbFirstPage", lang(2576), "go-first",
                                   &TReportViewForm::tbFirstPageClick);
    tbPrevPage = Build::barButton(ToolBar1, this, "tbPrevPage", lang(2577), "go-previous",
                                  &TReportViewForm::tbPrevPageClick);
    tbNextPage = Build::barButton(ToolBar1, this, "tbNextPage", lang(2578), "go-next",
                                  &TReportViewForm::tbNextPageClick);
    tbLastPage = Build::barButton(ToolBar1, this, "tbLastPage", lang(2579), "go-last",
                                  &TReportViewForm::tbLastPageClick);
    ToolBar1->addSeparator();
    tbFitPage = Build::barButton(ToolBar1, this, "tbFitPage", lang(2580), "zoom-fit-best",
                                 &TReportViewForm::tbFitPageClick);
    tbFitToWidthPage = Build::barButton(ToolBar1, this, "tbFitToWidthPage", lang(2581), "zoom-fit-width",
                                        &TReportViewForm::tbFitToWidthPageClick);
    tbFitToHeightPage = Build::barButton(ToolBar1, this, "tbFitToHeightPage", lang(2582), "zoom-fit-height",
                                         &TReportViewForm::tbFitToHeightPageClick);
    ToolBar1->addSeparator();
    tbZoomPagePlus = Build::barButton(ToolBar1, this, "tbZoomPagePlus", lang(2583), "zoom-in",
                                      &TReportViewForm::tbZoomPagePlusClick);
    tbZoomPage100 = Build::barButton(ToolBar1, this, "tbZoomPage100", lang(2584), "zoom-original",
                                     &TReportViewForm::tbZoomPage100Click);
    tbZoomPageMinus = Build::barButton(ToolBar1, this, "tbZoomPageMinus", lang(2585), "zoom-out",
                                       &TReportViewForm::tbZoomPageMinusClick);
    ToolBar1->addSeparator();
    tbSetupDiagram = Build::barButton(ToolBar1, this, "tbSetupDiagram", lang(2586), "configure",
                                      &TReportViewForm::tbSetupDiagramClick);
    tbSetupPage = Build::barButton(ToolBar1, this, "tbSetupPage", lang(2409), "document-page-setup",
                                   &TReportViewForm::tbSetupPageClick);
    tbSetupPrinter = Build::barButton(ToolBar1, this, "tbSetupPrinter", lang(550), "document-properties",
                                      &TReportViewForm::tbSetupPrinterClick);
    ToolBar1->addSeparator();
    tbPrintPage = Build::barButton(ToolBar1, this, "tbPrintPage", lang(2410), "document-print",
                                   &TReportViewForm::tbPrintPageClick);
    ToolBar1->addSeparator();
    tbSaveToImage = Build::barButton(ToolBar1, this, "tbSaveToImage", lang(2411), "document-save-as",
                                     &TReportViewForm::tbSaveToImageClick);

    ImageEnView = new TImageEnView(this);
    ImageEnView->setObjectName(QStringLiteral("ImageEnView"));
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    SaveDialog = PictureWindow::saveDialog(this);
    QVBoxLayout *top = PictureWindow::layout(this, ToolBar1);
    top->addWidget(ImageEnView, 1);
    top->addWidget(StatusBar);
    // The page buttons stay grey until RenderPages has pages to turn.
    setNavigation(false, false);
    FormCreate();
}

TReportViewForm::~TReportViewForm() = default;

// Called from the constructor alone, so the window takes the main window's bounds once and keeps
// its own place later.
void TReportViewForm::FormCreate() { PictureWindow::fitOwner(this); }

// The first flag covers both buttons that go back, the second both that go forward.
void TReportViewForm::setNavigation(bool first, bool last)
{
    tbFirstPage->setEnabled(first);
    tbPrevPage->setEnabled(first);
    tbNextPage->setEnabled(last);
    tbLastPage->setEnabled(last);
}

QImage TReportViewForm::PageImage(int n) const
{
    // Before the first preview and for a number outside the pages the result is a null image,
    // which the view shows as nothing.
    if (!m_table || n < 0 || n >= PageCount)
        return QImage();
    const TImageList *icons = m_main ? m_main->usrImageList : nullptr;
    // An icon list that is missing gives empty pixmaps, so the table can be painted without
    // testing for it.
    const auto icon = [icons](int k) { return icons ? icons->pixmap(k) : QPixmap(); };
    // In one-page mode m_slices is empty, so this must return before the slice is looked up.
    if (m_onePage)
        return onePage(*m_table, m_geometry, icon, m_ganttImages);
    return slicePage(*m_table, m_geometry, m_slices[size_t(n)], icon, m_ganttImages);
}

// Paints the whole table at its layout size, without page cuts or margins. A null image means
// there is no table or the size is over a limit; for the size, the reason goes to why if the
// caller passed one.
QImage TReportViewForm::ReportPicture(QString *why) const
{
    if (!m_table)
        return QImage();
    const int W = m_table->width(), H = m_table->height();
    // The product is made in 64 bits: 50000 by 50000 is 2500000000, more than an int holds.
    if (qint64(W) * H > kMaxPicturePixels || W > kMaxPictureSide || H > kMaxPictureSide) {
        if (why)
            *why = lang(kTooLargeLine).replace(QLatin1String("%1"), QString::number(W)).replace(QLatin1String("%2"), QString::number(H));
        return QImage();
    }
    QImage picture(W, H, QImage::Format_RGB32);
    // A new QImage has undefined content, so it is filled before the table is painted over it.
    picture.fill(Qt::white);
    QPainter p(&picture);
    const TImageList *icons = m_main ? m_main->usrImageList : nullptr;
    m_table->paint(p, QRect(0, 0, W, H), [icons](int k) { return icons ? icons->pixmap(k) : QPixmap(); },
                   m_ganttImages);
    return picture;
}

void TReportViewForm::savePendingPicture()
{
    // Cleared first, so a picture that is too large or cannot be written is not tried again at the
    // next rendering.
    SaveImagePending = false;
    QString why;
    const QImage picture = ReportPicture(&why);
    if (picture.isNull()) {
        tell(why);
        return;
    }
    QString error;
    if (!savePicture(picture, SaveImageName, &error)) {
        if (m_main)
            m_main->WriteTrace(QStringLiteral("Linear diagram: picture not written: ") + SaveImageName + QStringLiteral(": ") + error);
        tell(lang(kNotWrittenLine).replace(QLatin1String("%1"), SaveImageName) + u'\n' + error);
    }
}

// With print 0 the preview is built anew and shown from its first page; with 1 the print dialog
// comes first and the report goes to the printer. False means cancelled, no area left by the
// margins, or a failed print.
bool TReportViewForm::RenderPages(int print)
{
    // Page and button states are remembered before they are changed, so the early ways out can put
    // the preview back as it was.
    const int shownPage = CurrentPage;
    const bool hadFirst = tbFirstPage->isEnabled(), hadLast = tbNextPage->isEnabled();
    setNavigation(false, false);
    if (!m_main)
        return false;
    QPrinter &printer = m_main->MainPrinter();
    // Comes before CurrentPage is touched, so after a cancel just the buttons have to be restored.
    if (print == 1 && MsgDlg::execDialog(&m_main->PrintDialog()) != QDialog::Accepted) {
        setNavigation(hadFirst, hadLast);
        return false;
    }
    PleaseWait wait;
    CurrentPage = -1;
    // With the full page on, the painter's origin is the corner of the paper and the margins are
    // applied by the geometry alone. It must be set before the page is measured.
    printer.setFullPage(true);
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const TPageGeometry g =
        pageGeometry(printer.resolution(), printer.resolution(), paper.width(), paper.height(), screenDpi(false),
                     screenDpi(true), m_main->PrintMarginLeft, m_main->PrintMarginRigth, m_main->PrintMarginTop,
                     m_main->PrintMarginBottom);
    if (!g.valid()) {
        // The field was set to -1 above; the max keeps it from staying negative when no page had
        // been shown before.
        CurrentPage = std::max(shownPage, 0);
        setNavigation(hadFirst, hadLast);
        m_main->WriteTrace(QStringLiteral("Linear diagram: the margins leave no print area"));
        tell(lang(kMarginsLine));
        return false;
    }
    // The strip's images are made at the first rendering and reused by later previews and prints.
    if (m_ganttImages.empty())
        m_ganttImages = Gantt::makeImages();
    if (print == 0) {
        m_input = takeInput(*m_main);
        m_geometry = g;
        // The layout needs the input and the geometry's page width, so it follows both. Assigning
        // it drops the previous table, and the slices below have to be cut again from the new one.
        m_table = std::make_unique<TTable>(m_input, Settings, fontRules(*m_main), g.Xs);
        // A picture asked for by the save button is written here, from the table just laid out, so
        // it matches the pages shown next.
        if (SaveImagePending)
            savePendingPicture();
        m_onePage = Settings.ReportScaling == 0;
        // A scaling of 0 puts the report on a single page, which needs no slices; otherwise there
        // is one page per slice.
        m_slices = m_onePage ? std::vector<QRect>() : slices(*m_table, g.Xs, g.Vs);
        PageCount = m_onePage ? 1 : int(m_slices.size());
        CurrentPage = 0;
        showPage();
        setNavigation(false, PageCount > 1);
        ShowPageCaption();
        ImageEnView->setZoom(100);
        return true;
    }
    // Printing lays the list out afresh at the printer's page, as the preview does.
    const TReportInput in = takeInput(*m_main);
    // The print has its own input, settings copy and table. The preview's m_table and m_slices
    // stay as they are, so its page can go on being shown afterwards.
    TReportSettings settings = Settings;
    const TTable table(in, settings, fontRules(*m_main), g.Xs);
    const TImageList *icons = m_main->usrImageList;
    const auto icon = [icons](int k) { return icons ? icons->pixmap(k) : QPixmap(); };
    bool ok = true;
    {
        QPainter p;
        if (!p.begin(&printer)) {
            ok = false;
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (Settings.ReportScaling == 0) {
                // The table is stretched or shrunk into the target rectangle: first moved to its
                // corner, then scaled by target size over table size. The max keeps an empty table
                // from dividing by zero.
                const QRect target = onePagePrint(g, table.width(), table.height());
                p.translate(target.topLeft());
                p.scale(double(target.width()) / std::max(table.width(), 1),
                        double(target.height()) / std::max(table.height(), 1));
                table.paint(p, QRect(0, 0, table.width(), table.height()), icon, m_ganttImages);
            } else {
                const std::vector<QRect> pieces = slices(table, g.Xs, g.Vs);
                // The slices are measured in layout units and the paper in printer dots. If the
                // page is 700 units wide and 4200 dots on paper, sx is 6.
                const double sx = double(g.Up) / g.Xs, sy = double(g.Rp) / g.Vs;
                for (size_t k = 0; k < pieces.size() && ok; ++k) {
                    // begin has already opened the first page, so a new one is asked for from the
                    // second slice on.
                    if (k > 0 && !printer.newPage())
                        ok = false;
                    // Saved and restored around a page, or the shifts and scales of one page would
                    // add to the next.
                    p.save();
                    p.translate(g.left, g.top);
                    p.scale(sx, sy);
                    // Set before the shift to the slice, so the clip lies at the page's print
                    // area. The shift then brings the slice's corner there: a slice starting at x
                    // = 700 is moved by -700, and its neighbours are cut off.
                    p.setClipRect(QRect(0, 0, pieces[k].width(), pieces[k].height()));
                    p.translate(-pieces[k].topLeft());
                    table.paint(p, pieces[k], icon, m_ganttImages);
                    p.restore();
                }
            }
            // end stands first so that it runs even after a failed page; the other order would
            // skip it when ok is false.
            ok = p.end() && ok;
        }
    }
    // The preview's page stays shown with its navigation.
    CurrentPage = std::max(shownPage, 0);
    // Worked out from the page still shown: on page 2 of 3, index 1, both directions are enabled.
    setNavigation(CurrentPage > 0, CurrentPage < PageCount - 1);
    if (!ok) {
        m_main->WriteTrace(QStringLiteral("Linear diagram: not printed"));
        tell(lang(kNotPrintedLine));
    }
    return ok;
}

void TReportViewForm::showPage()
{
    // The page is painted when it is turned to; no finished page images are kept.
    ImageEnView->setPicture(PageImage(CurrentPage));
}

void TReportViewForm::ShowPageCaption()
{
    // Pages count from 0 inside and from 1 for the user: index 0 of three pages is shown as 1 and
    // 3.
    StatusBar->showMessage(lang(2587).replace(QLatin1String("%1"), QString::number(CurrentPage + 1))
                               .replace(QLatin1String("%2"), QString::number(PageCount)));
}

void TReportViewForm::ToolButton1Click()
{
    // Nothing was written beside the program: the pages go with the window's picture.
    ImageEnView->setPicture(QImage());
    done(QDialog::Accepted);
}

void TReportViewForm::tbFirstPageClick()
{
    // Without pages there is nothing to go to, and the index and buttons stay as they are.
    if (PageCount <= 0)
        return;
    CurrentPage = 0;
    showPage();
    setNavigation(false, PageCount > 1);
    ShowPageCaption();
}

void TReportViewForm::tbPrevPageClick()
{
    if (CurrentPage <= 0)
        return;
    --CurrentPage;
    showPage();
    // After a step back there is a later page for certain, so the forward buttons are simply
    // enabled.
    setNavigation(CurrentPage > 0, true);
    ShowPageCaption();
}

void TReportViewForm::tbNextPageClick()
{
    // Also stops when there are no pages: with a count of 0 the limit is -1, and an index of 0 is
    // already past it.
    if (CurrentPage >= PageCount - 1)
        return;
    ++CurrentPage;
    showPage();
    setNavigation(true, CurrentPage < PageCount - 1);
    ShowPageCaption();
}

void TReportViewForm::tbLastPageClick()
{
    if (PageCount <= 0)
        return;
    // With a single page this is index 0, and the back buttons stay grey.
    CurrentPage = PageCount - 1;
    showPage();
    setNavigation(PageCount > 1, false);
    ShowPageCaption();
}

void TReportViewForm::tbFitPageClick() { ImageEnView->fit(); }
void TReportViewForm::tbFitToWidthPageClick() { ImageEnView->fitWidth(); }
void TReportViewForm::tbFitToHeightPageClick() { ImageEnView->fitHeight(); }
// Doubling starts from the present zoom, also after a fit or a Ctrl wheel turn; setZoom stops it
// at 6400 percent, and halving at 1.
void TReportViewForm::tbZoomPagePlusClick() { ImageEnView->setZoom(ImageEnView->zoom() * 2); }
void TReportViewForm::tbZoomPage100Click() { ImageEnView->setZoom(100); }
void TReportViewForm::tbZoomPageMinusClick() { ImageEnView->setZoom(ImageEnView->zoom() / 2); }

void TReportViewForm::tbSetupDiagramClick()
{
    // Rendered again after OK alone; a cancelled dialog leaves page and zoom as they were.
    if (m_main && MsgDlg::execDialog(&m_main->DiagrammSetup()) == QDialog::Accepted)
        RenderPages(0);
}

void TReportViewForm::tbSetupPageClick()
{
    if (!m_main)
        return;
    m_main->PageSetupClick();
    // The page setup gives no answer that is looked at here, so the preview is rendered in any
    // case and returns to the first page at 100 percent.
    RenderPages(0);
}

void TReportViewForm::tbSetupPrinterClick()
{
    if (!m_main)
        return;
    m_main->PrintSetupClick();
    RenderPages(0);
}

void TReportViewForm::tbPrintPageClick() { RenderPages(1); }

void TReportViewForm::tbSaveToImageClick()
{
    const QString name = PictureWindow::askPictureName(SaveDialog);
    if (name.isEmpty())
        return;
    // The name must be set before RenderPages, which writes the picture while it renders. Saving
    // therefore lays the list out afresh and brings the preview back to its first page.
    SaveImageName = name;
    SaveImagePending = true;
    RenderPages(0);
}
