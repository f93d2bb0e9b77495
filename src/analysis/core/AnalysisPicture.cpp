/*
 * Lays out and paints an analysis as a table picture for the printer, an image file or the
 * wallpaper. Column widths are settled first, then rowHeights measures the wrapped texts, and
 * pictureSize, paintRegion and asIsTiles all work from those same widths and heights; changing a
 * width afterwards makes the heights stale. The page functions turn printer measures into picture
 * pixels and target rectangles. Sizes are in picture pixels unless a page is concerned, and a
 * column of width 0 or less is hidden throughout.
 */
#include "AnalysisPicture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace AnalysisPicture {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kGrey(128, 128, 128);
constexpr int kHeader = 18;
constexpr int kUnbounded = 100000;

// The text of a row's comment cell: the heading and the conclusion, every ": " as two blanks.
QString commentText(const TInput &in, const TAnalysisRow &row)
{
    QString t = in.commentHeading + QStringLiteral("\n") + row.subItems.value(kAnalysisConclusion);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral(": "), QStringLiteral("  "));
    return t;
}

// Measuring and painting both take the name and its font from these two helpers, so a row is as
// high as the text drawn in it.
QString nameText(const TInput &in, const TAnalysisRow &row)
{
    return in.wallpaper ? AnalysisView::withoutOutlineNumber(row.caption) : row.caption;
}

QFont nameFont(const TInput &in, const TAnalysisRow &row)
{
    return font(in.wallpaper ? TFace::Tahoma : TFace::SansSerif, 8, row.indent == 0);
}

int wrappedHeight(const QFont &f, int width, const QString &text)
{
    if (text.isEmpty())
        return 0;
    // A column narrower than its icon and indent gives a width of zero or less, which is raised to
    // 1 here.
    return QFontMetrics(f).boundingRect(QRect(0, 0, qMax(1, width), kUnbounded), Qt::TextWordWrap, text).height();
}

// Text with its top-left at (x, y), as the list's canvas writes it.
void textAt(QPainter &p, int x, int y, const QString &text)
{
    p.drawText(QRect(x, y, kUnbounded, kUnbounded), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

int textWidth(const QFont &f, const QString &text) { return QFontMetrics(f).horizontalAdvance(text); }

} // namespace

QFont font(TFace face, int points, bool bold)
{
    QFont f;
    switch (face) {
    case TFace::SansSerif: f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")}); break;
    case TFace::SmallFonts: f.setFamilies({QStringLiteral("Small Fonts"), QStringLiteral("DejaVu Sans")}); break;
    case TFace::Tahoma: f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}); break;
    }
    // Points become pixels at 96 dpi, and the 36 rounds to nearest: 8 points give 804 / 72 = 11
    // pixels. A pixel size keeps the text layout independent of the output device's resolution.
    f.setPixelSize(qMax(1, (points * 96 + 36) / 72));
    f.setBold(bold);
    return f;
}

TWidths widths(const TWidths &list, bool showComment, bool wallpaper)
{
    TWidths w = list;
    if (showComment)
        w[AnalysisView::kCommentColumn] = 250;
    // Comes after the comment setting on purpose: a wallpaper has no comment column even when
    // comments are on.
    if (wallpaper) {
        w[AnalysisView::kNameColumn] = 300;
        w[12] = w[14] = w[AnalysisView::kCommentColumn] = 0;
    }
    return w;
}

int totalWidth(const TWidths &w)
{
    // One pixel for the left border, then each visible column with its separator: widths 300 and
    // 50 give 1 + 301 + 51 = 353.
    int tw = 1;
    for (int c : w)
        if (c > 0)
            tw += c + 1;
    return tw;
}

// Changes the name column alone so that the table ends 5 pixels short of the page width wB. With a
// total of 900, a name of 300 and wB 800, the name loses 105 and becomes 195. If it would drop to
// 100 or less it keeps its width, and the table stays wider than the page. A total of 700 widens
// the name by 95.
void fitToPage(TWidths &w, int wB)
{
    int &name = w[AnalysisView::kNameColumn];
    const int tw = totalWidth(w);
    if (tw > wB) {
        const int d = tw - wB + 5;
        if (name - d > 100)
            name -= d;
        // A name column as wide as the page by itself is set to wB - 20.
        if (name >= wB)
            name -= name - wB + 20;
    } else if (tw < wB) {
        name += wB - tw - 5;
    }
    name = qMax(1, name);
}

