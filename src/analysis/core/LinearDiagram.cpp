/*
 * Turns report rows into one large table picture and cuts or scales it to pages. Saved column
 * choices become Format numbers in TReportSettings; building a TTable from these, the rows and the
 * font rules fixes the positions of columns and rows. Painting then works from those positions, in
 * table pixels, and skips cells outside the asked area. slices divides the table into page parts
 * and slicePage paints one of them, while onePage scales the whole table onto one page. Formats
 * and page geometry have to be ready before the table is built, because the page width limits how
 * wide its text may run.
 */
#include "LinearDiagram.h"

#include "Win1251.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <algorithm>

namespace LinearDiagram {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0), kGrey(0x80, 0x80, 0x80), kWhite(Qt::white), kBlack(Qt::black);

// Language lines of the pick texts.
constexpr int kNotShownLine = 2553, kIconLine = 515, kNameLine = 327, kIconNameLine = 2554, kDateLine = 836,
              kDateTimeLine = 2555, kIconNameValueLine = 2556, kValueLine = 397, kInLineLine = 2557,
              kInColumnLine = 2558;

// The position of a text in a column's pick list is that column's Format number, so reordering a
// list changes what cell() shows. The list of language lines runs parallel to it. The keys and
// pick texts are also what the values file holds, so rewording one makes stored lines stop
// matching.
std::vector<TColumnSpec> makeSpecs()
{
    const QStringList icons = {QStringLiteral("Не выводится"), QStringLiteral("Иконка"), QStringLiteral("Название"), QStringLiteral("Иконка+Название")};
    const QList<int> iconLines = {kNotShownLine, kIconLine, kNameLine, kIconNameLine};
    const QStringList dates = {QStringLiteral("Не выводится"), QStringLiteral("Дата"), QStringLiteral("Дата и время")};
    const QList<int> dateLines = {kNotShownLine, kDateLine, kDateTimeLine};
    const QStringList results = icons + QStringList{QStringLiteral("Иконка+Название+Значение")};
    const QList<int> resultLines = iconLines + QList<int>{kIconNameValueLine};
    const QStringList values = {QStringLiteral("Не выводится"), QStringLiteral("Значение")};
    const QList<int> valueLines = {kNotShownLine, kValueLine};
    const QStringList texts = {QStringLiteral("Не выводится"), QStringLiteral("В строку"), QStringLiteral("В столбец")};
    const QList<int> textLines = {kNotShownLine, kInLineLine, kInColumnLine};
    std::vector<TColumnSpec> s(kColumns);
    // subItem indexes the row's sub and subImage arrays, while listColumn indexes the list's
    // column widths. Columns 14 and 15 carry list column 0, so with widths taken from the list
    // they use its first entry.
    auto set = [&](int k, const QString &key, int subItem, int listColumn, int keyLine, const QStringList &pick,
                   const QList<int> &lines) {
        s[size_t(k)] = {key, subItem, listColumn, keyLine, pick, lines};
    };
    set(0, QString(), 0, 0, kNameLine, {}, {});
    set(1, QStringLiteral("Приоритет"), 3, 4, 329, icons, iconLines);
    set(2, QStringLiteral("Статус"), 4, 5, 330, icons, iconLines);
    set(3, QStringLiteral("Начало (план)"), 5, 6, 331, dates, dateLines);
    set(4, QStringLiteral("Конец (план)"), 6, 7, 332, dates, dateLines);
    set(5, QStringLiteral("Начало (факт)"), 7, 8, 333, dates, dateLines);
    set(6, QStringLiteral("Конец (факт)"), 8, 9, 334, dates, dateLines);
    set(7, QStringLiteral("Результат"), 9, 10, 335, results, resultLines);
    set(8, QStringLiteral("Состояние завершения"), 10, 11, 2551, results, resultLines);
    set(9, QStringLiteral("Стоимость (план)"), 11, 12, 337, values, valueLines);
    set(10, QStringLiteral("Стоимость (факт)"), 12, 13, 338, values, valueLines);
    set(11, QStringLiteral("Трудоемкость (план)"), 13, 14, 339, values, valueLines);
    set(12, QStringLiteral("Трудоемкость (факт)"), 14, 15, 340, values, valueLines);
    set(13, QStringLiteral("Описание"), 15, 16, 341, texts, textLines);
    set(14, QStringLiteral("Исполнители"), 19, 0, 357, {QStringLiteral("Не выводится")}, {kNotShownLine});
    set(15, QStringLiteral("Предшествующие задачи"), 20, 0, 2552, texts, textLines);
    return s;
}

// Built on the first call and kept, so references returned by columnSpec stay valid.
const std::vector<TColumnSpec> &specs()
{
    static const std::vector<TColumnSpec> s = makeSpecs();
    return s;
}

