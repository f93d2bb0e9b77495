// The object list's cells drawn by its delegate look exactly as the style's generic item drawing draws them:
// level fonts and colours, selection and focus, icons and indents, elided, wide, aligned and two-line texts,
// the analysis bars.
#include "ImageList.h"
#include "ItemData.h"
#include "Mainunit.h"
#include "TestEnv.h"
#include "TskListColumns.h"
#include "TskListDelegate.h"
#include "TskListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace TskListColumns;

namespace {

// Every cell through the style's generic item path; the analysis columns as the list draws them.
class TGenericDelegate : public TTskListDelegate {
public:
    TGenericDelegate(TFormMain *main, QObject *parent) : TTskListDelegate(main, parent), m_w(main) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == 1 + tlcAnalysisText)
            return;
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == 1 + tlcIndicator && m_w->AnalysisColumn == 1 + tlcIndicator) {
            painter->save();
            drawBar(*painter, index, 1 + m_w->AnalysisGroup1, option.rect, 0);
            drawBar(*painter, index, 1 + m_w->AnalysisGroup2, option.rect, 8);
            painter->restore();
        }
    }

private:
    TFormMain *m_w;
};

// Every cell measured by the style, as a row's height is measured without kept heights.
class TMeasuringDelegate : public TTskListDelegate {
public:
    using TTskListDelegate::TTskListDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 18));
        return s;
    }
};

class ListDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::resetBoxes();
        w = std::make_unique<TFormMain>();
        w->LangStrings = TestEnv::numberedTexts();
        w->resize(1280, 1000);
        w->show();
        list = w->ListViewTasks;
        ASSERT_NE(list, nullptr);
        fill();
        QApplication::processEvents();
    }
    void TearDown() override { w.reset(); }

    // Rows of levels 1 to 5 (the path's length), with images, indents, long and short texts, a right-aligned
    // and a two-line cell, a Cyrillic one, and the bars of both analysis groups on some rows.
    void fill()
    {
        const QStringList names = {"Plan the move", "Пересчитать бюджет отдела на следующий квартал",
                                   "x", "A rather long caption that cannot fit in its column at all", "Two\nlines"};
        for (int r = 0; r < 12; ++r) {
            QStringList cells;
            for (int c = 0; c < TTskListItem::kColumns; ++c)
                cells << QString();
            cells[0] = QString::number(r + 1) + ". " + names[r % names.size()];
            cells[1 + tlcPath] = QString(6 * (1 + r % 5), QLatin1Char('0'));
            cells[1 + tlcStatus] = r % 3 ? QStringLiteral("In execution") : QStringLiteral("Done, checked and closed");
            cells[1 + tlcPDB] = QStringLiteral("01.12.2026");
            cells[1 + tlcComment] = names[(r + 2) % names.size()];
            cells[1 + tlcPCost] = QString::number(12.5 * r, 'f', 2);
            if (r % 2 == 0) {
                // Both bars of the indicator column.
                for (int g : {tlcTermAnalysis, tlcDoneAnalysis}) {
                    cells[1 + g + afTextColor] = QStringLiteral("0");
                    cells[1 + g + afRightText] = QStringLiteral("-3 d");
                    cells[1 + g + afFrameColor] = QStringLiteral("8421504");
                    cells[1 + g + afBarColor] = QStringLiteral("65535");
                    cells[1 + g + afLeftText] = QStringLiteral("40%");
                    cells[1 + g + afBarLength] = QString::number(10 * r);
                }
            }
            TTskListItem *item = list->addTopLevelItem(cells);
            item->setData(0, ItemData::ImageIndexRole, r % 4);
            item->setData(0, TskListRoles::IndentRole, r % 3);
            item->setData(1 + tlcPriority, ItemData::ImageIndexRole, 5 + r % 3);
            if (r % 4 == 1)
                item->setData(1 + tlcPCost, Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter));
        }
        QHeaderView *h = list->header();
        // Narrow, wide and empty columns side by side.
        for (int c = 0; c < TTskListItem::kColumns; ++c)
            h->resizeSection(c, 0);
        const std::pair<int, int> widths[] = {{0, 150}, {1 + tlcPriority, 22}, {1 + tlcStatus, 70}, {1 + tlcPDB, 90},
                                              {1 + tlcComment, 260}, {1 + tlcPCost, 64}, {1 + tlcIndicator, 103},
                                              {1 + tlcPath, 3}};
        for (auto [c, width] : widths)
            h->resizeSection(c, width);
        w->AnalysisColumn = 1 + tlcIndicator;
        w->AnalysisGroup1 = tlcTermAnalysis;
        w->AnalysisGroup2 = tlcDoneAnalysis;
    }

    QImage drawn()
    {
        list->viewport()->update();
        return list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The list drawn by its own delegate (twice: the second from the kept layouts) and by the generic one.
    void expectSameAsGeneric(const char *what)
    {
        SCOPED_TRACE(what);
        auto *own = new TTskListDelegate(w.get(), list);
        list->setItemDelegate(own);
        const QImage first = drawn();
        const QImage again = drawn();
        auto *generic = new TGenericDelegate(w.get(), list);
        list->setItemDelegate(generic);
        const QImage expected = drawn();
        list->setItemDelegate(own);
        delete generic;
        ASSERT_FALSE(expected.isNull());
        if (qEnvironmentVariableIsSet("LIST_DRAWING_SAVE"))
            expected.save(QString::fromLatin1(qgetenv("LIST_DRAWING_SAVE")) + QString::fromLatin1(what) + ".png");
        EXPECT_TRUE(first == expected);
        EXPECT_TRUE(again == expected);
        if (first != expected) {
            int diff = 0;
            for (int y = 0; y < first.height(); ++y)
                for (int x = 0; x < first.width(); ++x)
                    diff += first.pixel(x, y) != expected.pixel(x, y);
            ADD_FAILURE() << diff << " pixels differ";
        }
    }

    std::unique_ptr<TFormMain> w;
    TTskListView *list = nullptr;
};

} // namespace

