#pragma once
// The linear diagram of the task list: its settings files, the page geometry from the printer and the margins,
// the table's layout (columns, rows, widths and heights measured from the texts), the painting of any part of
// the table, and the cutting of the table into pages. Nothing is painted ahead: a page is painted when it is
// asked for, so a list of thousands of rows never needs the whole table as one picture.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QPainter;
class QPixmap;

namespace LinearDiagram {

constexpr int kColumns = 16;      // the name and 15 extra columns
constexpr int kExtraColumns = 15;
constexpr int kHeaderHeight = 16;
// The biggest table saved as one picture (pixels); a bigger one is refused.
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;
constexpr int kMaxPictureSide = 65000;

struct TReportColumn {
    int Width = 0;
    int Format = 0;     // position in the column's pick list; 0 and -1 are not drawn
    int ListColumn = 0; // the list column whose width is used when widths come from the list
};

struct TReportSettings {
    int ReportScope = 0;
    int ReportScaling = 1;
    int ColumnWidthMode = 1;
    int RowTextMode = 1;
    std::array<TReportColumn, kColumns> ReportColumns;
    TReportSettings();
};

// The extra column k (1..15): its key in the settings file, the list sub-item it shows and the language lines
// of its shown name and of its pick list; the pick list's file texts.
struct TColumnSpec {
    QString key;
    int subItem = 0;
    int listColumn = 0;
    int keyLine = 0;
    QStringList pick;      // the texts of the settings file
    QList<int> pickLines;  // the language lines shown for them
};
const TColumnSpec &columnSpec(int k);
// "Не выводится": the first entry of every pick list.
QString notShown();

// A row of the value list and of the file gvd.val.
struct TValueRow {
    QString key, value;
    bool operator==(const TValueRow &o) const { return key == o.key && value == o.value; }
};

// gvd_par.val: the four numbers. Missing lines, lines that are not numbers and numbers outside their choices
// keep the settings' values; answers false when the file is missing, *complete false when it was short or
// held such a line.
bool readPar(const QString &path, TReportSettings &s, bool *complete = nullptr);
bool writePar(const QString &path, const TReportSettings &s, QString *error = nullptr);
// The 15 rows of the table's order; every row matched in the file by its key, "Не выводится" where the file
// has none. Answers false when the file is missing (the default rows); *complete false when rows were missing.
bool readValues(const QString &path, std::vector<TValueRow> &rows, bool *complete = nullptr);
std::vector<TValueRow> defaultValues();
bool writeValues(const QString &path, const std::vector<TValueRow> &rows, QString *error = nullptr);
// Format of column 0 := 1; of column k the position of row k's value in its pick list (-1 when it is not there).
void applyColumnFormats(const std::vector<TValueRow> &rows, TReportSettings &s);

// The page in printer and screen pixels.
struct TPageGeometry {
    int dpiXp = 0, dpiYp = 0, PW = 0, PH = 0;
    int left = 0, right = 0, top = 0, bottom = 0; // printer margins
    int Up = 0, Rp = 0;                           // printer print area
    int dpiXs = 0, dpiYs = 0;
    int Xs = 0, Vs = 0;                               // screen print area
    int sLeft = 0, sRight = 0, sTop = 0, sBottom = 0; // screen margins
    // A page that leaves a print area in both resolutions.
    bool valid() const;
};
TPageGeometry pageGeometry(int dpiXp, int dpiYp, int PW, int PH, int dpiXs, int dpiYs, int marginLeft,
                           int marginRight, int marginTop, int marginBottom);

// The object-list appearance the cell fonts follow.
struct TFontRules {
    QFont listFont;
    int dpi = 96; // the point sizes become pixel sizes at this resolution
    int ObjTreeCustomize = 0;
    int ObjTreeItemsColorMask = 1;
    std::array<QString, 12> FontName;
    std::array<int, 12> FontSize{};
    std::array<quint32, 12> FontColor{};
    std::array<int, 12> Bold{}, Italic{}, Underline{}, Strikeout{};
};

// One list row as the report reads it.
struct TReportRow {
    QString caption;
    int indent = 0;
    int image = -1;
    std::array<QString, 21> sub;   // sub-items 0..20
    std::array<int, 21> subImage;  // their images, -1 for none
    std::vector<qint16> gantt;     // the image of every period cell, -1 for none; empty: no period cells
    TReportRow() { subImage.fill(-1); }
    int level() const { return int(sub[2].size()) / 6; }
};

// Everything one rendering reads, taken from the list and the strip when it starts.
struct TReportInput {
    std::vector<TReportRow> rows;     // the list rows
    int selected = -1;                // the selected list row
    QString nameHeader;               // the header of list column 0
    std::array<QString, kColumns> headers; // the shown names of the extra columns (index 1..15)
    std::array<int, 17> listColumnWidths{}; // widths of list columns 0..16
    QStringList periodCaptions;       // the strip's period columns
    int periodWidth = 72;
};

// The cell of a row and column under its format.
struct TCell {
    QString text;
    int icon = -1;
    int iconIndent = 0; // pixels from the text rectangle's left edge
    int offset = 0;
};
TCell cell(const TReportRow &row, int column, int format);
QFont cellFont(const TFontRules &rules, int level, int column);
QColor cellColor(const TFontRules &rules, int level, int column);

// The rows of the report: all, or the selected one with the rows below it that belong to it.
std::vector<int> reportRows(const TReportInput &in, int scope);

// The laid-out table.
class TTable {
public:
    // Lays the table out: widths and heights measured at the geometry's screen print width.
    TTable(const TReportInput &in, TReportSettings &settings, const TFontRules &fonts, int Xs);

