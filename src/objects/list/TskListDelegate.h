#pragma once
// The drawing of the object list's cells: fonts and colours by tree level, the indent of the caption, the
// images by number, and the two analysis bars in the indicator column.
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStyledItemDelegate>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>
#include <utility>

class QTextLayout;

#include "TskListView.h"

class TFormMain;

class TTskListDelegate : public QStyledItemDelegate {
public:
    TTskListDelegate(TFormMain *main, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // One analysis bar in the cell rect: the six fields of the group from first, dy 0 or 8.
    void drawBar(QPainter &p, const QModelIndex &index, int first, const QRect &cell, int dy) const;

    // In-place renaming of the caption: the rights test, then the bare name without the outline number.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    // A bar's text in font f, laid out as QPainter::drawText lays out a left- and top-aligned line that it
    // does not wrap, and kept; drawn at the rect's top left. Its advance is the font metrics' (null layout:
    // an empty text).
    struct TBarText {
        std::shared_ptr<QTextLayout> layout;
        int advance = 0;
    };
    const TBarText &barText(const QFont &f, const QString &text) const;

private:
    // A cell as the style draws it; a plain one-line text is laid out once for its text, font, size and
    // alignment and drawn from the kept layout.
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    struct TTextKey {
        QString text;
        QFont font;
        int width, height, alignment, direction, elide;
        bool operator==(const TTextKey &o) const = default;
    };
    friend size_t qHash(const TTextKey &k, size_t seed) noexcept
    {
        return qHashMulti(seed, k.text, k.font, k.width, k.height, k.alignment, k.direction, k.elide);
    }
    struct TText {
        std::shared_ptr<QTextLayout> layout; // null: not one line, the style draws the cell
        qreal top = 0;                       // from the top of the text rect
    };
    const TText &laidOut(const QString &text, const QStyleOptionViewItem &option, QSize size) const;

    // The size of a cell while the view measures its rows, kept where only its height can count: the same
    // font, item features and decoration, and texts of the same number of lines made of characters the
    // font's own face draws.
    struct THeightKey {
        QFont font;
        int lines, features, decoration, position, alignment, direction, width;
        const QStyle *style;
        bool operator==(const THeightKey &o) const = default;
    };
    friend size_t qHash(const THeightKey &k, size_t seed) noexcept
    {
        return qHashMulti(seed, k.font, k.lines, k.features, k.decoration, k.position, k.alignment, k.direction,
                          k.width, k.style);
    }
    QSize measured(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Which characters a font's own faces draw at one line height: printable ASCII when its Latin face has
    // every one; the basic Cyrillic ones its Cyrillic face has, when that face has the Latin face's
    // metrics and every printable ASCII character too (digits and signs beside Cyrillic are drawn by it).
    struct TPlainChars {
        bool ascii = false, cyrillic = false;
        std::bitset<256> cyrillicChars; // U+0400 to U+04FF
    };
    const TPlainChars &plainChars(const QFont &font) const;

    // A cell's font: the view's with the family and size of a customised level (custom), and its weight and,
    // unless boldOnly, the other style flags; kept, so that each is resolved to its font engine once.
    struct TFontKey {
        QString family;
        int size = 0;
        bool custom = false, boldOnly = false, bold = false, italic = false, underline = false, strikeOut = false;
        bool operator==(const TFontKey &o) const = default;
    };
    struct TFont {
        QFont font;
        QFontMetrics metrics;
    };
    const TFont &fontOf(const QFont &base, const TFontKey &key) const;

    // The palette of a cell: the view's with the text colour of the cell, kept by colour.
    void setTextColour(QPalette &palette, const QColor &colour) const;

    TFormMain *m_main;
    mutable QHash<TTextKey, TText> m_texts;
    mutable QHash<THeightKey, QSize> m_heights;
    mutable QHash<QFont, TPlainChars> m_plainFonts;
    mutable QFont m_fontBase; // the view's font the kept ones are made from
    mutable std::vector<std::pair<TFontKey, TFont>> m_fonts;
    mutable QPalette m_paletteOf;                             // the palette the kept ones are made from
    mutable std::vector<std::pair<QColor, QPalette>> m_palettes;
    mutable QFont m_barFrom, m_barFont; // the painter's font and the bars' font made from it
    mutable QFont m_barTextsFont;
    mutable QHash<QString, TBarText> m_barTexts;
    mutable QString m_barUnit;
    mutable std::optional<std::pair<int, int>> m_barWidths; // of the percent and the days texts
};