// Leaves out untouched when the line is not a number or lies outside lo to hi, so the caller's
// earlier value survives a bad line.
bool readInt(const QString &line, int lo, int hi, int &out)
{
    bool ok = false;
    const int v = line.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// The end x2 is exclusive: 0 to 16 fills pixels 0 to 15. An empty or reversed range draws nothing,
// which lets callers pass the edges of very narrow columns.
void hline(QPainter &p, int x1, int x2, int y, const QColor &c)
{
    if (x2 > x1)
        p.fillRect(QRect(x1, y, x2 - x1, 1), c);
}
void vline(QPainter &p, int x, int y1, int y2, const QColor &c)
{
    if (y2 > y1)
        p.fillRect(QRect(x, y1, 1, y2 - y1), c);
}

// Shared by measuring and painting, so text wraps in the picture as it did when the row heights
// were computed.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

// Measuring and drawing both go through here, so a stored line end counts as one line break in
// each.
QString shownText(const QString &t)
{
    QString s = t;
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The height and right edge of a text laid out with word wrap from x, `avail` pixels wide.
QRect measure(const QFont &f, int x, int avail, const QString &text)
{
    const QFontMetrics m(f);
    // The rectangle is about a million pixels high, so only the width constrains the wrapping. A
    // width of zero or less becomes 1.
    return m.boundingRect(QRect(x, 0, std::max(avail, 1), 1 << 20), kTextFlags, shownText(text));
}

} // namespace

// Column 0 starts out shown, and each column learns which list column its width can be copied
// from.
TReportSettings::TReportSettings()
{
    ReportColumns[0].Format = 1;
    for (int k = 0; k < kColumns; ++k)
        ReportColumns[size_t(k)].ListColumn = specs()[size_t(k)].listColumn;
}

const TColumnSpec &columnSpec(int k) { return specs()[size_t(std::clamp(k, 0, kColumns - 1))]; }

QString notShown() { return QStringLiteral("Не выводится"); }

// Returns true whenever the file could be read, even if some lines are missing or bad; complete
// tells the two apart. Fields without a good line keep the value they had in s.
bool readPar(const QString &path, TReportSettings &s, bool *complete)
{
    if (complete)
        *complete = true;
    QStringList lines;
    if (!QFileInfo::exists(path) || !Win1251::readLines(path, lines)) {
        if (complete)
            *complete = false;
        return false;
    }
    // The order here is the order of lines in the file and must match writePar.
    int *fields[4] = {&s.ReportScope, &s.ReportScaling, &s.ColumnWidthMode, &s.RowTextMode};
    bool all = true;
    for (int i = 0; i < 4; ++i)
        if (i >= lines.size() || !readInt(lines[i], 0, 1, *fields[i]))
            all = false;
    if (complete)
        *complete = all;
    return true;
}

bool writePar(const QString &path, const TReportSettings &s, QString *error)
{
    const QStringList lines = {QString::number(s.ReportScope), QString::number(s.ReportScaling),
                               QString::number(s.ColumnWidthMode), QString::number(s.RowTextMode)};
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file in
    // place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Win1251::joinLines(lines)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Row k - 1 belongs to column k; readValues relies on this when it stores a value by index. Column
// 0 has no row because it has no stored choice.
std::vector<TValueRow> defaultValues()
{
    std::vector<TValueRow> rows;
    for (int k = 1; k <= kExtraColumns; ++k)
        rows.push_back({columnSpec(k).key, notShown()});
    return rows;
}

// Starts from the defaults, so rows is usable even when false is returned. Keys must match
// exactly; lines without '=' and unknown keys are skipped.
bool readValues(const QString &path, std::vector<TValueRow> &rows, bool *complete)
{
    rows = defaultValues();
    if (complete)
        *complete = false;
    QStringList lines;
    if (!QFileInfo::exists(path) || !Win1251::readLines(path, lines))
        return false;
    std::array<bool, kColumns> found{};
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        // The first line with a given key wins, and a repeated key changes nothing.
        for (int k = 1; k <= kExtraColumns; ++k)
            if (!found[size_t(k)] && key == columnSpec(k).key) {
                found[size_t(k)] = true;
                // Only the first '=' separates, so the value may itself contain that sign.
                rows[size_t(k - 1)].value = line.mid(eq + 1);
                break;
            }
    }
    // Entry 0 is left out because column 0 is not looked up in the file.
    if (complete)
        *complete = std::all_of(found.begin() + 1, found.end(), [](bool b) { return b; });
    return true;
}

bool writeValues(const QString &path, const std::vector<TValueRow> &rows, QString *error)
{
    QStringList lines;
    for (const TValueRow &r : rows)
        lines << r.key + u'=' + r.value;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Win1251::joinLines(lines)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Translates each stored text into its index in the column's pick list. For example, "Дата и
// время" in column 3 gives 2. Index 0 is the hidden choice, and a missing row or an unknown text
// gives -1; the table treats both as not shown.
void applyColumnFormats(const std::vector<TValueRow> &rows, TReportSettings &s)
{
    s.ReportColumns[0].Format = 1;
    for (int k = 1; k <= kExtraColumns; ++k) {
        int format = -1;
        for (const TValueRow &r : rows)
            if (r.key == columnSpec(k).key) {
                format = int(columnSpec(k).pick.indexOf(r.value));
                break;
            }
        s.ReportColumns[size_t(k)].Format = format;
    }
}

// ---- page geometry ----

bool TPageGeometry::valid() const
{
    return dpiXp > 0 && dpiYp > 0 && dpiXs > 0 && dpiYs > 0 && left >= 0 && right >= 0 && top >= 0 && bottom >= 0 &&
           Up > 0 && Rp > 0 && Xs > 0 && Vs > 0;
}

// PW and PH are the page size in printer pixels and the margins are millimetres. Up and Rp are the
// printable size in printer pixels; Xs and Vs are the same area in screen pixels, which is the
// unit the table is laid out in.
TPageGeometry pageGeometry(int dpiXp, int dpiYp, int PW, int PH, int dpiXs, int dpiYs, int ml, int mr, int mt,
                           int mb)
{
    TPageGeometry g;
    g.dpiXp = dpiXp;
    g.dpiYp = dpiYp;
    g.PW = PW;
    g.PH = PH;
    g.dpiXs = dpiXs;
    g.dpiYs = dpiYs;
    // Without a positive resolution the divisions below cannot be done; the result then fails
    // valid().
    if (dpiXp <= 0 || dpiYp <= 0 || dpiXs <= 0 || dpiYs <= 0)
        return g;
    // An inch is 25.4 mm, hence 10 / 254. A 20 mm margin at 600 dpi gives 120000 / 254 = 472
    // pixels, rounded down. The 64-bit product avoids overflow.
    auto px = [](int mm, int dpi) { return int(qint64(mm) * dpi * 10 / 254); };
    g.left = px(ml, dpiXp);
    g.right = px(mr, dpiXp);
    g.top = px(mt, dpiYp);
    g.bottom = px(mb, dpiYp);
    g.Up = PW - g.right - g.left;
    g.Rp = PH - g.bottom - g.top;
    // With a printable width of 4016 at 600 dpi and a 96 dpi screen this gives 385536 / 600 = 642.
    g.Xs = int(qint64(dpiXs) * g.Up / dpiXp);
    g.Vs = int(qint64(dpiYs) * g.Rp / dpiYp);
    g.sLeft = px(ml, dpiXs);
    g.sRight = px(mr, dpiXs);
    g.sTop = px(mt, dpiYs);
    g.sBottom = px(mb, dpiYs);
    return g;
}

// ---- cells ----

TCell cell(const TReportRow &row, int column, int format)
{
    TCell c;
    if (column == 0) {
        c.text = row.caption;
        c.icon = row.image;
        // One indent step is 16 pixels, and the text starts 18 pixels after the icon's own indent.
        // Indent 2 puts the icon at 32 and the text at 50, before the 3 pixel cell margin is
        // added.
        c.iconIndent = row.indent * 16;
        c.offset = row.indent * 16 + 18;
        return c;
    }
    const int sub = columnSpec(column).subItem;
    const QString text = row.sub[size_t(sub)];
    const int image = row.subImage[size_t(sub)];
    switch (column) {
    case 1:
    case 2:
    case 7:
    case 8: {
        const qsizetype colon = text.indexOf(u':');
        // Columns 7 and 8 hold a name and a value separated by a colon. Formats 2 and 3 show only
        // the part before it, which is empty when there is no colon; format 4 shows the whole
        // text.
        const QString name = column >= 7 ? (colon < 0 ? QString() : text.left(colon)) : text;
        switch (format) {
        case 1: c.icon = image; break;
        case 2: c.text = name; break;
        case 3:
            c.icon = image;
            c.text = name;
            c.offset = 18;
            break;
        case 4:
            if (column >= 7) {
                c.icon = image;
                c.text = text;
                c.offset = 18;
            }
            break;
        default: break;
        }
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        // The list writes the date, then ", " and the time when one is set, or "-".
        if (format == 1)
            c.text = text.section(QStringLiteral(", "), 0, 0);
        else if (format == 2)
            c.text = text;
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        if (format == 1)
            c.text = text;
        break;
    case 13:
        // Format 1 joins the lines into one running text, which may still wrap at the column
        // width.
        if (format == 1)
            c.text = QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "));
        else if (format == 2)
            c.text = text;
        break;
    case 14:
    case 15:
        if (format == 1)
            c.text = QString(text).replace(QLatin1String("\r\n"), QLatin1String(", "));
        else if (format == 2)
            c.text = text;
        break;
    default: break;
    }
    return c;
}

namespace {

// Levels 0 to 10 have their own entry, deeper ones share entry 11, and a negative level falls to
// 0.
size_t slotOf(int level) { return size_t(level <= 10 ? std::max(level, 0) : 11); }

// Overlays entry e on f; an empty name or a size of zero or less leaves that property as it was.
void applyEntry(const TFontRules &r, size_t e, QFont &f)
{
    if (!r.FontName[e].isEmpty())
        f.setFamily(r.FontName[e]);
    if (r.FontSize[e] > 0)
        f.setPixelSize(std::max(1, (r.FontSize[e] * r.dpi + 36) / 72));
    const bool any = r.Bold[e] == 1 || r.Italic[e] == 1 || r.Underline[e] == 1 || r.Strikeout[e] == 1;
    // One set style replaces all four, so an entry with only Italic set also removes bold from the
    // base font. With none set, the base font's styles stay.
    if (any) {
        f.setBold(r.Bold[e] == 1);
        f.setItalic(r.Italic[e] == 1);
        f.setUnderline(r.Underline[e] == 1);
        f.setStrikeOut(r.Strikeout[e] == 1);
    }
}

QColor colorValue(quint32 v)
{
    // A system colour (high bit) reads as the text colour.
    if (v & 0x80000000u)
        return kBlack;
    // Red sits in the lowest byte, then green, then blue: 0x000050FF is red 255, green 80, blue 0.
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

} // namespace

// A negative column asks for the plain list font, as the header does. Column 0 follows the row's
// level, with level 0 sharing entry 1; the other columns use entry 0, and only when
// ObjTreeCustomize is 1.
QFont cellFont(const TFontRules &r, int level, int column)
{
    QFont f = r.listFont;
    // Point sizes become pixels at the table's resolution, so every device lays the text out alike.
    if (f.pointSizeF() > 0)
        f.setPixelSize(std::max(1, int(f.pointSizeF() * r.dpi / 72 + 0.5)));
    if (column < 0)
        return f;
    if (column == 0) {
        if (r.ObjTreeCustomize == 0) {
            if (level == 1)
                f.setBold(true);
        } else {
            applyEntry(r, level <= 10 ? size_t(std::max(level, 1)) : 11, f);
        }
    } else if (r.ObjTreeCustomize == 1) {
        applyEntry(r, 0, f);
    }
    return f;
}

// Unlike the font, the colour of the columns after the first can follow the row's level: a nonzero
// ObjTreeItemsColorMask picks the level's entry instead of entry 0.
QColor cellColor(const TFontRules &r, int level, int column)
{
    if (column == 0) {
        if (r.ObjTreeCustomize == 0) {
            switch (level) {
            case 2: return QColor(0, 80, 0);
            case 3: return QColor(0, 0, 80);
            case 4: return QColor(80, 0, 0);
            default: return kBlack;
            }
        }
        return colorValue(r.FontColor[level <= 10 ? size_t(std::max(level, 1)) : 11]);
    }
    if (r.ObjTreeCustomize == 1)
        return colorValue(r.FontColor[r.ObjTreeItemsColorMask != 0 ? slotOf(level) : 0]);
    return kBlack;
}

// Returns indices into in.rows. Scope 1 takes the selected row and the unbroken run after it that
// has the same sub[16] and a sub[2] beginning with the selected row's. The run ends at the first
// mismatch, so it depends on related rows standing together. With no valid selection, all rows are
// returned.
std::vector<int> reportRows(const TReportInput &in, int scope)
{
    std::vector<int> rows;
    const int n = int(in.rows.size());
    if (scope == 1 && in.selected >= 0 && in.selected < n) {
        const TReportRow &s = in.rows[size_t(in.selected)];
        for (int r = in.selected; r < n; ++r) {
            const TReportRow &row = in.rows[size_t(r)];
            if (row.sub[16] != s.sub[16] || !row.sub[2].startsWith(s.sub[2]))
                break;
            rows.push_back(r);
        }
        return rows;
    }
    rows.resize(size_t(n));
    for (int r = 0; r < n; ++r)
        rows[size_t(r)] = r;
    return rows;
}

// ---- the table ----

TTable::TTable(const TReportInput &in, TReportSettings &settings, const TFontRules &fonts, int Xs)
    : m_in(in), m_settings(settings), m_fonts(fonts)
{
    m_rows = reportRows(in, settings.ReportScope);
    m_n = int(in.periodCaptions.size());
    m_g = in.periodWidth;
    for (int c = 0; c < kColumns; ++c) {
        TReportColumn &col = settings.ReportColumns[size_t(c)];
        col.Width = 0;
        // A width of 0 marks a hidden column throughout the class; it takes no space and gets no
        // break or grid line.
        if (col.Format < 1)
            continue;
        if (settings.ColumnWidthMode == 0) {
            // Copied from the list with 3 pixels added for the cell's left margin; contents are
            // not measured in this mode.
            col.Width = in.listColumnWidths[size_t(std::clamp(col.ListColumn, 0, 16))] + 3;
            continue;
        }
        if ((c == 1 || c == 2 || c == 7 || c == 8) && col.Format == 1) {
            // An icon-only column needs the 3 pixel margin and 16 pixels of icon; the line added
            // below makes it 20.
            col.Width = 19;
        } else {
            for (int r : m_rows) {
                const TReportRow &row = in.rows[size_t(r)];
                const TCell t = cell(row, c, col.Format);
                int right = 3 + t.offset;
                // The wrapping limit keeps wrapped text within one page width. The rectangle's
                // right edge is inclusive, hence the + 1.
                if (!t.text.isEmpty())
                    right = measure(cellFont(fonts, row.level(), c), 3 + t.offset, Xs - 2 - (3 + t.offset), t.text)
                                .right() + 1;
                col.Width = std::max(col.Width, right);
            }
        }
        if (col.Width >= 1)
            col.Width += 1;
    }
    int x = 0;
    for (int c = 0; c < kColumns; ++c) {
        m_widths[size_t(c)] = settings.ReportColumns[size_t(c)].Width;
        m_left[size_t(c)] = x;
        x += m_widths[size_t(c)];
    }
    m_T = x;
    m_settings = settings;
    // One entry more than there are rows: the last is the end of the table, so m_top[r + 1] -
    // m_top[r] is the height of any row, its separator line included.
    m_top.reserve(m_rows.size() + 1);
    int y = kHeaderHeight + 1;
    for (int r : m_rows) {
        m_top.push_back(y);
        const TReportRow &row = in.rows[size_t(r)];
        // A row is at least as high as its 16 pixel icon.
        int h = 16;
        for (int c = 0; c < kColumns; ++c) {
            const int w = m_widths[size_t(c)];
            if (w <= 0)
                continue;
            const TCell t = cell(row, c, settings.ReportColumns[size_t(c)].Format);
            if (t.text.isEmpty())
                continue;
            // This width, w - 1 less the text's start, equals the width of the rectangle paint()
            // draws into. If only one of them changed, text could wrap into more lines than the
            // row has room for.
            h = std::max(h, measure(cellFont(fonts, row.level(), c), 3 + t.offset, w - 1 - (3 + t.offset), t.text)
                                .height());
        }
        y += h + 1;
    }
    m_top.push_back(y);
    // Each period takes its width plus one line. With columns ending at 200 and three periods of
    // 72, the table is 200 + 219 + 3 = 422 wide.
    m_W = m_T + m_n * (m_g + 1) + 3;
    m_H = y + 1; // 16 + the rows + 2
}

// Places where a page may end between columns. Column 0 gives none, as a break at the table's
// start would be useless.
std::vector<int> TTable::columnBreaks() const
{
    std::vector<int> x;
    for (int c = 1; c < kColumns; ++c)
        if (m_widths[size_t(c)] > 0)
            x.push_back(m_left[size_t(c)] + 1);
    for (int i = 0; i < m_n; ++i)
        x.push_back(m_T + i * (m_g + 1) + 1);
    // breakAt searches by bisection and needs ascending order.
    std::sort(x.begin(), x.end());
    x.erase(std::unique(x.begin(), x.end()), x.end());
    return x;
}

std::vector<int> TTable::rowBreaks() const
{
    std::vector<int> y;
    y.reserve(m_top.size());
    y.push_back(kHeaderHeight);
    // m_top[r] - 1 is the separator line under the row before. The closing entry is included, so
    // the end of the last row is a break too.
    for (size_t r = 1; r < m_top.size(); ++r)
        y.push_back(m_top[r] - 1);
    return y;
}

// Covers the 16 pixel strip at the top. The white and grey lines give each heading a raised look.
void TTable::paintHeader(QPainter &p, const QRect &area) const
{
    const int W = m_W;
    p.fillRect(QRect(0, 0, W - 1, 16), kSilver);
    hline(p, 0, W - 1, 0, kBlack);
    hline(p, 0, W - 1, 15, kBlack);
    vline(p, 0, 0, 16, kBlack);
    vline(p, W - 2, 0, 16, kBlack);
    // Drawn over the black frame on purpose: the top and left edges end up white, the right and
    // bottom ones stay black.
    hline(p, 0, W - 1, 0, kWhite);
    vline(p, 0, 0, 15, kWhite);
    p.setFont(cellFont(m_fonts, 0, -1));
    p.setPen(kBlack);
    const int w0 = m_widths[0];
    hline(p, 1, w0 - 1, 14, kGrey);
    vline(p, w0 - 1, 1, 15, kGrey);
    vline(p, w0, 0, 15, kBlack);
    p.save();
    p.setClipRect(QRect(QPoint(5, 1), QPoint(w0 - 2, 14)).intersected(area), Qt::IntersectClip);
    p.drawText(QRect(5, 1, std::max(w0 - 7, 1), 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               m_in.nameHeader);
    p.restore();
    for (int c = 1; c < kColumns; ++c) {
        const int w = m_widths[size_t(c)], x = m_left[size_t(c)];
        if (w <= 0 || x > area.right() || x + w < area.left())
            continue;
        vline(p, x + 1, 0, 15, kWhite);
        hline(p, x + 1, x + w - 1, 14, kGrey);
        vline(p, x + w - 1, 1, 15, kGrey);
        vline(p, x + w, 0, 15, kBlack);
        p.save();
        p.setClipRect(QRect(QPoint(x + 5, 1), QPoint(x + w - 1, 14)), Qt::IntersectClip);
        p.drawText(QRect(x + 5, 1, std::max(w - 5, 1), 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_in.headers[size_t(c)]);
        p.restore();
    }
    const int g = m_g;
    // Starts one period before the computed one, so lines and captions that reach into the area
    // from the left are not lost. From 500, with m_T 200 and width 72, 300 / 73 = 4 and the loop
    // starts at 3.
    const int first = std::max(0, (area.left() - m_T) / (g + 1) - 1);
    for (int i = first; i < m_n; ++i) {
        const int s = m_T + i * (g + 1);
        if (s > area.right())
            break;
        vline(p, s + 1, 0, 15, kWhite);
        hline(p, s + 2, s + g, 14, kGrey);
        vline(p, s + g, 1, 15, kGrey);
        vline(p, s + g + 1, 0, 15, kBlack);
        p.save();
        p.setClipRect(QRect(QPoint(s + 5, 1), QPoint(s + g, 14)), Qt::IntersectClip);
        p.drawText(QRect(s + 5, 1, g - 4, 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_in.periodCaptions[i]);
        p.restore();
    }
}

// area is in table pixels. The caller's clip is narrowed, not replaced, and p.save() with the
// final restore() hands the painter back as it was.
void TTable::paint(QPainter &p, const QRect &area, const std::function<QPixmap(int)> &icon,
                   const std::vector<QImage> &ganttImages) const
{
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.fillRect(area, kWhite);
    if (area.top() <= kHeaderHeight)
        paintHeader(p, area);
    const int W = m_W, H = m_H, g = m_g;
    // The rows that meet the area.
    const auto firstIt = std::upper_bound(m_top.begin(), m_top.end() - 1, area.top());
    // Steps back to the last row starting at or above the area, or to row 0 when the area begins
    // in the header. With tops 17 and 34 and an area from 33, row 0 is chosen, whose separator is
    // at 33.
    size_t r = size_t(std::max<qsizetype>(0, (firstIt - m_top.begin()) - 1));
    for (; r < m_rows.size() && m_top[r] <= area.bottom(); ++r) {
        const int y = m_top[r], h = m_top[r + 1] - y;
        const TReportRow &row = m_in.rows[size_t(m_rows[r])];
        for (int c = 0; c < kColumns; ++c) {
            const int w = m_widths[size_t(c)], x = m_left[size_t(c)];
            if (w <= 0 || x > area.right() || x + w < area.left())
                continue;
            const TCell t = cell(row, c, m_settings.ReportColumns[size_t(c)].Format);
            if (t.icon >= 0 && icon) {
                const QPixmap pm = icon(t.icon);
                if (!pm.isNull()) {
                    p.save();
                    p.setClipRect(QRect(x, y, w, h - 1), Qt::IntersectClip);
                    p.drawPixmap(QRect(x + 3 + t.iconIndent, y, 16, 16), pm);
                    p.restore();
                }
            }
            if (!t.text.isEmpty()) {
                p.setFont(cellFont(m_fonts, row.level(), c));
                p.setPen(cellColor(m_fonts, row.level(), c));
                // The rectangle reaches the table's bottom; the clip set below, one pixel short of
                // the row height, is what keeps text off the separator.
                const QRect tr(QPoint(x + 3 + t.offset, y), QPoint(x + w - 2, H - 1));
                p.save();
                p.setClipRect(QRect(x, y, w, h - 1), Qt::IntersectClip);
                p.drawText(QRect(tr.left(), tr.top(), std::max(tr.width(), 1), tr.height()), kTextFlags | Qt::TextHideMnemonic,
                           shownText(t.text));
                p.restore();
            }
        }
        if (row.gantt.size() > 0 && !ganttImages.empty()) {
            const int first = std::max(0, (area.left() - m_T) / (g + 1) - 1);
            for (int i = first; i < m_n && i < int(row.gantt.size()); ++i) {
                // The + 2 places the image just right of the period's grid line, which is at + 1.
                const int s = m_T + i * (g + 1) + 2;
                if (s > area.right())
                    break;
                const int img = row.gantt[size_t(i)];
                // A negative number means no image in that period.
                if (img >= 0 && img < int(ganttImages.size()))
                    p.drawImage(QPoint(s, y), ganttImages[size_t(img)]);
            }
        }
        hline(p, 1, W - 1, y + h - 1, kSilver);
    }
    // The grid.
    if (area.bottom() >= kHeaderHeight) {
        // Drawn after the rows, so cell contents cannot cover the lines.
        hline(p, 0, W - 1, kHeaderHeight, kSilver);
        hline(p, 0, W - 1, H - 2, kSilver);
        vline(p, 0, kHeaderHeight, H - 1, kSilver);
        vline(p, W - 2, kHeaderHeight, H - 1, kSilver);
        for (int c = 0; c < kColumns; ++c)
            if (m_widths[size_t(c)] > 0)
                vline(p, m_left[size_t(c)] + m_widths[size_t(c)], kHeaderHeight + 1, H - 1, kSilver);
        vline(p, m_T + 1, kHeaderHeight + 1, H - 1, kSilver);
        const int first = std::max(0, (area.left() - m_T) / (g + 1) - 1);
        for (int i = first; i < m_n; ++i) {
            const int x = m_T + i * (g + 1) + 1;
            if (x > area.right())
                break;
            vline(p, x, kHeaderHeight + 1, H - 1, kSilver);
        }
    }
    p.restore();
}

// ---- pages ----

namespace {

// The largest break in (from, to], or to when there is none.
int breakAt(const std::vector<int> &breaks, int from, int to)
{
    auto it = std::upper_bound(breaks.begin(), breaks.end(), to);
    if (it == breaks.begin())
        return to;
    --it;
    return *it > from ? *it : to;
}

} // namespace

// Pages run down the rows first, then on to the next strip of columns. An empty page area gives no
// pages.
std::vector<QRect> slices(const TTable &t, int Xs, int Vs)
{
    std::vector<QRect> out;
    if (Xs <= 0 || Vs <= 0)
        return out;
    const int W = t.width(), H = t.height();
    const std::vector<int> xb = t.columnBreaks(), yb = t.rowBreaks();
    std::vector<std::pair<int, int>> rows;
    for (int c = 0; c < H;) {
        int d = c + Vs;
        if (d < H)
            d = breakAt(yb, c, d);
        rows.push_back({c, d});
        c = d;
    }
    for (int a = 0; a < W;) {
        int b = a + Xs;
        if (b < W)
            b = breakAt(xb, a, b);
        // The + 1 repeats the dividing line on both pages. With Xs 600, W 1000 and a break at 541,
        // the first slice covers 0 to 541 and the second starts at 541 with width 459. Xs caps the
        // size, so a break exactly at the page's end is not repeated.
        for (const auto &[c, d] : rows)
            out.push_back(QRect(a, c, std::min({b - a + 1, Xs, W - a}), std::min({d - c + 1, Vs, H - c})));
        a = b;
    }
    return out;
}

TOnePage onePagePreview(const TPageGeometry &g, int W, int H)
{
    double Xs = g.Xs, Vs = g.Vs, l = g.sLeft, r = g.sRight, t = g.sTop, b = g.sBottom;
    QRect target;
    // Compares the two height-to-width ratios by cross-multiplying in 64 bits, which avoids
    // rounding and overflow.
    if (qint64(g.Vs) * W > qint64(H) * g.Xs) {
        // Limited by the width: the page follows the picture up to the printer's print width.
        const double nx = std::min(W, g.Up);
        // Margins and height grow or shrink with the width, so the page keeps its shape. With Xs
        // 642, Vs 1000 and a picture of 1284 by 800, f is 2: the page area becomes 1284 by 2000
        // and the picture keeps its size.
        const double f = nx / Xs;
        l *= f, r *= f, t *= f, b *= f, Vs *= f;
        Xs = nx;
        target = QRect(int(l), int(t), int(Xs), int(qint64(H) * qint64(Xs) / std::max(W, 1)));
    } else {
        const double ny = std::min(H, g.Rp);
        const double f = ny / Vs;
        l *= f, r *= f, t *= f, b *= f, Xs *= f;
        Vs = ny;
        target = QRect(int(l), int(t), int(qint64(W) * qint64(Vs) / std::max(H, 1)), int(Vs));
    }
    TOnePage p;
    p.page = QSize(std::max(1, int(l) + int(Xs) + int(r)), std::max(1, int(t) + int(Vs) + int(b)));
    p.target = target;
    return p;
}

// Makes the same choice as onePagePreview but in printer pixels, and stretches the picture to the
// full printable width or height even when it is smaller. The rectangle is measured from the page
// corner, margins included.
QRect onePagePrint(const TPageGeometry &g, int W, int H)
{
    if (qint64(g.Rp) * W > qint64(H) * g.Up)
        return QRect(QPoint(g.left, g.top), QPoint(g.PW - g.right, g.top + int(qint64(H) * g.Up / std::max(W, 1))));
    return QRect(QPoint(g.left, g.top), QPoint(g.left + int(qint64(W) * g.Rp / std::max(H, 1)), g.PH - g.bottom));
}

QImage slicePage(const TTable &table, const TPageGeometry &g, const QRect &slice,
                 const std::function<QPixmap(int)> &icon, const std::vector<QImage> &ganttImages)
{
    QImage page(g.sLeft + g.Xs + g.sRight, g.sTop + g.Vs + g.sBottom, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Set before the translation, so it is in page pixels; it keeps neighbouring columns and rows
    // out of the margins.
    p.setClipRect(QRect(g.sLeft, g.sTop, slice.width(), slice.height()));
    // Moves the slice's top left corner onto the corner of the margins.
    p.translate(g.sLeft - slice.left(), g.sTop - slice.top());
    table.paint(p, slice, icon, ganttImages);
    return page;
}

QImage onePage(const TTable &table, const TPageGeometry &g, const std::function<QPixmap(int)> &icon,
               const std::vector<QImage> &ganttImages)
{
    const TOnePage o = onePagePreview(g, table.width(), table.height());
    QImage page(o.page, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(o.target);
    p.translate(o.target.topLeft());
    // The table paints itself in its own pixels and the painter scales it, so the layout is the
    // same as on sliced pages. The lower limit of 1 avoids a division by zero.
    p.scale(double(o.target.width()) / std::max(table.width(), 1), double(o.target.height()) / std::max(table.height(), 1));
    table.paint(p, QRect(0, 0, table.width(), table.height()), icon, ganttImages);
    return page;
}

// ---- pictures ----

QString pictureFilter()
{
    return QStringLiteral("Portable Network Graphics (PNG)|*.png|JPEG Bitmap (JPG)|*.jpg|TIFF Bitmap (TIF)|*.tif|"
                          "Windows Bitmap (BMP)|*.bmp");
}

// Keeps a name that already ends in one of the filter's extensions, in any letter case, and
// otherwise appends the one chosen by index.
QString pictureName(const QString &name, const QString &filter, int index)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder name and is not taken as an extension.
    const QString ext = dot > slash ? name.mid(dot) : QString();
    if (ext.size() == 4 && filter.contains(u'*' + ext.toLower()))
        return name;
    const QStringList parts = filter.split(u'|');
    // The filter alternates descriptions and patterns and index counts from 1: index 2 reads part
    // 3, "*.jpg", and yields "jpg". An index below 1 counts as 1, and one past the end takes the
    // first pattern.
    const QString pattern = parts.value(2 * std::max(index, 1) - 1, parts.value(1));
    return name + u'.' + pattern.mid(2, 3);
}

// The format comes from the path's extension and is checked before the file is opened, so an
// unsupported one touches nothing on disk.
bool savePicture(const QImage &picture, const QString &path, QString *error)
{
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format == "jpeg")
        format = "jpg";
    if (format == "tiff")
        format = "tif";
    if (!QImageWriter::supportedImageFormats().contains(format)) {
        if (error)
            *error = QStringLiteral("unsupported picture format: ") + QString::fromLatin1(format);
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QImageWriter w(&f, format);
    if (!w.write(picture)) {
        if (error)
            *error = w.errorString();
        // Discards the partial data, so an existing picture at that path is kept.
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace LinearDiagram
