#pragma once
// The report view window of the linear diagram: the pages of the last rendering, one at a time, with zoom and
// fit; printing, the diagram and page settings, and saving the report as one picture. Pages are painted when
// they are shown or printed; nothing is written beside the program.
#include "LinearDiagram.h"

#include <QDialog>
#include <QGraphicsView>
#include <memory>

class QAction;
class QFileDialog;
class QGraphicsPixmapItem;
class QStatusBar;
class QToolBar;
class TFormMain;

// An image view: one picture on a shaded background, zoomed and fitted.
class TImageEnView : public QGraphicsView {
    Q_OBJECT
public:
    explicit TImageEnView(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    // Zoom in percent.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    void fit();
    void fitWidth();
    void fitHeight();

protected:
    void wheelEvent(QWheelEvent *e) override;

private:
    QGraphicsPixmapItem *m_item = nullptr;
    QImage m_picture;
    double m_zoom = 100;
};

class TReportViewForm : public QDialog {
    Q_OBJECT
public:
    explicit TReportViewForm(TFormMain *owner);
    ~TReportViewForm() override;

    // The report settings (the settings dialog reads and writes them).
    LinearDiagram::TReportSettings Settings;
    int CurrentPage = 0;
    int PageCount = 0;
    bool SaveImagePending = false;
    QString SaveImageName; // where the pending picture goes

    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr, *tbFirstPage = nullptr, *tbPrevPage = nullptr, *tbNextPage = nullptr,
            *tbLastPage = nullptr, *tbFitPage = nullptr, *tbFitToWidthPage = nullptr, *tbFitToHeightPage = nullptr,
            *tbZoomPagePlus = nullptr, *tbZoomPage100 = nullptr, *tbZoomPageMinus = nullptr,
            *tbSetupDiagram = nullptr, *tbSetupPage = nullptr, *tbSetupPrinter = nullptr, *tbPrintPage = nullptr,
            *tbSaveToImage = nullptr;
    TImageEnView *ImageEnView = nullptr;
    QStatusBar *StatusBar = nullptr;
    QFileDialog *SaveDialog = nullptr;

    // Renders the list: print 0 lays the pages out and shows the first, print 1 prints them. False when
    // nothing was rendered (a cancelled print dialog, a page without a print area: reported).
    bool RenderPages(int print);
    // Page n of the last preview rendering, painted now.
    QImage PageImage(int n) const;
    // The whole report as one picture; null (reported) when it is too large.
    QImage ReportPicture(QString *why = nullptr) const;
    const LinearDiagram::TTable *Table() const { return m_table.get(); }
    // What the last rendering read from the list and the strip.
    const LinearDiagram::TReportInput &Input() const { return m_input; }
    const LinearDiagram::TPageGeometry &Geometry() const { return m_geometry; }

    void FormCreate();
    void ToolButton1Click();
    void tbFirstPageClick();
    void tbPrevPageClick();
    void tbNextPageClick();
    void tbLastPageClick();
    void tbFitPageClick();
    void tbFitToWidthPageClick();
    void tbFitToHeightPageClick();
    void tbZoomPagePlusClick();
    void tbZoomPage100Click();
    void tbZoomPageMinusClick();
    void tbSetupDiagramClick();
    void tbSetupPageClick();
    void tbSetupPrinterClick();
    void tbPrintPageClick();
    void tbSaveToImageClick();
    void ShowPageCaption();

private:
    void showPage();
    void setNavigation(bool first, bool last);
    bool print();
    void savePendingPicture();
    TFormMain *m_main;
    LinearDiagram::TReportInput m_input;
    std::unique_ptr<LinearDiagram::TTable> m_table;
    LinearDiagram::TPageGeometry m_geometry;
    std::vector<QRect> m_slices;
    bool m_onePage = false;
    std::vector<QImage> m_ganttImages;
};
