// The analysis view without its window: captions and tips of fixed rows on a fixed clock, the tip's repeat
// limit, indicator bars clamped to their cell, the names of the wallpaper, completed save names; the picture's
// size from its column widths, its drawing kept inside the cells, page pieces, the wallpaper and the files.
#include "AnalysisFixture.h"
#include "AnalysisPicture.h"
#include "AnalysisView.h"
#include "QtPrint.h"

#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace AnalysisView;

namespace {

const QDate kToday(2026, 12, 15);
QString dots(const QDate &d) { return d.toString("dd.MM.yyyy"); }

TAnalysisRow header(const QString &title)
{
    TAnalysisRow r;
    r.header = true;
    r.caption = title;
    for (int i = 0; i < kAnalysisSubItems; ++i)
        r.subItems << QString();
    r.subImages.fill(-1);
    return r;
}

TAnalysisRow task(const QString &caption, int indent = 1)
{
    TAnalysisRow r = header(caption);
    r.header = false;
    r.indent = indent;
    r.data = "20261201000000000001";
    r.subItems[1] = "2.1 Folder";
    r.subItems[2] = "00001.";
    r.subItems[3] = "High";
    r.subItems[4] = "Execution";
    r.subItems[5] = "01.12.2026";
    r.subItems[6] = "20.12.2026";
    r.subItems[7] = "-";
    r.subItems[8] = "-";
    r.subItems[9] = "50%";
    r.subItems[16] = "D0000000000000000045";
    r.subItems[34] = "0";
    return r;
}

// One indicator group: text colour, right text, frame, bar, left text, percent.
void setGroup(TAnalysisRow &r, int g, const QString &percent, const QString &bar = "255")
{
    const QStringList v = {"0", "5д", "0", bar, "60%", percent};
    for (int i = 0; i < 6; ++i)
        r.subItems[g + i] = v[i];
}

AnalysisView::TTipTexts tipTexts()
{
    using AnalysisFixture::lang;
    TTipTexts t;
    t.groupPrefix = lang(2653);
    const int labels[8] = {344, 345, 346, 45, 39, 40, 41, 42};
    for (int i = 0; i < 8; ++i)
        t.labels[i] = lang(labels[i]);
    t.commentHeading = lang(2654);
    return t;
}

} // namespace

TEST(AnalysisView, CaptionAndSetOfTheDayOnAFixedClock)
{
    using AnalysisFixture::lang;
    EXPECT_EQ(dayKind(kToday.addDays(-1), kToday), 0);
    EXPECT_EQ(dayKind(kToday, kToday), 1);
    EXPECT_EQ(dayKind(kToday.addDays(30), kToday), 2);
    EXPECT_EQ(calendarCaption(lang(2651), lang(2652), kToday, kToday, dots), "Оперативный анализ на 15.12.2026");
    EXPECT_EQ(calendarCaption(lang(2651), lang(2652), kToday.addDays(-3), kToday, dots),
              "Оперативный анализ на 12.12.2026 (Дата анализа 15.12.2026)");
    EXPECT_EQ(calendarCaption(lang(2651), lang(2652), kToday.addDays(1), kToday, dots),
              "Оперативный анализ на 16.12.2026 (Дата анализа 15.12.2026)");
}

