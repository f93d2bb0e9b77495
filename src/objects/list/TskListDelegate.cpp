/*
 * Draws, measures and edits the cells of the object list. initStyleOption turns a row's path
 * length and the main window's font settings into icon, font, colour and indent, and both drawing
 * and measuring pass through it, so a row is measured as it is drawn. Painting goes through
 * drawCell, and the indicator column then gets two small bars from drawBar. Fonts, palettes,
 * layouts and heights are kept in members that const methods fill, so a reference into them holds
 * only until the next call that may clear them. An edit runs from createEditor through
 * setEditorData to setModelData, with the main window consulted at the start and at the end.
 */
#include "TskListDelegate.h"

#include "CardRow.h"
#include "ColorValue.h"
#include "ImageList.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "TskListColumns.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QFontDatabase>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <limits>

using namespace TskListColumns;

namespace {

// The level colour and bold of the path column's rule without per-level fonts.
quint32 levelColor(int pathLength, bool *bold)
{
    // Callers that want the colour without any style flag pass null.
    if (bold)
        *bold = pathLength == 6;
    // A path has six characters per level, so 12 is level 2 and 24 is level 4. Deeper levels and
    // lengths that are no multiple of six get the same 0 as level 1.
    switch (pathLength) {
    case 6: return 0;
    case 12: return 20480;
    case 18: return 5242880;
    case 24: return 80;
    default: return 0;
    }
}

} // namespace

// The main window is not owned and is used without a null check, so it must outlive the delegate.
TTskListDelegate::TTskListDelegate(TFormMain *main, QObject *parent) : QStyledItemDelegate(parent), m_main(main) {}

// Sets what the model alone does not give. The level belongs to the row, so every column reads it
// from the path column.
void TTskListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // Must come first: it fills the option from the model, and the steps below replace parts of
    // that.
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant image = index.data(ItemData::ImageIndexRole);
    if (image.isValid() && m_main->usrImageList) {
        const int n = image.toInt();
        // A negative index gives a null icon, which leaves the option as the base class filled it.
        const QIcon icon = n >= 0 ? m_main->usrImageList->icon(n) : QIcon();
        if (!icon.isNull()) {
            option->icon = icon;
            // Without this flag the style neither draws the icon nor keeps room for it.
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(TImageList::ImageSize, TImageList::ImageSize);
        }
    }
    const int column = index.column();
    // Read from the path column of the same row, whichever column is being drawn. A path of 18
    // characters is level 3; the division drops a remainder, so 15 gives 2.
    const int pathLength = int(index.siblingAtColumn(1 + tlcPath).data(Qt::DisplayRole).toString().size());
    const int level = pathLength / 6;
    const TFormMain &w = *m_main;
    TFontKey key;
    quint32 colour = 0;
    // Copies one slot of the window's font settings into the key; the colour is not part of it,
    // because the callers may take that from another slot.
    auto take = [&](size_t slot) {
        key.family = w.ObjTreeFontName[slot];
        key.size = w.ObjTreeFontSize[slot];
        key.bold = w.ObjTreeFontBold[slot] == 1;
        key.italic = w.ObjTreeFontItalic[slot] == 1;
        key.underline = w.ObjTreeFontUnderline[slot] == 1;
        key.strikeOut = w.ObjTreeFontStrikeout[slot] == 1;
        key.custom = true;
    };
    // ObjTreeCustomize decides between three cases. At 0, colours come from levelColor. At 1, the
    // path column takes font and colour from its level's slot, while other columns take the font
    // of slot 0. At any other value the path column does the same, but the other columns take only
    // the level's colour.
    if (column == 1 + tlcPath) {
        if (w.ObjTreeCustomize != 0) {
            // Levels 0 to 10 have a slot each and deeper ones share slot 11: level 3 uses slot 3,
            // level 14 uses slot 11.
            const size_t slot = size_t(level <= 10 ? std::max(level, 0) : 11);
            take(slot);
            colour = w.ObjTreeFontColor[slot];
        } else {
            colour = levelColor(pathLength, &key.bold);
            // Keeps italic, underline and strike-out of the view's own font; only bold is
            // replaced.
            key.boldOnly = true;
        }
    } else if (w.ObjTreeCustomize == 1) {
        take(0);
        // With the mask at 0 all rows share the colour of slot 0; otherwise the level picks it,
        // with 11 as the highest slot.
        colour = w.ObjTreeFontColor[w.ObjTreeItemsColorMask != 0 ? size_t(std::min(std::max(level, 0), 11)) : 0];
    } else {
        // The level colour of the row, no style flags (the customised-off rule of the path column).
        colour = w.ObjTreeCustomize != 0 && level >= 0
                     ? w.ObjTreeFontColor[size_t(level <= 10 ? level : 11)]
                     : levelColor(pathLength, nullptr);
    }
    // The reference points into the font cache, so both parts are copied at once. The metrics have
    // to change with the font, or the style would measure with the old one.
    const TFont &font = fontOf(option->font, key);
    option->font = font.font;
    option->fontMetrics = font.metrics;
    // Selected cells keep their palette, since their text is drawn in the highlight colour.
    if (!(option->state & QStyle::State_Selected))
        setTextColour(option->palette, ColorValue::toQColor(colour, option->palette));
    // Moves the cell's left edge, and with it icon and text, by whole icon widths: an indent of 2
    // moves it by two icons. Only the caption column is indented.
    if (column == 0) {
        const int indent = index.data(TskListRoles::IndentRole).toInt();
        if (indent > 0)
            option->rect.setLeft(option->rect.left() + indent * TImageList::ImageSize);
    }
}