TEST_F(ListDrawingTest, CellsLookAsTheGenericItemDrawingDrawsThem)
{
    // The list's plain level rule, one row selected, then the current row with the focus.
    w->ObjTreeCustomize = 0;
    list->setCurrentItem(list->topLevelItem(3));
    expectSameAsGeneric("level rule, selection");
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(4));
    expectSameAsGeneric("focus");

    // Per-level fonts and colours: families, sizes, bold, italic, underline, strike-out.
    w->ObjTreeCustomize = 1;
    w->ObjTreeItemsColorMask = 1;
    for (size_t k = 0; k < w->ObjTreeFontName.size(); ++k) {
        w->ObjTreeFontName[k] = k % 2 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
        w->ObjTreeFontSize[k] = 7 + int(k % 4);
        w->ObjTreeFontBold[k] = k % 2;
        w->ObjTreeFontItalic[k] = k % 3 == 0;
        w->ObjTreeFontUnderline[k] = k == 2;
        w->ObjTreeFontStrikeout[k] = k == 3;
        w->ObjTreeFontColor[k] = quint32(0x102030 * (k + 1));
    }
    expectSameAsGeneric("level fonts and colours");

    // Custom fonts on the caption only, the other cells in the row colour.
    w->ObjTreeCustomize = 2;
    list->clearFocus();
    expectSameAsGeneric("caption fonts only");

    // A narrower caption: new elisions, the same texts.
    list->header()->resizeSection(0, 61);
    expectSameAsGeneric("narrow caption");
}

