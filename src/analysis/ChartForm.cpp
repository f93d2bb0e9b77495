/*
 * Shows the data of a chart definition in a dialog, from which it can be printed or saved as a
 * picture. OpenChart connects on its own connection, has load fill the definition and data
 * members, and tells the user the reason when nothing can be drawn. Otherwise FillChartSeries
 * turns those members into Qt series and axes by the chart kind. Printing and saving work from the
 * chart view, not from the data, so they give what was last drawn. CloseChart drops the connection
 * and leaves the drawing.
 */
#include "ChartForm.h"

#include "BuildHelpers.h"
#include "Dbsqlwork2unit.h"
#include "LinearDiagram.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "DbSession.h"
#include "PictureWindow.h"
#include "StatementLimit.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QStackedBarSeries>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

using namespace Charts;

namespace {

using PictureWindow::lang;
using PictureWindow::tell;

// Numbers of the texts fetched through lang(). The placeholder differs by text: %s is filled in
// for the select, table and stopped lines, %1 for the short-rows and not-written lines.
constexpr int kFieldsLine = 2595, kKindLine = 2593, kDivisorLine = 2594, kFailedLine = 2596,
              kShortLine = 2597, kNotWrittenLine = 2591, kNotPrintedLine = 2431, kMarginsLine = 2589,
              kNotSelectLine = 2827, kNotReadOnlyLine = 2828, kWriteRefusedLine = 2829, kStoppedLine = 1952,
              kRefusedTableLine = 1953;

QChar decimalSeparator() { return LocaleProvider::decimalSeparator(); }

// Beyond this many points the labels and marks would cover one another: the axis shows numbers, no marks.
constexpr size_t kMaxLabels = 100;

// The labels of the x/y points on the bottom axis where their x grow; plain numbers otherwise.
QAbstractAxis *xAxis(const std::vector<TPoint> &a, const std::vector<TPoint> &b)
{
    std::vector<TPoint> all = a;
    all.insert(all.end(), b.begin(), b.end());
    // Both series are merged and sorted, because category boundaries must rise along the axis.
    std::sort(all.begin(), all.end(), [](const TPoint &p, const TPoint &q) { return p.x < q.x; });
    bool growing = !all.empty() && all.size() <= kMaxLabels;
    // Equal x values count as not growing: series with x 1, 2 and 2, 3 merge to 1, 2, 2, 3 and get
    // the plain number axis.
    for (size_t i = 1; i < all.size(); ++i)
        growing = growing && all[i].x > all[i - 1].x;
    // An empty set leaves here as well, so front() and back() below have a point to read.
    if (!growing)
        return new QValueAxis;
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(all.front().x);
    for (const TPoint &p : all)
        axis->append(p.label.isEmpty() ? QString::number(p.x) : p.label, p.x);
    axis->setRange(all.front().x, all.back().x);
    return axis;
}

// Counts the 0 and # signs directly after the first point: "0.##" gives 2, "0.0 %" gives 1, and a
// format without a point gives 0.
int decimalsOf(const QString &format)
{
    const qsizetype point = format.indexOf(u'.');
    int n = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
            ++n;
    return n;
}

} // namespace

