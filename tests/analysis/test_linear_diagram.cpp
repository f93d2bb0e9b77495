// The linear diagram without a window: its settings files (defaults, short and reordered files), the page
// geometry, the cells and widths, the page count and width, the one-page sizes and the picture names.
#include "LinearDiagram.h"
#include "QtPrint.h"
#include "TestEnv.h"
#include "Win1251.h"

#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace LinearDiagram;

namespace {

void writeFile(const QString &path, const QStringList &lines) { ASSERT_TRUE(Win1251::writeLines(path, lines)); }

TFontRules fonts()
{
    TFontRules r;
    r.listFont = QFont(QStringLiteral("DejaVu Sans"));
    r.listFont.setPixelSize(11);
    return r;
}

TReportRow row(const QString &name, const QString &path, const QString &tfid = QStringLiteral("F1"))
{
    TReportRow r;
    r.caption = name;
    r.sub[2] = path;
    r.sub[16] = tfid;
    r.image = 3;
    return r;
}

} // namespace

TEST(LinearDiagramSettings, FilesReadWithDefaultsAndMatchedByKey)
{
    QTemporaryDir dir;
    const QString par = dir.filePath("gvd_par.val"), val = dir.filePath("gvd.val");
    // Start values; no files: the settings keep them and every column is "not shown".
    TReportSettings s;
    EXPECT_EQ(s.ReportScope, 0);
    EXPECT_EQ(s.ReportScaling, 1);
    EXPECT_EQ(s.ColumnWidthMode, 1);
    EXPECT_EQ(s.ReportColumns[0].ListColumn, 0);
    EXPECT_EQ(s.ReportColumns[1].ListColumn, 4);
    EXPECT_EQ(s.ReportColumns[13].ListColumn, 16);
    EXPECT_EQ(s.ReportColumns[15].ListColumn, 0);
    EXPECT_FALSE(readPar(par, s));
    std::vector<TValueRow> rows;
    EXPECT_FALSE(readValues(val, rows));
    ASSERT_EQ(rows.size(), 15u);
    applyColumnFormats(rows, s);
    EXPECT_EQ(s.ReportColumns[0].Format, 1);
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(s.ReportColumns[size_t(k)].Format, 0) << k;

    // Written and read back: four numbers, fifteen key=value lines in the table's order.
    s.ReportScope = 1;
    s.ReportScaling = 0;
    rows[1].value = QStringLiteral("Иконка");
    ASSERT_TRUE(writePar(par, s));
    ASSERT_TRUE(writeValues(val, rows));
    QStringList lines;
    ASSERT_TRUE(Win1251::readLines(par, lines));
    EXPECT_EQ(lines, QStringList({"1", "0", "1", "1"}));
    ASSERT_TRUE(Win1251::readLines(val, lines));
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[1], QStringLiteral("Статус=Иконка"));
    QFile raw(val);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(Win1251::encode(QStringLiteral("Приоритет=Не выводится\r\n"))));
    TReportSettings t;
    bool complete = false;
    ASSERT_TRUE(readPar(par, t, &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(t.ReportScope, 1);
    EXPECT_EQ(t.ReportScaling, 0);
    std::vector<TValueRow> back;
    ASSERT_TRUE(readValues(val, back, &complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(back, rows);
    applyColumnFormats(back, t);
    EXPECT_EQ(t.ReportColumns[2].Format, 1);

    // A short parameter file with a line that is no setting: what is missing or unreadable keeps its value.
    writeFile(par, {"1", "x"});
    TReportSettings u;
    ASSERT_TRUE(readPar(par, u, &complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(u.ReportScope, 1);
    EXPECT_EQ(u.ReportScaling, 1);
    EXPECT_EQ(u.ColumnWidthMode, 1);
    writeFile(par, {"5", "0", "0", "0"});
    ASSERT_TRUE(readPar(par, u, &complete));
    EXPECT_FALSE(complete);
    EXPECT_EQ(u.ReportScope, 1); // 5 is no choice
    EXPECT_EQ(u.ColumnWidthMode, 0);

    // A reordered, short file: each column by its key, the missing ones not shown; a value the pick list does
    // not hold (performers "in one line") gives -1.
    writeFile(val, {QStringLiteral("Описание=В столбец"), QStringLiteral("Исполнители=В строку"),
                    QStringLiteral("Результат=Название"), QStringLiteral("junk line"),
                    QStringLiteral("Приоритет=Иконка+Название")});
    ASSERT_TRUE(readValues(val, back, &complete));
    EXPECT_FALSE(complete);
    ASSERT_EQ(back.size(), 15u);
    EXPECT_EQ(back[0].key, QStringLiteral("Приоритет"));
    EXPECT_EQ(back[0].value, QStringLiteral("Иконка+Название"));
    EXPECT_EQ(back[1].value, notShown());
    applyColumnFormats(back, u);
    EXPECT_EQ(u.ReportColumns[1].Format, 3);
    EXPECT_EQ(u.ReportColumns[2].Format, 0);
    EXPECT_EQ(u.ReportColumns[7].Format, 2);
    EXPECT_EQ(u.ReportColumns[13].Format, 2);
    EXPECT_EQ(u.ReportColumns[14].Format, -1);
}

TEST(LinearDiagramGeometry, PrintAreaOrRefusal)
{
    // A4 at 600 dpi, 25 mm margins, screen 96 dpi.
    const TPageGeometry g = pageGeometry(600, 600, 4960, 7016, 96, 96, 25, 25, 25, 25);
    EXPECT_TRUE(g.valid());
    EXPECT_EQ(g.left, 590);
    EXPECT_EQ(g.Up, 4960 - 1180);
    EXPECT_EQ(g.Rp, 7016 - 1180);
    EXPECT_EQ(g.Xs, 96 * 3780 / 600);
    EXPECT_EQ(g.Vs, 96 * 5836 / 600);
    EXPECT_EQ(g.sLeft, 94);
    // Margins that leave nothing, or negative ones, are refused: no page loop runs on them.
    EXPECT_FALSE(pageGeometry(600, 600, 4960, 7016, 96, 96, 110, 110, 25, 25).valid());
    EXPECT_FALSE(pageGeometry(600, 600, 4960, 7016, 96, 96, 25, 25, 150, 150).valid());
    EXPECT_FALSE(pageGeometry(600, 600, 4960, 7016, 96, 96, -5, 25, 25, 25).valid());
    EXPECT_FALSE(pageGeometry(0, 600, 4960, 7016, 96, 96, 25, 25, 25, 25).valid());
    // A print area that is a few printer pixels wide is less than one screen pixel.
    EXPECT_FALSE(pageGeometry(600, 600, 1183, 7016, 96, 96, 25, 25, 25, 25).valid());
}

TEST(LinearDiagramCells, FormatsGiveTextIconAndOffset)
{
    TReportRow r = row("Task", "00001.00002.");
    r.indent = 2;
    r.sub[3] = "High";
    r.subImage[3] = 40;
    r.sub[5] = "10.03.2026, 09:30";
    r.sub[9] = "Done: all of it";
    r.sub[10] = "No colon";
    r.sub[15] = "a\r\nb";
    r.sub[20] = "1.2. First\r\n1.3. Second";
    struct Case {
        int column, format;
        QString text;
        int icon, offset;
    };
    const Case cases[] = {
        {0, 1, "Task", 3, 2 * 16 + 18},  {1, 1, "", 40, 0},          {1, 2, "High", -1, 0},
        {1, 3, "High", 40, 18},          {3, 1, "10.03.2026", -1, 0}, {3, 2, "10.03.2026, 09:30", -1, 0},
        {7, 2, "Done", -1, 0},           {7, 4, "Done: all of it", -1, 18}, {8, 2, "", -1, 0},
        {8, 3, "", -1, 18},              {13, 1, "a b", -1, 0},       {13, 2, "a\r\nb", -1, 0},
        {15, 1, "1.2. First, 1.3. Second", -1, 0}, {15, 0, "", -1, 0},
    };
    for (const Case &c : cases) {
        const TCell cell = LinearDiagram::cell(r, c.column, c.format);
        EXPECT_EQ(cell.text, c.text) << c.column << "/" << c.format;
        EXPECT_EQ(cell.offset, c.offset) << c.column << "/" << c.format;
        if (c.column == 0 || c.format != 4)
            EXPECT_EQ(cell.icon, c.icon) << c.column << "/" << c.format;
    }
    EXPECT_EQ(LinearDiagram::cell(r, 0, 1).iconIndent, 32);
    // Fonts: level 1 bold, level 2 dark green, customised entries from the level's slot.
    TFontRules f = fonts();
    EXPECT_TRUE(cellFont(f, 1, 0).bold());
    EXPECT_EQ(cellColor(f, 2, 0), QColor(0, 80, 0));
    EXPECT_EQ(cellColor(f, 3, 0), QColor(0, 0, 80));
    EXPECT_FALSE(cellFont(f, 1, 3).bold());
    f.ObjTreeCustomize = 1;
    f.FontColor[0] = 0x0000ff; // red in the low byte
    f.FontColor[2] = 0xff0000;
    f.Italic[2] = 1;
    EXPECT_TRUE(cellFont(f, 2, 0).italic());
    EXPECT_EQ(cellColor(f, 2, 0), QColor(0, 0, 255));
    EXPECT_EQ(cellColor(f, 2, 5), QColor(0, 0, 255)); // the level's colour under the colour mask
    f.ObjTreeItemsColorMask = 0;
    EXPECT_EQ(cellColor(f, 2, 5), QColor(255, 0, 0));
}

TEST(LinearDiagramLayout, RowsWidthsAndHeights)
{
    TReportInput in;
    in.rows = {row("One", "00001."), row("Two", "00002."), row("Two.a", "00002.00001."),
               row("Two.b", "00002.00002."), row("Three", "00003.")};
    in.rows[2].indent = 1;
    in.rows[1].sub[4] = "Open";
    in.rows[1].subImage[4] = 7;
    in.periodCaptions = {"Jan", "Feb", "Mar"};
    in.listColumnWidths.fill(50);
    in.listColumnWidths[0] = 200;
    TReportSettings s;
    // Scope 1 with the second of three top-level tasks selected: that task and its sub-tasks.
    in.selected = 1;
    EXPECT_EQ(reportRows(in, 1), std::vector<int>({1, 2, 3}));
    in.selected = -1;
    EXPECT_EQ(reportRows(in, 1).size(), 5u);
    in.selected = 4;
    EXPECT_EQ(reportRows(in, 1), std::vector<int>({4}));

    // Widths from the texts: the name one wider than its widest text plus offset plus 3; an icon column 20.
    s.ReportColumns[2].Format = 1;
    const TFontRules f = fonts();
    TTable t(in, s, f, 600);
    EXPECT_EQ(t.rowCount(), 5);
    int widest = 0;
    for (const TReportRow &r : in.rows) {
        QFont font = cellFont(f, r.level(), 0);
        widest = std::max(widest, 3 + r.indent * 16 + 18 +
                                      QFontMetrics(font).boundingRect(QRect(0, 0, 10000, 1000), Qt::TextWordWrap, r.caption).width());
    }
    EXPECT_EQ(t.nameWidth(), widest + 1);
    EXPECT_EQ(s.ReportColumns[2].Width, 20);
    EXPECT_EQ(t.tableWidth(), widest + 1 + 20);
    EXPECT_EQ(t.width(), t.tableWidth() + 3 * 73 + 3);
    EXPECT_EQ(t.rowTop(0), 17);
    EXPECT_EQ(t.rowHeight(0), 17);
    EXPECT_EQ(t.height(), 16 + 5 * 17 + 2);

    // Widths from the list: its column + 3; a long text then wraps in its column and the row grows.
    s.ColumnWidthMode = 0;
    s.ReportColumns[2].Format = 0;
    s.ReportColumns[13].Format = 1;
    in.rows[0].sub[15] = QString("word ").repeated(40);
    TTable u(in, s, f, 600);
    EXPECT_EQ(u.nameWidth(), 203);
    EXPECT_EQ(s.ReportColumns[13].Width, 53);
    EXPECT_GT(u.rowHeight(0), 40);
    EXPECT_EQ(u.rowHeight(1), 17);
}

TEST(LinearDiagramPages, CountAndWidthByTheFormula)
{
    TReportInput in;
    for (int i = 0; i < 100; ++i)
        in.rows.push_back(row(QString("Task %1").arg(i), QString("%1.").arg(i + 1, 5, 10, QChar('0'))));
    for (int i = 0; i < 20; ++i)
        in.periodCaptions << QString("W%1").arg(i);
    TReportSettings s;
    const TTable t(in, s, fonts(), 600);
    ASSERT_EQ(t.height(), 16 + 100 * 17 + 2);
    const int W = t.width(), H = t.height();
    // Bands end at a header cell's left edge line; row slices at a row line.
    const std::vector<QRect> pages = slices(t, 600, 500);
    const std::vector<int> xb = t.columnBreaks();
    int bands = 0, perBand = 0;
    for (const QRect &p : pages) {
        if (p.top() == 0)
            ++bands;
        if (p.left() == 0)
            ++perBand;
        EXPECT_LE(p.width(), 600);
        EXPECT_LE(p.height(), 500);
    }
    EXPECT_EQ(int(pages.size()), bands * perBand);
    // Rows: slices end at the nearest row line at or above 500, 16 + 29 x 17 = 509 > 500 > 16 + 28 x 17 = 492.
    EXPECT_EQ(pages[1].top(), 16 + 28 * 17);
    EXPECT_EQ(perBand, 4);
    // Each band but the last ends at a column line: the next begins on one.
    for (const QRect &p : pages)
        if (p.left() > 0)
            EXPECT_TRUE(std::binary_search(xb.begin(), xb.end(), p.left())) << p.left();
    EXPECT_EQ(pages.back().left() + pages.back().width(), W);
    EXPECT_EQ(pages.back().top() + pages.back().height(), H);

    // Exactly Xs wide: one band of pages, not a second of empty ones.
    EXPECT_EQ(int(slices(t, W, 500).size()), perBand);
    // A row higher than the page: the first page holds the header alone, then the row is cut at Vs.
    TReportInput tall;
    tall.rows.push_back(row(QString("word ").repeated(400), "00001."));
    const TTable tt(tall, s, fonts(), 200);
    ASSERT_GT(tt.height(), 300);
    const std::vector<QRect> tp = slices(tt, 10000, 100);
    ASSERT_GE(tp.size(), 3u);
    EXPECT_EQ(tp[0].height(), 17);
    EXPECT_EQ(tp[1].top(), 16);
    EXPECT_EQ(tp[2].top(), 116);
    // A band wider than Xs with no column edge inside it is cut at Xs.
    EXPECT_EQ(slices(tt, 50, 10000)[1].left(), 50);
    // A report without rows: one page with the header band alone.
    TReportInput none;
    const TTable empty(none, s, fonts(), 600);
    EXPECT_EQ(empty.height(), 18);
    EXPECT_EQ(slices(empty, 600, 500).size(), 1u);
    // No print area: no pages (and no loop).
    EXPECT_TRUE(slices(t, 0, 500).empty());
}

TEST(LinearDiagramPages, PagePicturesAndOnePage)
{
    const TPageGeometry g = pageGeometry(600, 600, 4960, 7016, 96, 96, 25, 25, 25, 25);
    TReportInput in;
    in.rows = {row("One", "00001."), row("Two", "00002.")};
    in.rows[0].gantt = {0, -1, 5};
    in.periodCaptions = {"A", "B", "C"};
    TReportSettings s;
    const TTable t(in, s, fonts(), g.Xs);
    const std::vector<QImage> gantt(144, QImage(72, 16, QImage::Format_ARGB32));
    const std::vector<QRect> pages = slices(t, g.Xs, g.Vs);
    ASSERT_EQ(pages.size(), 1u);
    const QImage page = slicePage(t, g, pages[0], {}, gantt);
    EXPECT_EQ(page.size(), QSize(g.sLeft + g.Xs + g.sRight, g.sTop + g.Vs + g.sBottom));
    // The header's silver band at the margin, white around it, the frame's silver line under it.
    EXPECT_EQ(page.pixelColor(g.sLeft + 2, g.sTop + 5), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(page.pixelColor(g.sLeft - 1, g.sTop + 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(g.sLeft + 2, g.sTop + 16), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(page.pixelColor(g.sLeft + 2, g.sTop), QColor(Qt::white)); // the band's white top line
    EXPECT_EQ(page.pixelColor(g.sLeft + 2, g.sTop + 15), QColor(Qt::black));

    // One page, a picture smaller than the print area: the page shrinks around the picture's natural size.
    const TOnePage o = onePagePreview(g, t.width(), t.height());
    EXPECT_EQ(o.target.size(), QSize(t.width(), t.height()));
    EXPECT_LT(o.page.width(), g.sLeft + g.Xs + g.sRight);
    EXPECT_EQ(o.target.left(), int(g.sLeft * double(t.width()) / g.Xs));
    // Printing on one sheet keeps the proportions inside the margins.
    const QRect pr = onePagePrint(g, t.width(), t.height());
    EXPECT_EQ(pr.left(), g.left);
    EXPECT_EQ(pr.width() - 1, g.Up);
    EXPECT_NEAR(double(pr.height()) / pr.width(), double(t.height()) / t.width(), 0.01);
    // A tall picture is limited by the height; the page's print height at most the printer's.
    const TOnePage tall = onePagePreview(g, 300, 100000);
    EXPECT_EQ(tall.target.height(), g.Rp);
    EXPECT_EQ(tall.target.width(), 300 * g.Rp / 100000);
}

TEST(LinearDiagramPictures, NamesAndFormats)
{
    const QString f = pictureFilter();
    struct Case {
        QString name;
        int index;
        QString out;
    };
    const Case cases[] = {{"/d/plan", 2, "/d/plan.jpg"},        {"/d/plan.PNG", 3, "/d/plan.PNG"},
                          {"/d/plan.gif", 1, "/d/plan.gif.png"},  {"/d/chart.jpeg", 2, "/d/chart.jpeg.jpg"},
                          {"/d/chart", 4, "/d/chart.bmp"},        {"/d.x/chart", 3, "/d.x/chart.tif"},
                          {"/d/a.tif", 1, "/d/a.tif"}};
    for (const Case &c : cases)
        EXPECT_EQ(pictureName(c.name, f, c.index), c.out);
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char *ext : {"png", "jpg", "bmp"}) {
        const QString path = dir.filePath(QStringLiteral("p.") + QLatin1String(ext));
        ASSERT_TRUE(savePicture(picture, path));
        QImageReader r(path);
        EXPECT_EQ(r.format(), QByteArray(ext == QByteArray("jpg") ? "jpeg" : ext));
        EXPECT_EQ(r.size(), QSize(40, 30));
    }
    // A folder that does not exist: refused with a reason, nothing left behind.
    QString error;
    EXPECT_FALSE(savePicture(picture, dir.filePath("none/p.png"), &error));
    EXPECT_FALSE(error.isEmpty());
}