// Only column 0 can be edited. The row number is used as the index of a top-level item, so this
// relies on the list being flat.
QWidget *TTskListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    TTskListView *list = m_main->ListViewTasks;
    TTskListItem *item = list && index.column() == 0 ? list->topLevelItem(index.row()) : nullptr;
    bool allow = item != nullptr;
    if (item)
        m_main->ListViewTasksEditing(item, allow);
    // Without an editor the view does not start an edit.
    QWidget *editor = allow ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    // The name takes any length: its column's limit is checked on the write, never cut here.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
}

// The editor gets the name taken out of the caption, not the whole caption as displayed.
void TTskListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    line->setText(CardRow::captionName(index.data(Qt::DisplayRole).toString()));
}

// If the list, the line edit or the item is missing, or the column is not 0, nothing is written.
void TTskListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The card writes the name and hands back the row caption.
    auto *line = qobject_cast<QLineEdit *>(editor);
    TTskListView *list = m_main->ListViewTasks;
    TTskListItem *item = list && line && index.column() == 0 ? list->topLevelItem(index.row()) : nullptr;
    if (!item)
        return;
    // A copy that the main window's handler receives; whatever it holds after that call is stored
    // in the cell.
    QString text = line->text();
    m_main->ListViewTasksEdited(item, text);
    model->setData(index, text, Qt::DisplayRole);
}

// Finds or builds the font for a key. The answer refers to an element of m_fonts, so copy from it
// before the next call, which may clear or extend the list.
const TTskListDelegate::TFont &TTskListDelegate::fontOf(const QFont &base, const TFontKey &key) const
{
    // The cheap test for shared data comes first, the full comparison only if it fails. A new base
    // drops all entries, because each was derived from the old one.
    if (!base.isCopyOf(m_fontBase) && base != m_fontBase) {
        m_fontBase = base;
        m_fonts.clear();
    }
    for (const auto &[k, f] : m_fonts)
        if (k == key)
            return f;
    QFont font = base;
    // A size of 0 or less keeps the size of the base font.
    if (key.custom) {
        font.setFamily(key.family);
        if (key.size > 0)
            font.setPointSize(key.size);
    }
    font.setBold(key.bold);
    if (!key.boldOnly) {
        font.setItalic(key.italic);
        font.setUnderline(key.underline);
        font.setStrikeOut(key.strikeOut);
    }
    // Cleared before the insert, so the last element is always the new one: the 33rd different key
    // leaves a list of one.
    if (m_fonts.size() >= 32)
        m_fonts.clear();
    m_fonts.emplace_back(key, TFont{font, QFontMetrics(font)});
    return m_fonts.back().second;
}