TChartForm::TChartForm(TFormMain *owner) : QDialog(owner), m_main(owner)
{
    PictureWindow::frame(this, "ChartForm", 2588);
    ToolBar1 = Build::toolBar(this, "ToolBar1");
    ToolButton1 = Build::barButton(ToolBar1, this, "ToolButton1", lang(2406), "process-stop",
                                   &TChartForm::ToolButton1Click);
    ToolBar1->addSeparator();
    ToolButton3 = Build::barButton(ToolBar1, this, "ToolButton3", lang(550), "document-properties",
                                   &TChartForm::ToolButton3Click);
    ToolButton4 = Build::barButton(ToolBar1, this, "ToolButton4", lang(2410), "document-print",
                                   &TChartForm::ToolButton4Click);
    ToolBar1->addSeparator();
    ToolButton6 = Build::barButton(ToolBar1, this, "ToolButton6", lang(2411), "document-save-as",
                                   &TChartForm::ToolButton6Click);

    auto *chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    chart->setTitleFont(title);
    chart->setTitleBrush(QColor(0, 0, 255));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    // The view takes ownership of the chart, and the dialog owns the view.
    Chart = new QChartView(chart, this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setFrameShape(QFrame::Panel);
    Chart->setFrameShadow(QFrame::Sunken);

    SaveDialog = PictureWindow::saveDialog(this);
    PictureWindow::layout(this, ToolBar1)->addWidget(Chart, 1);
    FormCreate();
}

TChartForm::~TChartForm() = default;

void TChartForm::FormCreate() { PictureWindow::fitOwner(this); }

bool TChartForm::OpenChart(const QString &text)
{
    // The session's login values are used when there is a session, else those held by the main
    // form. Assigning here also destroys the connection of an earlier OpenChart.
    ChartDB = std::make_unique<TMySQLDB>(m_main->Session ? m_main->Session->HostName : m_main->HostName,
                                         m_main->Session ? m_main->Session->DBUser : m_main->DBUser,
                                         m_main->Session ? m_main->Session->DBPwd : m_main->DBPwd,
                                         m_main->Session ? m_main->Session->DBName : m_main->DBName);
    ChartDB->Connect();
    const QString folder = m_main->eTFName ? m_main->eTFName->text() : QString();
    Chart->chart()->removeAllSeries();
    // removeAxis hands the axis back to the caller, hence the delete. The old series and axes must
    // go first, because FillChartSeries only adds to the chart.
    for (QAbstractAxis *a : Chart->chart()->axes())
        Chart->chart()->removeAxis(a), delete a;
    // Two kinds of failure come back: the returned fault, and the stopped, writeRefused and error
    // members of m_data. The faults are tested first; refusedWord is read from m_data even when
    // there is a fault.
    const TFault fault = load(*ChartDB, text, m_main->CurrentTFID, folder, decimalSeparator(), m_def, m_data);
    if (fault == TFault::NotOneSelect || fault == TFault::NotReadOnly) {
        tell(fault == TFault::NotOneSelect ? lang(kNotSelectLine).replace(QLatin1String("%s"), m_data.refusedWord)
                                           : lang(kNotReadOnlyLine));
        return false;
    }
    if (fault == TFault::RefusedTable) {
        tell(lang(kRefusedTableLine).replace(QLatin1String("%s"), m_data.refusedWord));
        return false;
    }
    if (fault != TFault::None) {
        // Whatever fault is left after Fields and Kind gets the divisor text, so a new TFault
        // value needs its own branch before this line.
        const int line = fault == TFault::Fields ? kFieldsLine : fault == TFault::Kind ? kKindLine : kDivisorLine;
        tell(lang(line));
        return false;
    }
    if (m_data.stopped) {
        tell(lang(kStoppedLine).replace(QLatin1String("%s"), QString::number(StatementLimit::seconds())));
        return false;
    }
    if (m_data.writeRefused) {
        tell(lang(kWriteRefusedLine));
        return false;
    }
    if (!m_data.error.isEmpty()) {
        tell(lang(kFailedLine) + u'\n' + m_data.error);
        return false;
    }
    FillChartSeries();
    // Short rows do not fail the chart: the user is told their number after the series are filled,
    // and the answer is still true.
    if (m_data.shortRows > 0)
        tell(lang(kShortLine).replace(QLatin1String("%1"), QString::number(m_data.shortRows)));
    return true;
}

// Expects a chart emptied by OpenChart and m_data filled without failure. In each case a series is
// added to the chart before its axes are attached, since Qt attaches an axis only when both belong
// to the same chart.
void TChartForm::FillChartSeries()
{
    QChart *chart = Chart->chart();
    // Escaped before the line breaks are put in; the other way round the break tags would be
    // escaped too and show as text.
    QString title = m_data.title.toHtmlEscaped();
    chart->setTitle(title.replace(u'\n', QStringLiteral("<br>")));
    const int decimals = decimalsOf(m_def.valueFormat);
    const QChar sep = decimalSeparator();
    const std::vector<TPoint> &first = m_data.series[0];
    switch (m_data.kind) {
    case ckPie: {
        auto *s = new QPieSeries;
        // The percentages run parallel to the points: pc[i] belongs to first[i].
        const std::vector<double> pc = percentages(first);
        for (size_t i = 0; i < first.size(); ++i) {
            // A negative value becomes an empty slice, as a pie has no place for it.
            QPieSlice *slice = s->append(first[i].label, std::max(first[i].y, 0.0));
            // Replaces the bare label given to append; a point "Paint" with 12.5 percent reads
            // "Paint: 12.5 %".
            slice->setLabel(first[i].label + QStringLiteral(": ") + formatValue(pc[i], QStringLiteral("0.##"), sep) +
                            QStringLiteral(" %"));
            slice->setLabelVisible(true);
        }
        chart->addSeries(s);
        chart->legend()->setVisible(true);
        break;
    }
    case ckBar:
    case ckTwoBars: {
        QStringList labels;
        for (const TPoint &p : first)
            labels << p.label;
        QAbstractBarSeries *s = nullptr;
        // Past the limit one set holds all the values in one colour. The branch below needs a
        // value for every pair of points, 10,000 for 100 points, which would grow with the square
        // of the count.
        if (m_data.kind == ckBar && first.size() > kMaxLabels) {
            s = new QBarSeries;
            auto *set = new QBarSet(QString());
            for (const TPoint &p : first)
                *set << p.y;
            s->append(set);
        } else if (m_data.kind == ckBar) {
            // A colour for every point: one set per point, each standing at its own category.
            s = new QStackedBarSeries;
            for (size_t i = 0; i < first.size(); ++i) {
                auto *set = new QBarSet(first[i].label);
                // Values 5, 7, 2 give the sets 5 0 0, 0 7 0 and 0 0 2. Stacked, the zeros add no
                // height, so each category shows one bar of full width; side by side, the sets
                // would share the width.
                for (size_t j = 0; j < first.size(); ++j)
                    *set << (i == j ? first[i].y : 0.0);
                s->append(set);
            }
        } else {
            s = new QBarSeries;
            // The categories come from the first series alone, so the values of the second are
            // matched to them by position, not by label.
            for (int k = 0; k < 2; ++k) {
                auto *set = new QBarSet(m_data.seriesTitle[k]);
                for (const TPoint &p : m_data.series[k])
                    *set << p.y;
                s->append(set);
            }
        }
        s->setLabelsVisible(first.size() <= kMaxLabels);
        // Qt counts significant digits here, not decimals, so room is added for the digits before
        // the point: a format with two decimals gives 8, one with none gives 7.
        s->setLabelsPrecision(std::max(decimals, 1) + 6);
        chart->addSeries(s);
        auto *x = new QBarCategoryAxis;
        x->append(labels);
        chart->addAxis(x, Qt::AlignBottom);
        s->attachAxis(x);
        auto *y = new QValueAxis;
        chart->addAxis(y, Qt::AlignLeft);
        s->attachAxis(y);
        break;
    }
    case ckLine: {
        auto *s = new QLineSeries;
        QStringList labels;
        for (size_t i = 0; i < first.size(); ++i) {
            // The position of the point serves as its x. A bar category axis centres category i on
            // the value i, so each point stands over its own label.
            s->append(double(i), first[i].y);
            labels << first[i].label;
        }
        s->setPointLabelsVisible(first.size() <= kMaxLabels);
        s->setPointLabelsFormat(QStringLiteral("@yPoint"));
        chart->addSeries(s);
        QAbstractAxis *x = nullptr;
        if (first.size() <= kMaxLabels) {
            auto *categories = new QBarCategoryAxis;
            categories->append(labels);
            x = categories;
        } else {
            // Too many points for labels: the axis shows the positions, counted from 0.
            x = new QValueAxis;
        }
        chart->addAxis(x, Qt::AlignBottom);
        s->attachAxis(x);
        auto *y = new QValueAxis;
        chart->addAxis(y, Qt::AlignLeft);
        s->attachAxis(y);
        break;
    }
    case ckLineXY:
    case ckTwoLinesXY: {
        // One axis serves both lines, so it is built from the points of both; its range then
        // covers the longer one. A single line passes an empty second set.
        QAbstractAxis *x = xAxis(first, m_data.kind == ckTwoLinesXY ? m_data.series[1] : std::vector<TPoint>());
        auto *y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (int k = 0; k < m_data.seriesCount; ++k) {
            auto *s = new QLineSeries;
            s->setName(m_data.seriesTitle[k]);
            for (const TPoint &p : m_data.series[k])
                s->append(p.x, p.y);
            s->setPointLabelsVisible(m_data.series[k].size() <= kMaxLabels);
            s->setPointLabelsFormat(QStringLiteral("@yPoint"));
            chart->addSeries(s);
            s->attachAxis(x);
            s->attachAxis(y);
        }
        // Only the second series stands in the legend.
        const QList<QLegendMarker *> markers = chart->legend()->markers();
        // The markers follow the order in which the series were added, so index 1 is the second
        // line. For a single line the first test holds and its marker stays visible.
        for (int i = 0; i < markers.size(); ++i)
            markers[i]->setVisible(m_data.kind != ckTwoLinesXY || i == 1);
        break;
    }
    default: break;
    }
}

// Can be called with no connection open, and more than once.
void TChartForm::CloseChart()
{
    if (ChartDB)
        ChartDB->Close();
    ChartDB.reset();
}

// Grabs the view as it stands on the screen, so the picture's size follows the window's size.
QImage TChartForm::Picture() const { return Chart->grab().toImage(); }

void TChartForm::ToolButton1Click() { done(QDialog::Accepted); }

void TChartForm::ToolButton3Click() { m_main->PrintSetupClick(); }

void TChartForm::ToolButton4Click()
{
    if (MsgDlg::execDialog(&m_main->PrintDialog()) != QDialog::Accepted)
        return;
    QPrinter &printer = m_main->MainPrinter();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the origin at the paper's corner, so that the margins below count from the paper's edge
    // and are not added to the printer's own.
    printer.setFullPage(true);
    const int dpiX = printer.resolution(), dpiY = printer.resolution();
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    // Margins are in millimetres: 10 / 254 is one inch over 25.4 mm. At 300 dpi a margin of 20
    // gives about 236 pixels. The 1 is taken off because a QRect made from two points includes the
    // second one.
    const QRect target(QPoint(dpiX * m_main->PrintMarginLeft * 10 / 254, dpiY * m_main->PrintMarginTop * 10 / 254),
                       QPoint(page.width() - dpiX * m_main->PrintMarginRigth * 10 / 254 - 1,
                              page.height() - dpiY * m_main->PrintMarginBottom * 10 / 254 - 1));
    bool ok = false;
    // Margins that together exceed the page leave no area; printing is then skipped and ok stays
    // false.
    if (target.width() > 0 && target.height() > 0) {
        QPainter p;
        if (p.begin(&printer)) {
            // The view keeps its proportions inside the target by default, so the chart may not
            // fill the whole area.
            Chart->render(&p, target);
            // Ended by hand rather than by the destructor, so that a failure on finishing reaches
            // ok.
            ok = p.end();
        }
    }
    // Restored before the messages below, which would otherwise stand under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        m_main->WriteTrace(QStringLiteral("Chart: not printed"));
        // The same area test tells the two causes apart: too large margins, or a printer that
        // failed.
        tell(lang(target.width() > 0 && target.height() > 0 ? kNotPrintedLine : kMarginsLine));
    }
}

void TChartForm::ToolButton6Click()
{
    const QString name = PictureWindow::askPictureName(SaveDialog);
    // With no name given nothing is written and nothing is told.
    if (name.isEmpty())
        return;
    QString error;
    if (!LinearDiagram::savePicture(Picture(), name, &error)) {
        m_main->WriteTrace(QStringLiteral("Chart: picture not written: ") + name + QStringLiteral(": ") + error);
        // The name is put in before the error text is joined on, so a "%1" inside the error stays
        // as it is.
        tell(lang(kNotWrittenLine).replace(QLatin1String("%1"), name) + u'\n' + error);
    }
}