    int width() const { return m_W; }
    int height() const { return m_H; }
    int nameWidth() const { return m_widths[0]; }
    int columnWidth(int c) const { return m_widths[size_t(c)]; }
    int tableWidth() const { return m_T; } // T: the drawn columns
    int rowCount() const { return int(m_rows.size()); }
    int rowTop(int r) const { return m_top[size_t(r)]; }
    int rowHeight(int r) const { return m_top[size_t(r) + 1] - m_top[size_t(r)]; }
    // The report row r is list row listRow(r).
    int listRow(int r) const { return m_rows[size_t(r)]; }

    // Paints the part `area` of the table (table coordinates) with the painter as it is set up.
    void paint(QPainter &p, const QRect &area, const std::function<QPixmap(int)> &icon,
               const std::vector<QImage> &ganttImages) const;

    // Where pages may end: the x of every header cell's left edge line and the y of every silver row line.
    std::vector<int> columnBreaks() const;
    std::vector<int> rowBreaks() const;

private:
    void paintHeader(QPainter &p, const QRect &area) const;

    const TReportInput &m_in;
    TReportSettings m_settings;
    TFontRules m_fonts;
    std::vector<int> m_rows;
    std::array<int, kColumns> m_widths{};
    std::array<int, kColumns> m_left{};
    std::vector<int> m_top; // row tops, and the bottom after the last row
    int m_T = 0, m_W = 0, m_H = 0, m_n = 0, m_g = 72;
};

// The pieces of the table, page by page: bands of columns left to right, rows top to bottom in each band.
std::vector<QRect> slices(const TTable &table, int Xs, int Vs);

// One-page output.
struct TOnePage {
    QSize page;   // the page bitmap (preview)
    QRect target; // where the whole table goes
};
TOnePage onePagePreview(const TPageGeometry &g, int W, int H);
QRect onePagePrint(const TPageGeometry &g, int W, int H);

// The preview page of a slice: white, the slice at the screen margins.
QImage slicePage(const TTable &table, const TPageGeometry &g, const QRect &slice,
                 const std::function<QPixmap(int)> &icon, const std::vector<QImage> &ganttImages);
QImage onePage(const TTable &table, const TPageGeometry &g, const std::function<QPixmap(int)> &icon,
               const std::vector<QImage> &ganttImages);

// The file name of a picture to save: kept when its extension (point included) is four characters long and
// stands, lower-cased and after "*", in the filter text; otherwise the extension of filter entry `index`
// (1-based) is added.
QString pictureName(const QString &name, const QString &filter, int index);
// The filter of the picture save dialogs.
QString pictureFilter();
// Writes the picture under the name, its format by the extension (png, jpg, tif, bmp); the file is replaced
// only when the whole picture was written.
bool savePicture(const QImage &picture, const QString &path, QString *error = nullptr);

} // namespace LinearDiagram