// Reuses one finished palette per colour, as setting a colour in a shared palette would make a
// separate copy for each cell.
void TTskListDelegate::setTextColour(QPalette &palette, const QColor &colour) const
{
    // The kept palettes were made from one source palette; any other source starts the list anew.
    if (!palette.isCopyOf(m_paletteOf)) {
        m_paletteOf = palette;
        m_palettes.clear();
    }
    for (const auto &[c, kept] : m_palettes)
        if (c == colour) {
            // The kept palette carries the colour group of the cell it was made for, so this
            // cell's group is put back after the copy.
            const QPalette::ColorGroup group = palette.currentColorGroup();
            palette = kept;
            palette.setCurrentColorGroup(group);
            return;
        }
    palette.setColor(QPalette::Text, colour);
    // When 16 are kept, further colours still work but are set afresh each time; the list is not
    // emptied.
    if (m_palettes.size() < 16)
        m_palettes.emplace_back(colour, palette);
}

// Finds out which characters the font draws at its normal line height. measured() relies on this
// to take a height from the number of lines alone.
const TTskListDelegate::TPlainChars &TTskListDelegate::plainChars(const QFont &font) const
{
    if (const auto it = m_plainFonts.constFind(font); it != m_plainFonts.cend())
        return *it;
    auto hasAscii = [](const QRawFont &face) {
        bool all = face.isValid();
        // Checks the printable characters 0x20 to 0x7e and stops at the first one missing.
        for (char16_t c = 0x20; all && c < 0x7f; ++c)
            all = face.supportsCharacter(QChar(c));
        return all;
    };
    TPlainChars out;
    const QRawFont latin = QRawFont::fromFont(font);
    out.ascii = hasAscii(latin);
    // The face for Cyrillic may be another one than the Latin face of the same font.
    const QRawFont cyrillic = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
    // Both faces must agree in ascent, descent and leading; otherwise a line's height would depend
    // on which letters it holds.
    out.cyrillic = out.ascii && hasAscii(cyrillic) && cyrillic.ascent() == latin.ascent() &&
                   cyrillic.descent() == latin.descent() && cyrillic.leading() == latin.leading();
    // The table covers U+0400 to U+04FF, so U+0410 is entry 16. A character missing from the face
    // could come from a substitute font with another height.
    if (out.cyrillic)
        for (int c = 0; c < 256; ++c)
            out.cyrillicChars[size_t(c)] = cyrillic.supportsCharacter(QChar(char16_t(0x400 + c)));
    if (m_plainFonts.size() >= 64)
        m_plainFonts.clear();
    return *m_plainFonts.insert(font, out);
}

// Measures a cell, with a shortcut for plain text: cells that agree in font, line count, icon and
// layout settings share one result, so the style is asked only once for them.
QSize TTskListDelegate::measured(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A size set on the item itself wins over any measuring.
    const QVariant given = index.data(Qt::SizeHintRole);
    if (given.isValid())
        return qvariant_cast<QSize>(given);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Lines of characters the font's faces draw at one line height (the view's line breaks between them):
    // their height is the faces' line height whatever the characters.
    const TPlainChars &plain = plainChars(opt.font);
    // The base class has turned line feeds into line separators, so each separator starts a new
    // line: two of them make three lines.
    int lines = 1;
    // One character outside both ranges, or without a glyph in the face, sends the whole text to
    // the style, and that result is not kept. U+00E9 is such a character.
    for (const QChar c : std::as_const(opt.text)) {
        const char16_t u = c.unicode();
        if (u == QChar::LineSeparator)
            ++lines;
        else if (!(u >= 0x20 && u < 0x7f ? plain.ascii
                   : u >= 0x400 && u < 0x500 ? plain.cyrillic && plain.cyrillicChars[size_t(u - 0x400)]
                                              : false))
            return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    }
    const bool decorated = opt.features & QStyleOptionViewItem::HasDecoration;
    // The text is not part of the key, so only the height of a kept size holds for other cells
    // with the same key. The icon size is packed into one number, 16 by 16 as 1048592, and -1
    // stands for no icon.
    const THeightKey key{opt.font,
                         lines,
                         int(opt.features),
                         decorated ? (opt.decorationSize.width() << 16) | (opt.decorationSize.height() & 0xffff) : -1,
                         int(opt.decorationPosition),
                         int(opt.displayAlignment),
                         int(opt.direction),
                         opt.rect.width(),
                         style};
    if (const auto it = m_heights.constFind(key); it != m_heights.cend())
        return *it;
    const QSize s = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    if (m_heights.size() >= 1024)
        m_heights.clear();
    m_heights.insert(key, s);
    return s;
}