std::vector<int> rowHeights(const TInput &in)
{
    std::vector<int> out;
    if (!in.rows)
        return out;
    out.reserve(in.rows->size());
    const QFont comment = font(TFace::SmallFonts, 7);
    for (const TAnalysisRow &row : *in.rows) {
        int h = 16;
        // Equals the width of the text box in paintCell, which starts 18 pixels past the indent
        // and ends 2 before the column's width: 300 wide at indent 1 leaves 265. The two must
        // change together, or wrapped lines get cut off.
        const int nameWidth = in.widths[AnalysisView::kNameColumn] - (19 + row.indent * 16);
        h = qMax(h, wrappedHeight(nameFont(in, row), nameWidth, nameText(in, row)));
        if (in.showComment && in.widths[AnalysisView::kCommentColumn] > 0 &&
            !row.subItems.value(kAnalysisConclusion).isEmpty())
            h = qMax(h, wrappedHeight(comment, in.widths[AnalysisView::kCommentColumn] - 1, commentText(in, row)));
        // The extra pixel holds the separator line below the row.
        out.push_back(h + 1);
    }
    return out;
}

// Draws one indicator group from six sub-items in a row starting at g: text colour, right text,
// frame colour, bar colour, left text and percentage. An empty text colour means the row has no
// such group. v is the group's offset down from the row's top t.
void paintIndicator(QPainter &p, const TAnalysisRow &row, int g, int x, int w, int t, int v,
                    const std::function<void(QPainter &, int)> &barBrush)
{
    const QString colour = row.subItems.value(g);
    if (colour.isEmpty())
        return;
    const QFont f = font(TFace::SmallFonts, 6);
    p.setFont(f);
    p.setPen(AnalysisView::colourOf(colour));
    // Room for the texts is measured from fixed samples, so these two widths do not vary with the
    // row's values.
    const int a = textWidth(f, QStringLiteral("0000%"));
    const int b = textWidth(f, QStringLiteral("-0000д")) + 1;
    const QString right = row.subItems.value(g + 1);
    const AnalysisView::TIndicatorLayout l =
        AnalysisView::indicatorLayout(x, w, t, v, a, b, textWidth(f, right), AnalysisView::percentOf(row.subItems.value(g + 5)));
    textAt(p, l.leftText.x(), l.leftText.y(), row.subItems.value(g + 4));
    textAt(p, l.rightText.x(), l.rightText.y(), right);
    // Both texts are already drawn, so they remain when the layout yields no frame.
    if (l.frame.isEmpty())
        return;
    p.fillRect(l.frame, AnalysisView::colourOf(row.subItems.value(g + 2)));
    // Filling the inside white leaves just the edge of the first fill as a frame.
    p.fillRect(l.inside, Qt::white);
    if (!l.bar.isEmpty()) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(AnalysisView::colourOf(row.subItems.value(g + 3)));
        // Called after the solid brush is set, so the callback can replace it; the save and
        // restore keep either brush from leaking into later cells.
        if (barBrush)
            barBrush(p, t + 2);
        p.drawRect(l.bar);
        p.restore();
    }
}