TEST(AnalysisView, TipsOfGroupAndTaskRowsAndTheirRepeatLimit)
{
    EXPECT_EQ(tipText(header("Проекты :: Выполняемые :: Все"), tipTexts()), "Группа :: Проекты :: Выполняемые :: Все - -");

    TAnalysisRow r = task("1.2 Build");
    const QString lines = "Название: 1.2 Build\r\nПриоритет: High\r\nСтатус: Execution\r\nРезультат: 50%\r\n"
                          "Начало (план): 01.12.2026\r\nОкончание (план): 20.12.2026\r\nНачало (факт): -\r\n"
                          "Окончание (факт): -\r\n";
    EXPECT_EQ(tipText(r, tipTexts()), "2.1 Folder - " + lines);
    r.subItems[kAnalysisConclusion] = " Заключение:  \r\nLate\r\n";
    EXPECT_EQ(tipText(r, tipTexts()),
              "2.1 Folder - " + lines + ":  \r\n Аналитика:  \r\n Заключение:  \r\nLate\r\n");

    // A row is tipped twice in a row at most, until another row is tipped or the state is reset.
    TTipState s;
    const std::vector<std::pair<int, bool>> steps = {{3, true}, {3, true}, {3, false}, {3, false}, {4, true},
                                                     {3, true}, {3, true}, {3, false}};
    for (const auto &[row, allowed] : steps)
        EXPECT_EQ(s.allow(row), allowed) << row;
    s.reset();
    EXPECT_TRUE(s.allow(3));
    EXPECT_EQ(s.lastIndex, 3);
}

TEST(AnalysisView, IndicatorBarsAreClampedInsideTheirFrame)
{
    const int x = 100, w = 103, a = 20, b = 24;
    const int inside = w - (a + 1) - b - 3;
    const std::vector<std::pair<double, int>> cases = {
        {-40, 0}, {0, 0}, {50, int(50 * 0.01 * inside)}, {100, inside}, {250, inside}, {1e9, inside}};
    for (const auto &[p, length] : cases) {
        const TIndicatorLayout l = indicatorLayout(x, w, 10, 8, a, b, 12, p);
        EXPECT_EQ(l.bar.width() * (l.bar.isEmpty() ? 0 : 1), length) << p;
        EXPECT_EQ(l.inside.width(), inside);
        if (!l.bar.isEmpty()) {
            EXPECT_TRUE(l.inside.contains(l.bar)) << p;
            EXPECT_EQ(l.bar.top(), 10 + 2 + 8);
        }
        EXPECT_GE(l.frame.left(), x);
        EXPECT_LT(l.frame.right(), x + w);
    }
    // A cell too narrow for a bar draws none.
    EXPECT_TRUE(indicatorLayout(x, 30, 10, 0, a, b, 12, 100).frame.isEmpty());
    EXPECT_EQ(percentOf(""), 0);
    EXPECT_EQ(percentOf("37.5"), 37.5);
    EXPECT_EQ(percentOf("n/a"), 0);
    EXPECT_EQ(colourOf("255"), QColor(255, 0, 0));
    EXPECT_EQ(colourOf("9373479"), QColor(39, 7, 143));
    EXPECT_EQ(colourOf("x", Qt::blue), QColor(Qt::blue));
}

TEST(AnalysisView, WallpaperNamesLoseOnlyALeadingOutlineNumber)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"1.3. Build the roof", "Build the roof"},
        {"12. Plan. Then build", "Plan. Then build"},
        {"Проекты :: Выполняемые :: Все", "Проекты :: Выполняемые :: Все"},
        {"Tasks. Today", "Tasks. Today"},
        {"1.3.Build", "1.3.Build"},
        {"Version 2. Draft", "Version 2. Draft"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withoutOutlineNumber(in), out) << in.toStdString();
}

TEST(AnalysisView, SaveNamesCompletedByTheChosenFilter)
{
    const QString filter = AnalysisFixture::lang(2667);
    const std::vector<std::tuple<QString, int, QString>> cases = {
        {"/t/a.png", 1, "/t/a.png"},   {"/t/a.JPG", 1, "/t/a.JPG"},     {"/t/a", 2, "/t/a.jpg"},
        {"/t/a", 3, "/t/a.tif"},       {"/t/a.bmp", 3, "/t/a.bmp"},     {"/t/a.jpeg", 1, "/t/a.jpeg.png"},
        {"/t/a.txt", 4, "/t/a.txt.bmp"}, {"/t/v1.2", 1, "/t/v1.2.png"},
    };
    for (const auto &[name, index, out] : cases)
        EXPECT_EQ(completeSaveName(name, filter, index), out) << name.toStdString();
}

// ---- the picture ----