// Takes the shortcut of measured() only while the view says that it is measuring rows; any other
// request gets the default hint, with its width for the actual text.
QSize TTskListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const TTskListView *>(option.widget);
    QSize s = view && view->measuringRows() ? measured(option, index) : QStyledItemDelegate::sizeHint(option, index);
    // drawBar places its bars at offsets 0 and 8, so a row needs 16 pixels and gets at least 18:
    // 15 becomes 18, while 24 stays.
    s.setHeight(std::max(s.height(), 18)); // two bars of 8 pixels
    return s;
}

// Chooses by column: one is left unpainted, one gets a cell with bars, the others a normal cell.
void TTskListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    // The analysis columns: no default drawing; both bars go into the indicator column.
    if (column == 1 + tlcAnalysisText)
        return;
    if (column == 1 + tlcIndicator) {
        drawCell(painter, option, index); // selection and grid only: the cell's text is ""
        if (m_main->AnalysisColumn == 1 + tlcIndicator) {
            // drawBar changes font, pen, brush and brush origin and does not restore them, so the
            // pair is enclosed here and not each bar.
            painter->save();
            // The group numbers count sub-items, so 1 is added to get the column where a group's
            // fields begin.
            drawBar(*painter, index, 1 + m_main->AnalysisGroup1, option.rect, 0);
            drawBar(*painter, index, 1 + m_main->AnalysisGroup2, option.rect, 8);
            painter->restore();
        }
        return;
    }
    drawCell(painter, option, index);
}

namespace {
constexpr int kKeptTexts = 4096;
}

// Keeps a finished layout for a text, or an entry without a layout if the style has to draw it.
// Both outcomes are kept, so the test below is not repeated for the same key.
const TTskListDelegate::TText &TTskListDelegate::laidOut(const QString &text, const QStyleOptionViewItem &option,
                                                         QSize size) const
{
    // Holds the size of the text rect but not its position, so the same text in another row finds
    // the same layout. Colour is missing because it comes from the painter's pen.
    TTextKey key{text, option.font, size.width(), size.height(), int(option.displayAlignment),
                 int(option.direction), int(option.textElideMode)};
    if (auto it = m_texts.constFind(key); it != m_texts.constEnd())
        return *it;
    if (m_texts.size() >= kKeptTexts)
        m_texts.clear();
    TText out;
    QTextOption textOption;
    // Lines break only at separators in the text, not at the width, so a second line means the
    // text itself has one.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    // The text at the width of the rect: one line, or the style's path. A text of length variants
    // (U+009C) is elided by variant: the style's path too.
    QTextLayout probe(text, option.font);
    probe.setTextOption(textOption);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    if (line.isValid()) {
        line.setLineWidth(size.width());
        line.setPosition(QPointF(0, 0));
    }
    // Asking for a second line is the test: if there is none, the whole text stood on the first.
    const bool oneLine = line.isValid() && !probe.createLine().isValid() && !text.contains(QChar(0x9c));
    probe.endLayout();
    if (oneLine) {
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                                 probe.boundingRect().size().toSize(), QRect(QPoint(0, 0), size));
        // The offset within a rect that starts at 0. Text 14 high, centred in a rect 18 high,
        // gives a top of 2.
        out.top = placed.top();
        // A text layout does not shorten text, so an overlong one is cut beforehand: 120 pixels of
        // text in 100 is elided, 90 is shown whole.
        const QString shown = line.naturalTextWidth() > size.width()
                                  ? QFontMetrics(option.font).elidedText(text, option.textElideMode, size.width())
                                  : text;
        out.layout = std::make_shared<QTextLayout>(shown, option.font);
        out.layout->setTextOption(textOption);
        // Keeps the shaping result after endLayout, so repeated drawing does not work it out
        // again.
        out.layout->setCacheEnabled(true);
        out.layout->beginLayout();
        qreal y = 0;
        for (QTextLine l = out.layout->createLine(); l.isValid(); l = out.layout->createLine()) {
            l.setLineWidth(size.width());
            l.setPosition(QPointF(0, y));
            y += l.height();
        }
        out.layout->endLayout();
    }
    return *m_texts.insert(key, std::move(out));
}

