/*
 * Shows a hint text as a title band and rows of names and values. ActivateHint keeps the text, has
 * CalcHintRect measure it and shows the window; each paint splits the text again and places it by
 * the TitleHeight and ValueLeft that the measuring left behind. Both passes start the rows at
 * twice TitleHeight and step down by valueHeight, so a change to the layout of one needs the same
 * change in the other.
 */
#include "Hintwindow.h"

#include "InfoTipText.h"

#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

namespace {
// A height no hint is expected to reach, so that only the width limits the wrapping.
constexpr int kTall = 100000;
constexpr int kWrap = Qt::TextWordWrap;

QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}

// The height a value takes, word-wrapped within width; an empty value keeps one line.
int valueHeight(const QFontMetrics &fm, int width, const QString &value)
{
    return qMax(fm.height(), fm.boundingRect(QRect(0, 0, qMax(1, width), kTall), kWrap, value).height());
}
} // namespace

TMyHintWindow::TMyHintWindow(QWidget *owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TMyHintWindow"));
    // The mouse acts on what lies under the hint as if the hint were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
}

QRect TMyHintWindow::CalcHintRect(int maxWidth, const QString &hint)
{
    QString title, body;
    InfoTip::split(hint, title, body);
    const QFontMetrics fm(font());
    // Names are drawn in bold, so they are measured in bold.
    const QFontMetrics bold(boldOf(font()));
    const int h = fm.boundingRect(QRect(0, 0, maxWidth, kTall), kWrap, title).height();
    TitleHeight = h + 4;
    int y = 2 * TitleHeight;
    ValueLeft = 100;
    // A hint without rows keeps the title's height: with h = 16 the window is 16 + 20 + 2 = 38
    // high.
    int bottom = h;
    while (!body.isEmpty()) {
        const InfoTip::TBodyRow row = InfoTip::takeRow(body);
        const int w = bold.boundingRect(QRect(0, 0, maxWidth, kTall), kWrap, row.nameWithColon).width();
        // The column only grows: a name 120 wide moves it from 100 to 130, and a later one of 125
        // leaves it there.
        if (w > ValueLeft)
            ValueLeft = w + 10;
        y += valueHeight(fm, maxWidth - ValueLeft, row.value);
        bottom = y;
    }
    return QRect(0, 0, maxWidth + 6, bottom + TitleHeight + 2);
}

void TMyHintWindow::ActivateHint(const QPoint &pos, int maxWidth, const QString &hint)
{
    m_text = hint;
    const QRect r = CalcHintRect(maxWidth, hint);
    setGeometry(QRect(pos, r.size()));
    show();
    raise();
    // Asks for a repaint even when the window is already shown at the same place and size with
    // another text.
    update();
}

void TMyHintWindow::NCPaint(QPainter &p)
{
    qDrawShadePanel(&p, rect(), palette(), false, 1);
}

void TMyHintWindow::Paint(QPainter &p)
{
    QString title, body;
    InfoTip::split(m_text, title, body);
    const QColor text = QToolTip::palette().color(QPalette::ToolTipText);
    p.fillRect(QRect(0, 0, width(), TitleHeight), QColor(128, 128, 128));
    p.setPen(text);
    p.setFont(boldOf(font()));
    p.drawText(rect().translated(2, 2), kWrap, title);
    int y = 2 * TitleHeight;
    while (!body.isEmpty()) {
        const InfoTip::TBodyRow row = InfoTip::takeRow(body);
        p.setFont(boldOf(font()));
        // Names stay on one line, while values wrap within their column.
        p.drawText(QRect(0, y, ValueLeft, kTall), Qt::AlignLeft | Qt::AlignTop, row.name);
        p.setFont(font());
        p.drawText(QRect(ValueLeft, y, qMax(1, width() - ValueLeft), kTall), kWrap, row.value);
        y += valueHeight(QFontMetrics(font()), width() - ValueLeft, row.value);
    }
}

void TMyHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    Paint(p);
    // The frame comes last, or the title band would cover its upper edge.
    NCPaint(p);
}