// Paints one cell and returns the height it needs, at least 16. Text boxes reach 999 pixels down,
// so the caller must clip to the cell, as paintRegion and the list's delegate do.
int paintCell(QPainter &p, const TInput &in, const TAnalysisRow &row, int column, int x, int y, int w)
{
    auto sub = [&](int k) { return row.subItems.value(k); };
    auto image = [&](int n, int ix, int iy) {
        if (n < 0 || !in.icon)
            return;
        const QPixmap pm = in.icon(n);
        if (!pm.isNull())
            p.drawPixmap(ix, iy, pm);
    };
    auto twoLines = [&](const QString &upper, const QString &lower, bool rightAligned) {
        const QFont f = font(TFace::SmallFonts, 6);
        p.setFont(f);
        p.setPen(Qt::black);
        if (rightAligned) {
            // The two lines start 8 pixels apart, so the pair fits a 16 pixel row. Right-aligned
            // text ends 4 pixels before the column's edge.
            textAt(p, x + w - textWidth(f, upper) - 4, y - 1, upper);
            textAt(p, x + w - textWidth(f, lower) - 4, y + 7, lower);
        } else {
            textAt(p, x, y - 1, upper);
            textAt(p, x, y + 7, lower);
        }
    };
    switch (column) {
    case AnalysisView::kNameColumn: {
        const QFont f = nameFont(in, row);
        p.setFont(f);
        p.setPen(Qt::black);
        image(row.image, x + row.indent * 16 - 1, y);
        const QString text = nameText(in, row);
        const QRect box(QPoint(x + row.indent * 16 + 18, y), QPoint(x + w - 2, y + 999));
        if (!text.isEmpty() && box.width() > 0)
            p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        return qMax(16, wrappedHeight(f, box.width(), text));
    }
    case 4: image(row.subImages[3], x - 1, y); return 16;
    case 5: image(row.subImages[4], x - 1, y); return 16;
    // Each two-line cell joins two sub-items: column 6 shows 5 above 7, and column 7 shows 6 above
    // 8.
    case 6: twoLines(sub(5), sub(7), false); return 16;
    case 7: twoLines(sub(6), sub(8), false); return 16;
    case AnalysisView::kIndicatorColumn:
        paintIndicator(p, row, kAnalysisGroup1, x, w, y, 0, {});
        paintIndicator(p, row, kAnalysisGroup2, x, w, y, 8, {});
        return 16;
    case 12: twoLines(sub(11), sub(12), true); return 16;
    case 14: twoLines(sub(13), sub(14), true); return 16;
    case AnalysisView::kCommentColumn: {
        // Without a conclusion the heading is left out too; commentText alone would still return
        // the heading.
        if (sub(kAnalysisConclusion).isEmpty())
            return 16;
        const QFont f = font(TFace::SmallFonts, 7);
        p.setFont(f);
        p.setPen(Qt::black);
        const QString text = commentText(in, row);
        const QRect box(QPoint(x, y), QPoint(x + w - 2, y + 999));
        p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        return qMax(16, wrappedHeight(f, box.width(), text));
    }
    default: return 16;
    }
}

QSize pictureSize(const TInput &in, const std::vector<int> &heights)
{
    // Summed in 64 bits and capped at INT_MAX, since a long list could overflow an int.
    qint64 total = kHeader;
    for (int h : heights)
        total += h;
    return QSize(totalWidth(in.widths), int(qMin<qint64>(total, INT_MAX)));
}

// Paints the part of the picture inside region, with the region's top-left corner at the painter's
// origin, so a page piece can be drawn without making the whole picture. heights must come from
// rowHeights for the same input.
void paintRegion(QPainter &p, const TInput &in, const std::vector<int> &heights, const QRect &region)
{
    const QSize size = pictureSize(in, heights);
    const int width = size.width(), total = size.height();
    p.save();
    p.translate(-region.x(), -region.y());
    p.setClipRect(region);
    p.fillRect(region, Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Header: a silver box per column with its caption.
    int x = 1;
    if (region.top() < kHeader) {
        p.setFont(font(TFace::SansSerif, 8));
        for (int c = 0; c < AnalysisView::kColumns; ++c) {
            const int w = in.widths[size_t(c)];
            if (w <= 0)
                continue;
            p.setPen(kGrey);
            p.setBrush(kSilver);
            p.drawRect(x, 0, w, 16);
            // White on the left and silver over the top leave the grey outline at the right and
            // bottom, which makes the box look raised.
            p.setPen(Qt::white);
            p.drawLine(x, 0, x, 15);
            p.setPen(kSilver);
            p.drawLine(x, 0, x + w, 0);
            p.setPen(Qt::black);
            const QRect box(QPoint(x + 5, 1), QPoint(x + w - 2, 15));
            if (box.width() > 0) {
                p.save();
                p.setClipRect(box.intersected(region));
                p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, in.captions.value(c));
                p.restore();
            }
            x += w + 1;
        }
    }

    // The rows that reach into the region, each cell kept inside its column.
    p.setBrush(Qt::NoBrush);
    int y = kHeader;
    if (in.rows)
        for (size_t r = 0; r < in.rows->size() && r < heights.size() && y <= region.bottom(); ++r) {
            const int h = heights[r];
            // Rows above the region are not painted, but their height still counts towards the
            // position of the next ones.
            if (y + h <= region.top()) {
                y += h;
                continue;
            }
            const TAnalysisRow &row = (*in.rows)[r];
            x = 1;
            for (int c = 0; c < AnalysisView::kColumns; ++c) {
                const int w = in.widths[size_t(c)];
                if (w <= 0)
                    continue;
                // One pixel shorter than the row, so cell contents cannot cover the separator line
                // drawn below.
                const QRect cell(x, y, w + 1, h - 1);
                if (cell.intersects(region)) {
                    p.save();
                    p.setClipRect(cell.intersected(region));
                    paintCell(p, in, row, c, x + 2, y, w);
                    p.restore();
                }
                x += w + 1;
            }
            p.setPen(kSilver);
            p.drawLine(1, y + h - 1, width - 2, y + h - 1);
            y += h;
        }

    // Grid.
    p.setPen(kSilver);
    // With no rows there is nothing below the header to divide.
    if (total > kHeader + 1) {
        const int top = qMax(kHeader, region.top()), bottom = qMin(total - 2, region.bottom());
        p.drawLine(0, top, 0, bottom);
        x = 1;
        for (int c = 0; c < AnalysisView::kColumns; ++c) {
            const int w = in.widths[size_t(c)];
            if (w <= 0)
                continue;
            p.drawLine(x + w + 1, top, x + w + 1, bottom);
            x += w + 1;
        }
        // The loop's last line falls at x = width, just outside the picture, so the right border
        // is drawn here one pixel further in.
        p.drawLine(width - 1, top, width - 1, bottom);
    }
    p.restore();
}

