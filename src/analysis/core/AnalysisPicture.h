#pragma once
// The picture of an analysis list at screen resolution: its column widths, the drawing of its header, rows and
// grid, the page metrics and the pieces it is printed in, the wallpaper made of it and its picture files.
#include "AnalysisRows.h"
#include "AnalysisView.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QStringList>

class QPainter;
#include <array>
#include <functional>
#include <vector>

namespace AnalysisPicture {

using TWidths = std::array<int, AnalysisView::kColumns>;

// The fonts of the view and the picture, sized in pixels as at 96 dots per inch.
enum class TFace { SansSerif, SmallFonts, Tahoma };
QFont font(TFace face, int points, bool bold = false);

// The picture's column widths from the list's: the comment column 250 wide when shown; the wallpaper with a
// 300-pixel name column and no cost, labour and comment columns.
TWidths widths(const TWidths &list, bool showComment, bool wallpaper);
// 1 + the sum of (width + 1) over the columns wider than 0.
int totalWidth(const TWidths &w);
// For printing: the name column narrowed or widened towards the page width wB. The picture keeps the width of
// its columns, so its rightmost column is never cut.
void fitToPage(TWidths &w, int wB);

struct TInput {
    const std::vector<TAnalysisRow> *rows = nullptr;
    TWidths widths{};
    QStringList captions; // one per list column
    bool showComment = false;
    bool wallpaper = false;
    std::function<QPixmap(int)> icon; // an image of the main image list; null pixmap: none
    QString commentHeading;
};

// The height each row takes, its separator line included.
std::vector<int> rowHeights(const TInput &in);
// The picture's size: 18 pixels of header and the rows.
QSize pictureSize(const TInput &in, const std::vector<int> &heights);
// The part region of the picture, drawn with its top-left at the painter's origin; white where nothing is drawn.
// Only the rows that reach into it are drawn, so a picture of any height is drawn piece by piece.
void paintRegion(QPainter &p, const TInput &in, const std::vector<int> &heights, const QRect &region);
// The largest picture one image holds, in bytes.
constexpr qint64 kMaxPictureBytes = qint64(1) << 30;
// The picture as one image, its top maxHeight pixels when maxHeight is not negative; a null image when it
// would exceed kMaxPictureBytes.
QImage render(const TInput &in, int maxHeight = -1);
// Draws one cell with its content origin at (x, y) and answers the height it needs (16 at least).
int paintCell(QPainter &p, const TInput &in, const TAnalysisRow &row, int column, int x, int y, int w);

// Draws the indicator group starting at sub-item g in a cell from x, w wide, at top t and offset v; barBrush, when
// given, may replace the bar's solid brush (given the painter and the bar's top).
void paintIndicator(QPainter &p, const TAnalysisRow &row, int g, int x, int w, int t, int v,
                    const std::function<void(QPainter &, int)> &barBrush);

// The page in printer dots and its printable area in picture pixels.
struct TPage {
    int px = 0, py = 0;                 // printer dots per inch
    int width = 0, height = 0;          // page in dots
    int mL = 0, mR = 0, mT = 0, mB = 0; // margins in dots
    int wP = 0, hP = 0;                 // printable area in dots
    int wB = 0, hB = 0;                 // the same in picture pixels
    bool usable() const { return wP > 0 && hP > 0 && wB > 0 && hB > 0; }
};
// Margins in whole millimetres; bx, by the picture's dots per inch.
TPage page(int px, int py, int width, int height, int left, int right, int top, int bottom, int bx, int by);
// All of the picture on one page: the full printable width, or the full height when it is relatively tall.
QRect onePageTarget(const TPage &p, const QSize &picture);
// The page's printable rectangle in dots.
QRect pageTarget(const TPage &p);
// The picture of these column widths and row heights cut into pieces of at most wB x hB pixels at column
// borders (the left edge of a header box) and row separators where it can, else at the full size; pieces run
// down the first strip of columns, then the next. Empty unless both sizes are positive.
std::vector<QRect> asIsTiles(const TWidths &w, const std::vector<int> &heights, int wB, int hB);

// The wallpaper: a screen-sized picture in the background colour with the top of the picture, as high as the
// work area at most, at the top, right-aligned to the work area.
QImage wallpaper(const QImage &picture, const QSize &screen, const QSize &workArea, const QColor &background);

// The image format of a file name's extension (png, jpg, tif, bmp and their long forms); empty for another.
QByteArray formatOf(const QString &fileName);
// Writes the picture in the format of its extension through a temporary file; false with the reason.
bool save(const QImage &picture, const QString &fileName, QString *error = nullptr);

} // namespace AnalysisPicture