namespace {

AnalysisPicture::TWidths listWidths()
{
    AnalysisPicture::TWidths w{};
    w[0] = 300;
    w[4] = w[5] = 16;
    w[6] = w[7] = 47;
    w[10] = 103;
    w[12] = w[14] = 70;
    return w;
}

AnalysisPicture::TInput input(const std::vector<TAnalysisRow> &rows, const AnalysisPicture::TWidths &w)
{
    AnalysisPicture::TInput in;
    in.rows = &rows;
    in.widths = w;
    for (int c = 0; c < kColumns; ++c)
        in.captions << QString("C%1").arg(c);
    in.commentHeading = " Аналитика:  ";
    return in;
}

// The x of column c's box in the picture.
int columnX(const AnalysisPicture::TWidths &w, int c)
{
    int x = 1;
    for (int k = 0; k < c; ++k)
        if (w[size_t(k)] > 0)
            x += w[size_t(k)] + 1;
    return x;
}

int countColour(const QImage &img, const QRect &r, QRgb colour)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// Pixels of drawn text: dark, whatever the smoothing of the glyphs.
int countDark(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 110;
    return n;
}

} // namespace

TEST(AnalysisPicture, SizeFromTheColumnWidths)
{
    const AnalysisPicture::TWidths list = listWidths();
    const int sum = 1 + (300 + 1) + 2 * 17 + 2 * 48 + 104 + 2 * 71;
    EXPECT_EQ(AnalysisPicture::totalWidth(AnalysisPicture::widths(list, false, false)), sum);
    EXPECT_EQ(AnalysisPicture::totalWidth(AnalysisPicture::widths(list, true, false)), sum + 251);
    // The wallpaper: a 300-pixel name column, no costs, labour or comment.
    AnalysisPicture::TWidths small = list;
    small[0] = 120;
    const AnalysisPicture::TWidths desk = AnalysisPicture::widths(small, true, true);
    EXPECT_EQ(desk[0], 300);
    EXPECT_EQ(desk[12] + desk[14] + desk[36], 0);

    // An empty list is the header alone.
    const std::vector<TAnalysisRow> none;
    EXPECT_EQ(AnalysisPicture::render(input(none, list)).size(), QSize(sum, 18));
    // Rows of 16 pixels and a separator; a long name wraps and makes its row taller.
    std::vector<TAnalysisRow> rows = {header("Group"), task("1. Short")};
    EXPECT_EQ(AnalysisPicture::render(input(rows, list)).height(), 18 + 17 + 17);
    rows.push_back(task("2. " + QString("a very long name of a task ").repeated(12)));
    const QImage tall = AnalysisPicture::render(input(rows, list));
    EXPECT_GT(tall.height(), 18 + 3 * 17);
    EXPECT_EQ(tall.width(), sum);
    // The header's column borders: a white left edge at each column.
    EXPECT_EQ(tall.pixel(columnX(list, 4), 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(tall.pixel(columnX(list, 4) + 3, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(AnalysisPicture, NameColumnFittedToThePageAndTheRightmostColumnKept)
{
    const AnalysisPicture::TWidths list = listWidths();
    const int tw = AnalysisPicture::totalWidth(list);
    // Narrower than the page: the name column widens by the difference less 5.
    AnalysisPicture::TWidths w = list;
    AnalysisPicture::fitToPage(w, tw + 200);
    EXPECT_EQ(w[0], 300 + 195);
    // Wider: it narrows by the excess plus 5 while it stays above 100.
    w = list;
    AnalysisPicture::fitToPage(w, tw - 100);
    EXPECT_EQ(w[0], 300 - 105);
    EXPECT_EQ(AnalysisPicture::totalWidth(w), tw - 105);
    // Far too wide: the name column gives what it can; the picture keeps every column whole.
    w = list;
    AnalysisPicture::fitToPage(w, 200);
    EXPECT_EQ(w[0], 300 - (300 - 200 + 20));
    const std::vector<TAnalysisRow> rows = {task("1. A")};
    const QImage pic = AnalysisPicture::render(input(rows, w));
    EXPECT_EQ(pic.width(), AnalysisPicture::totalWidth(w));
    EXPECT_GT(pic.width(), columnX(w, 14) + 70);
}

TEST(AnalysisPicture, NoCellPaintsOverItsNeighbour)
{
    AnalysisPicture::TWidths w = listWidths();
    std::vector<TAnalysisRow> rows = {task("1. A"), task("2. B"), task("3. C"), task("4. D")};
    setGroup(rows[0], kAnalysisGroup1, "250");  // far over 100 %
    setGroup(rows[1], kAnalysisGroup2, "-30");  // below 0
    setGroup(rows[2], kAnalysisGroup1, "100");
    // A cost far wider than its column.
    rows[3].subItems[11] = QString("8").repeated(40);
    const QImage pic = AnalysisPicture::render(input(rows, w));
    const int ix = columnX(w, 10), cx = columnX(w, 12);
    const QRgb red = qRgb(255, 0, 0);
    // The bars stay inside the indicator column; the full one fills exactly the inside of its frame.
    EXPECT_EQ(countColour(pic, QRect(0, 18, ix, pic.height() - 18), red), 0);
    EXPECT_EQ(countColour(pic, QRect(ix + 104, 18, pic.width() - ix - 104, pic.height() - 18), red), 0);
    const int row2 = 18 + 17 + 17;
    const int inRow2 = countColour(pic, QRect(ix, row2, 104, 16), red);
    const int inRow0 = countColour(pic, QRect(ix, 18, 104, 16), red);
    EXPECT_GT(inRow2, 0);
    EXPECT_EQ(inRow0, inRow2); // 250 % draws as 100 %
    EXPECT_EQ(countColour(pic, QRect(ix, 18 + 17, 104, 16), red), 0); // below 0: no bar
    // The overlong cost stays in its own column: nothing black in the indicator column of that row.
    const int row3 = 18 + 3 * 17;
    EXPECT_EQ(countDark(pic, QRect(ix + 1, row3, cx - ix - 2, 16)), 0);
    EXPECT_GT(countDark(pic, QRect(cx + 1, row3, 69, 16)), 0);
}

TEST(AnalysisPicture, PageMetricsAndAsIsPieces)
{
    // A4 at 600 dpi with margins of 25 mm; a picture at 96 dpi.
    const AnalysisPicture::TPage p = AnalysisPicture::page(600, 600, 4960, 7016, 25, 25, 25, 25, 96, 96);
    EXPECT_EQ(p.mL, 25 * 600 * 10 / 254);
    EXPECT_EQ(p.wP, 4960 - 2 * p.mL);
    EXPECT_EQ(p.wB, 96 * p.wP / 600);
    EXPECT_TRUE(p.usable());
    // Margins that leave nothing, or no resolution: nothing may be printed.
    EXPECT_FALSE(AnalysisPicture::page(600, 600, 4960, 7016, 110, 110, 25, 25, 96, 96).usable());
    EXPECT_FALSE(AnalysisPicture::page(0, 600, 4960, 7016, 25, 25, 25, 25, 96, 96).usable());

    // One page: the full width for a flat picture, the full height for a tall one.
    const QRect flat = AnalysisPicture::onePageTarget(p, QSize(1000, 100));
    EXPECT_EQ(flat.width(), p.wP);
    EXPECT_LT(flat.height(), p.hP);
    const QRect tall = AnalysisPicture::onePageTarget(p, QSize(100, 5000));
    EXPECT_EQ(tall.height(), p.hP);
    EXPECT_LT(tall.width(), p.wP);

    // Pieces cut at column and row borders; a picture without borders is cut at the full size, and every
    // cut advances.
    const std::vector<TAnalysisRow> rows(40, task("1. Row"));
    const AnalysisPicture::TInput in = input(rows, listWidths());
    const std::vector<int> heights = AnalysisPicture::rowHeights(in);
    const QImage pic = AnalysisPicture::render(in);
    const std::vector<QRect> pieces = AnalysisPicture::asIsTiles(in.widths, heights, 400, 300);
    ASSERT_FALSE(pieces.empty());
    QRect covered;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_LE(pieces[i].width(), 400);
        EXPECT_LE(pieces[i].height(), 300);
        covered |= pieces[i];
        if (pieces[i].right() < pic.width() - 1)
            EXPECT_EQ(pic.pixel(pieces[i].right(), 3) & 0xFFFFFF, 0xFFFFFFu) << i; // a column's left edge
        if (pieces[i].bottom() < pic.height() - 1)
            EXPECT_EQ(QColor(pic.pixel(2, pieces[i].bottom())), QColor(192, 192, 192)) << i; // a row separator
    }
    EXPECT_EQ(covered, pic.rect());
    EXPECT_EQ(pieces.front().topLeft(), QPoint(0, 0));
    // A piece drawn on its own is the same as that part of the whole picture.
    QImage part(pieces[1].size(), QImage::Format_RGB32);
    QPainter pp(&part);
    AnalysisPicture::paintRegion(pp, in, heights, pieces[1]);
    pp.end();
    EXPECT_EQ(part, pic.copy(pieces[1]));

    AnalysisPicture::TWidths one{};
    one[0] = 998;
    const std::vector<QRect> cut = AnalysisPicture::asIsTiles(one, {681}, 400, 300);
    EXPECT_EQ(cut.size(), size_t(3 * 3));
    EXPECT_EQ(cut[1].top(), 300);
    EXPECT_EQ(cut[3].left(), 400);
    EXPECT_EQ(cut[8].bottomRight(), QPoint(999, 698));
    EXPECT_TRUE(AnalysisPicture::asIsTiles(one, {681}, 0, 300).empty());
}

TEST(AnalysisPicture, WallpaperRightAlignedAndCutAtTheWorkArea)
{
    QImage pic(300, 2000, QImage::Format_RGB32);
    pic.fill(Qt::yellow);
    const QImage desk = AnalysisPicture::wallpaper(pic, QSize(1024, 768), QSize(1000, 740), QColor(0, 0, 128));
    EXPECT_EQ(desk.size(), QSize(1024, 768));
    EXPECT_EQ(QColor(desk.pixel(700, 0)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(desk.pixel(999, 739)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(desk.pixel(699, 0)), QColor(0, 0, 128));
    EXPECT_EQ(QColor(desk.pixel(800, 740)), QColor(0, 0, 128));
    EXPECT_EQ(QColor(desk.pixel(1010, 10)), QColor(0, 0, 128));
    // A screen narrower than the picture loses the picture's left part.
    QImage wide(1200, 10, QImage::Format_RGB32);
    wide.fill(Qt::white);
    wide.setPixel(1199, 0, qRgb(255, 0, 0));
    EXPECT_EQ(QColor(AnalysisPicture::wallpaper(wide, QSize(800, 600), QSize(800, 600), Qt::black).pixel(799, 0)),
              QColor(255, 0, 0));
}

TEST(AnalysisPicture, FilesInTheFormatOfTheirExtension)
{
    QTemporaryDir dir;
    QImage pic(40, 20, QImage::Format_RGB32);
    pic.fill(Qt::green);
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {"a.png", "png"}, {"b.jpg", "jpeg"}, {"c.tif", "tiff"}, {"d.bmp", "bmp"}, {"e.JPEG", "jpeg"}};
    for (const auto &[name, format] : cases) {
        const QString path = dir.filePath(name);
        QString why;
        ASSERT_TRUE(AnalysisPicture::save(pic, path, &why)) << name.toStdString() << why.toStdString();
        QImageReader r(path);
        r.setDecideFormatFromContent(true);
        EXPECT_EQ(r.format(), format) << name.toStdString();
        EXPECT_EQ(r.read().size(), QSize(40, 20));
    }
    QString why;
    EXPECT_FALSE(AnalysisPicture::save(pic, dir.filePath("f.gif2"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(AnalysisPicture::save(pic, dir.filePath("no/such/g.png"), &why));
}