QImage render(const TInput &in, int maxHeight)
{
    const std::vector<int> heights = rowHeights(in);
    QSize size = pictureSize(in, heights);
    // A negative maxHeight means no limit; otherwise the picture is cut at the bottom, not scaled.
    if (maxHeight >= 0)
        size.setHeight(qMin(size.height(), maxHeight));
    // A picture beyond what one image can hold is not made.
    if (qint64(size.width()) * size.height() * 4 > kMaxPictureBytes)
        return QImage();
    QImage pic(size, QImage::Format_RGB32);
    if (pic.isNull())
        return pic;
    QPainter p(&pic);
    paintRegion(p, in, heights, QRect(QPoint(0, 0), size));
    p.end();
    return pic;
}

// Margins come in millimetres and px, py in dots per inch: 20 mm at 600 dpi is 20 * 600 * 10 / 254
// = 472 dots. wP and hP are the printable size in printer dots, wB and hB the same area in picture
// pixels at bx, by dpi: 4016 dots at 600 dpi are 642 pixels at 96. A resolution of zero or less
// returns before the divisions.
TPage page(int px, int py, int width, int height, int left, int right, int top, int bottom, int bx, int by)
{
    TPage g;
    g.px = px;
    g.py = py;
    g.width = width;
    g.height = height;
    if (px <= 0 || py <= 0 || bx <= 0 || by <= 0)
        return g;
    g.mL = left * px * 10 / 254;
    g.mR = right * px * 10 / 254;
    g.mT = top * py * 10 / 254;
    g.mB = bottom * py * 10 / 254;
    g.wP = width - g.mR - g.mL;
    g.hP = height - g.mB - g.mT;
    g.wB = int(qint64(bx) * g.wP / px);
    g.hB = int(qint64(by) * g.hP / py);
    return g;
}

QRect pageTarget(const TPage &p)
{
    return QRect(QPoint(p.mL, p.mT), QPoint(p.width - p.mR - 1, p.height - p.mB - 1));
}

QRect onePageTarget(const TPage &p, const QSize &picture)
{
    if (picture.isEmpty() || !p.usable())
        return QRect();
    // The height the picture would have at full printable width. An 800 x 400 picture on 4000 x
    // 6000 dots gives 2000, which fits. At 800 x 1600 it gives 8000, so the height decides instead
    // and the width becomes 3000.
    const double a = double(picture.height()) * p.wP / picture.width();
    if (p.hP > a)
        return QRect(QPoint(p.mL, p.mT), QPoint(p.width - p.mR - 1, int(a + p.mT) - 1));
    return QRect(QPoint(p.mL, p.mT), QPoint(int(double(picture.width()) * p.hP / picture.height() + p.mL) - 1,
                                            p.height - p.mB - 1));
}