// Lets the style draw the cell without its text and then puts the kept layout on top. Cells that
// do not suit this are left wholly to the style.
void TTskListDelegate::drawCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Wrapped, checked, focused and edited cells, and empty ones, as the style draws them.
    const bool plain = !opt.text.isEmpty() &&
                       !(opt.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator)) &&
                       !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing));
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The ground, selection and icon by the style, without the text; the text rect does not depend on it.
    const QString text = opt.text;
    opt.text.clear();
    // The same margin that Qt's common style leaves beside an item's text; without it these texts
    // would stand apart from those the style draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
    const TText &laid = laidOut(text, opt, textRect.size());
    // No layout was kept for this text, so it is put back into the option and the style draws
    // everything.
    if (!laid.layout) {
        opt.text = text;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const std::shared_ptr<QTextLayout> layout = laid.layout; // the cache may be cleared while drawing
    const qreal top = laid.top;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // Chosen from the cell's state, so text in an inactive window or a disabled list gets the
    // matching colour.
    QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    // Keeps the text inside its cell. An existing clip is narrowed, not replaced, so nothing is
    // drawn outside the area being repainted.
    painter->setClipRect(opt.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
    layout->draw(painter, QPointF(textRect.left(), textRect.top() + top));
    painter->restore();
}

// Draws one bar with a text on either side. The data comes from neighbouring columns of the same
// row, counted from first; dy separates the upper bar from the lower.
void TTskListDelegate::drawBar(QPainter &p, const QModelIndex &index, int first, const QRect &cell, int dy) const
{
    auto field = [&](int f) { return index.siblingAtColumn(first + f).data(Qt::DisplayRole).toString(); };
    // An empty text colour means that the row has no bar in this group.
    const QString textColor = field(afTextColor);
    if (textColor.isEmpty())
        return;
    // Centres the 16 pixels of both bars: a cell of 24 starts them 4 down, one of 18 starts them 1
    // down, and a lower cell starts them at its top.
    const int x0 = cell.left(), W = cell.width(), y = cell.top() + std::max(0, (cell.height() - 16) / 2);
    // The painter's font at 8 pixels, kept while the painter's font stays (the second bar of a cell finds
    // the first one's), and the widths of the widest texts, kept for it and the days' unit.
    const QString unit = m_main->Lang(1479);
    const QFont &from = p.font();
    // The painter still has m_barFont when the second bar is drawn, so that font also counts as
    // unchanged. A new unit text needs new widths.
    if (!m_barWidths || (from != m_barFrom && from != m_barFont) || unit != m_barUnit) {
        m_barFrom = from;
        m_barFont = from;
        m_barFont.setPixelSize(8);
        const QFontMetrics fm(m_barFont);
        m_barUnit = unit;
        // Sample texts reserve the same space in every row, so the bars line up whatever their
        // texts are.
        m_barWidths = {fm.horizontalAdvance(QStringLiteral("0000%")) + 1,
                       fm.horizontalAdvance(QStringLiteral("-0000") + unit)};
    }
    p.setFont(m_barFont);
    p.setPen(ColorValue::toQColor(textColor.toUInt()));
    const int a = m_barWidths->first, b = m_barWidths->second;
    // What the two texts leave: a cell of 103 with texts of 25 and 27 has 50 for the bar.
    const int barW = W - a - b - 1;
    // Drawn before barText is called again, because that call may clear the cache this reference
    // points into.
    const TBarText &left = barText(m_barFont, field(afLeftText));
    if (left.layout)
        left.layout->draw(&p, QPointF(x0, y - 1 + dy));
    const TBarText &right = barText(m_barFont, field(afRightText));
    if (right.layout)
        right.layout->draw(&p, QPointF(x0 + W - right.advance - 4, y - 1 + dy));
    // The white ground is barW - 3 wide, so 4 is the least that leaves one pixel.
    if (barW < 4)
        return;
    // Frame, white ground, then the hatched fill (right and bottom edges exclusive, as the rectangles say).
    p.fillRect(QRect(QPoint(x0 + a - 1, y + 1 + dy), QPoint(x0 + a + barW - 3, y + 6 + dy)),
               ColorValue::toQColor(field(afFrameColor).toUInt()));
    const QRect ground(QPoint(x0 + a, y + 2 + dy), QPoint(x0 + a + barW - 4, y + 5 + dy));
    p.fillRect(ground, Qt::white);
    bool ok = false;
    // A text that is no number counts as length 0, which gives a frame without a fill.
    const double length = field(afBarLength).toDouble(&ok);
    // The length is a percentage of the inner width. With barW at 50, the bar starting at 100 and
    // a length of 50, it is 100 + 23.5, cut to 123, so 23 pixels are filled.
    const int right_ = int(std::trunc(x0 + a + (ok ? length : 0) * 0.01 * (barW - 3)));
    if (right_ > x0 + a) {
        // Must be set before SetHatchBrush, which reads the brush's colour to find its bitmap and
        // leaves the brush plain if there is none.
        p.setBrush(ColorValue::toQColor(field(afBarColor).toUInt()));
        m_main->SetHatchBrush(p, y + 2 + dy);
        // Lengths above 100 are cut at the inner edge, so the fill does not run over the frame.
        p.fillRect(QRect(QPoint(x0 + a, y + 2 + dy), QPoint(std::min(right_, x0 + a + barW - 3) - 1, y + 5 + dy)),
                   p.brush());
        p.setBrush(Qt::NoBrush);
    }
}

// Lays out a small text once and keeps it by its content, for one font at a time; another font
// empties the cache.
const TTskListDelegate::TBarText &TTskListDelegate::barText(const QFont &f, const QString &text) const
{
    if (f != m_barTextsFont) {
        m_barTextsFont = f;
        m_barTexts.clear();
    }
    if (const auto it = m_barTexts.constFind(text); it != m_barTexts.cend())
        return *it;
    if (m_barTexts.size() >= 1024)
        m_barTexts.clear();
    TBarText out;
    // The right text is placed by this width. An empty text has width 0 and no layout, so callers
    // test the layout before drawing.
    out.advance = QFontMetrics(f).horizontalAdvance(text);
    if (!text.isEmpty()) {
        // One line of unbounded width at the top left, as drawText lays out a text that it does not wrap.
        out.layout = std::make_shared<QTextLayout>(text, f);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(Qt::LeftToRight);
        out.layout->setTextOption(option);
        out.layout->setCacheEnabled(true);
        out.layout->beginLayout();
        QTextLine line = out.layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        out.layout->endLayout();
    }
    return *m_barTexts.insert(text, std::move(out));
}

// The hatch bitmap of the brush's colour for row offset y: silver grey, yellow, money green, red, sky blue.
void TFormMain::SetHatchBrush(QPainter &canvas, int y)
{
    // Each colour has four bitmaps, one per row offset. The remainder of a negative y can be
    // negative, and then the brush stays as it was.
    const int k = y % 4;
    if (k < 0)
        return;
    const QColor c = canvas.brush().color();
    const quint32 value = ColorValue::rgb(c.red(), c.green(), c.blue());
    int set = -1;
    switch (value) {
    case 12632256: set = 0; break;
    case 65535: set = 1; break;
    case 12639424: set = 2; break;
    case 255: set = 3; break;
    case 15780518: set = 4; break;
    // For any other colour the caller's plain brush stays in place.
    default: return;
    }
    // Four entries in a row belong to one colour: set 2 with offset 3 is entry 11, and the last is
    // 19.
    const QPixmap &bitmap = HatchBitmaps[size_t(set * 4 + k)];
    if (bitmap.isNull())
        return;
    QBrush brush(bitmap);
    canvas.setBrush(brush);
    // The pattern starts at the fill's first row and at x 0, so hatches of different bars line up
    // sideways. The origin stays on the painter until the caller restores it.
    canvas.setBrushOrigin(0, y);
}