// The rows' height is the first row's tallest cell as the style measures it, through the kept heights as
// without them, while the first row's texts, their lines and scripts, and the fonts change.
TEST_F(ListDrawingTest, RowHeightIsTheFirstRowsTallestCellAsTheStyleMeasuresIt)
{
    auto *own = new TTskListDelegate(w.get(), list);
    auto *measuring = new TMeasuringDelegate(w.get(), list);
    auto height = [this](QAbstractItemDelegate *d) {
        list->setItemDelegate(d);
        list->doItemsLayout();
        return list->visualItemRect(list->topLevelItem(0)).height();
    };
    TTskListItem *first = list->topLevelItem(0);
    struct Case {
        const char *what;
        int customize, size;
        QString caption, status;
    };
    const Case cases[] = {
        {"one line", 0, 0, "1. Plan the move", "In execution"},
        {"two lines", 0, 0, "1. Two\nlines", "In execution"},
        {"one line again", 0, 0, "1. Plan", "Done"},
        {"Cyrillic", 0, 0, "1. Пересчитать бюджет", "Выполнение"},
        {"three lines, Cyrillic", 0, 0, "1. Раз\nдва\nтри", "In execution"},
        {"Han script", 0, 0, "1. 漢字の見出し", "In execution"},
        {"large level fonts", 1, 22, "1. Plan the move", "In execution"},
        {"large fonts, two lines", 1, 22, "1. Two\nlines", "Выполнение\nи проверка"},
        {"small fonts", 1, 6, "1. x", "-"},
    };
    int oneLine = 0, twoLines = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w->ObjTreeCustomize = c.customize;
        for (size_t k = 0; k < w->ObjTreeFontName.size(); ++k) {
            w->ObjTreeFontName[k] = QStringLiteral("DejaVu Sans");
            w->ObjTreeFontSize[k] = c.size;
            w->ObjTreeFontBold[k] = w->ObjTreeFontItalic[k] = w->ObjTreeFontUnderline[k] = w->ObjTreeFontStrikeout[k] = 0;
        }
        first->setText(0, c.caption);
        first->setText(1 + tlcStatus, c.status);
        const int expected = height(measuring);
        EXPECT_EQ(height(own), expected);
        EXPECT_EQ(height(own), expected); // from the kept heights
        if (c.what == std::string("one line"))
            oneLine = expected;
        if (c.what == std::string("two lines"))
            twoLines = expected;
    }
    EXPECT_GT(twoLines, oneLine);
    list->setItemDelegate(own);
    delete measuring;
}

namespace {
class TBarTextDelegate : public TTskListDelegate {
public:
    using TTskListDelegate::TTskListDelegate;
    using TTskListDelegate::barText;
};
} // namespace

// A bar's text from its kept layout looks as QPainter::drawText draws it left- and top-aligned at the same
// corner, in the bars' small fonts and the list's own, for the texts the analysis writes; its advance is the
// metrics' one.
TEST_F(ListDrawingTest, BarTextsLookAsDrawTextDrawsThem)
{
    TBarTextDelegate d(w.get(), list);
    QFont small = list->font();
    small.setPixelSize(8);
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(8);
    const QStringList texts = {"40%", "100%", "-3 d", "-1234 дн.", "0%", "12,5 h", "Ж"};
    for (const QFont &f : {small, serif, list->font()})
        for (int pass = 0; pass < 2; ++pass) // the second from the kept layouts
            for (const QString &text : texts) {
                SCOPED_TRACE(text.toStdString() + " " + f.toString().toStdString());
                auto image = [] {
                    QImage i(60, 24, QImage::Format_ARGB32);
                    i.fill(Qt::white);
                    return i;
                };
                QImage expected = image(), drawn = image();
                {
                    QPainter p(&expected);
                    p.setFont(f);
                    p.drawText(QRect(3, 5, 20, 10), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
                }
                const auto &bar = d.barText(f, text);
                ASSERT_TRUE(bar.layout);
                {
                    QPainter p(&drawn);
                    p.setFont(f);
                    bar.layout->draw(&p, QPointF(3, 5));
                }
                EXPECT_TRUE(drawn == expected);
                EXPECT_EQ(bar.advance, QFontMetrics(f).horizontalAdvance(text));
            }
    EXPECT_FALSE(d.barText(small, QString()).layout);
}