// Cuts the unscaled picture into page-sized pieces, going down one strip of columns before moving
// right to the next. Widths 300, 200 and 200 with wB 400 have edges at 302 and 503, so the strips
// start at 0, 302 and 503.
std::vector<QRect> asIsTiles(const TWidths &w, const std::vector<int> &heights, int wB, int hB)
{
    std::vector<QRect> tiles;
    if (wB <= 0 || hB <= 0)
        return tiles;
    // Where a cut may fall: the left edge of a column's header box, the separator line of a row.
    // The first column's edge gains nothing: a piece is never cut before it.
    std::vector<int> columnEdges;
    int x = 1;
    for (int c : w)
        if (c > 0) {
            if (x > 1)
                columnEdges.push_back(x);
            x += c + 1;
        }
    const int W = totalWidth(w);
    std::vector<qint64> separators;
    qint64 y = kHeader;
    for (int h : heights) {
        y += h;
        separators.push_back(y - 1);
    }
    const qint64 H = y;
    // The largest edge in (from, to]; from when there is none.
    auto lastEdge = [](const auto &edges, qint64 from, qint64 to) -> qint64 {
        // The binary search needs ascending edges, which holds because both lists are built from
        // running sums.
        auto it = std::upper_bound(edges.begin(), edges.end(), to);
        if (it == edges.begin())
            return from;
        --it;
        return *it > from ? *it : from;
    };
    for (qint64 x0 = 0; x0 < W;) {
        qint64 x1 = x0 + wB;
        if (x1 < W) {
            x1 = lastEdge(columnEdges, x0, x1);
            // No edge fits when one column is wider than the page; it is then cut at the full page
            // width. This also guarantees progress, since x1 always ends up beyond x0. Rows follow
            // the same rule below.
            if (x1 == x0)
                x1 = x0 + wB;
        }
        for (qint64 y0 = 0; y0 < H;) {
            qint64 y1 = y0 + hB;
            if (y1 < H) {
                y1 = lastEdge(separators, y0, y1);
                if (y1 == y0)
                    y1 = y0 + hB;
            }
            // The piece reaches one pixel past its cut (the border it was cut at), within the page's size.
            const QRect piece(QPoint(int(x0), int(y0)), QPoint(int(qMin(x1, x0 + wB - 1)), int(qMin(y1, y0 + hB - 1))));
            // The last piece of a strip may reach past the picture and is trimmed to it.
            tiles.push_back(piece.intersected(QRect(0, 0, W, int(qMin<qint64>(H, INT_MAX)))));
            y0 = y1;
        }
        x0 = x1;
    }
    return tiles;
}

QImage wallpaper(const QImage &picture, const QSize &screen, const QSize &workArea, const QColor &background)
{
    QImage out(screen, QImage::Format_RGB32);
    out.fill(background);
    if (picture.isNull())
        return out;
    const int h = qMin(picture.height(), workArea.height());
    QPainter p(&out);
    // The picture sits at the top right of the work area: 500 pixels wide on 1920, it starts at
    // 1420. A wider picture gets a negative start and loses its left part; one too tall loses its
    // bottom.
    p.drawImage(QPoint(workArea.width() - picture.width(), 0), picture, QRect(0, 0, picture.width(), h));
    return out;
}

QByteArray formatOf(const QString &fileName)
{
    // The last extension counts, in either case: "a.b.PNG" is png. An unknown one gives an empty
    // name, which save reports as an error.
    const QString s = QFileInfo(fileName).suffix().toLower();
    if (s == QLatin1String("png"))
        return "png";
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg"))
        return "jpeg";
    if (s == QLatin1String("tif") || s == QLatin1String("tiff"))
        return "tiff";
    if (s == QLatin1String("bmp"))
        return "bmp";
    return {};
}

bool save(const QImage &picture, const QString &fileName, QString *error)
{
    const QByteArray format = formatOf(fileName);
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (format.isEmpty())
        return fail(QStringLiteral("no picture format for ") + fileName);
    // Writes to a temporary file that replaces the target at commit, so a failure on the way
    // leaves an existing picture as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(picture))
        return fail(writer.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace AnalysisPicture
