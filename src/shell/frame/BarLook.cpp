/*
 * Changes the look of single bars through a proxy style set on the bar widget. apply() gets the
 * style from lookStyle(), which makes it on first use and shares it among the bars of that look.
 * The style then handles the panel, the menu bar surface and the frame width itself and passes
 * other requests to its base. Standard has no style here: apply() takes the bar's own style off
 * instead.
 */
#include "BarLook.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

const QColor kOfficeTop(0xe3, 0xef, 0xff);
const QColor kOfficeBottom(0xaf, 0xd2, 0xff);
const QColor kOfficeMenuBar(0xdb, 0xe8, 0xfb);

class TBarLookStyle : public QProxyStyle {
public:
    TBarLookStyle(QStyle *base, BarLook::Look look) : QProxyStyle(base), m_look(look) {}

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        // A true answer means the panel is dealt with, even when nothing was painted.
        if (pe == PE_PanelToolBar && drawPanel(opt, p))
            return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    void drawControl(ControlElement ce, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        if (ce == CE_ToolBar && drawPanel(opt, p))
            return;
        if ((ce == CE_MenuBarEmptyArea || ce == CE_MenuBarItem) && m_look == BarLook::Office) {
            // The menu bar's own surface in the band colour; items drawn over it as the base style draws them.
            if (ce == CE_MenuBarEmptyArea) {
                p->fillRect(opt->rect, kOfficeMenuBar);
                return;
            }
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(opt)) {
                // The option is const, so the colours are changed on a copy that the base style
                // then draws from.
                QStyleOptionMenuItem o(*item);
                o.palette.setColor(QPalette::Window, kOfficeMenuBar);
                o.palette.setColor(QPalette::Button, kOfficeMenuBar);
                QProxyStyle::drawControl(ce, &o, p, w);
                return;
            }
        }
        QProxyStyle::drawControl(ce, opt, p, w);
    }

    int pixelMetric(PixelMetric pm, const QStyleOption *opt, const QWidget *w) const override
    {
        if (pm == PM_ToolBarFrameWidth)
            return 0;
        return QProxyStyle::pixelMetric(pm, opt, w);
    }

private:
    // A tool bar's panel in this look; false leaves it to the base style.
    bool drawPanel(const QStyleOption *opt, QPainter *p) const
    {
        // Claiming the panel without drawing it is what keeps the base style from painting one.
        if (m_look == BarLook::Flat)
            return true;
        if (m_look != BarLook::Office)
            return false;
        QLinearGradient g(opt->rect.topLeft(), opt->rect.bottomLeft());
        g.setColorAt(0, kOfficeTop);
        g.setColorAt(1, kOfficeBottom);
        p->fillRect(opt->rect, g);
        return true;
    }

    BarLook::Look m_look;
};

// One style per look for the life of the application, over a new style of the application's kind.
QStyle *lookStyle(BarLook::Look look)
{
    // Indexed by the Look value, so look must be 0 to 2. QPointer turns null when the style is
    // deleted, and the next call makes a new one.
    static QPointer<QStyle> styles[3];
    QPointer<QStyle> &s = styles[look];
    if (!s) {
        // QProxyStyle takes ownership of its base, so it gets a fresh style and not the
        // application's own object.
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        s = new TBarLookStyle(base, look);
        // QWidget::setStyle does not take ownership; the application object as parent does.
        s->setParent(qApp);
    }
    return s;
}

} // namespace

namespace BarLook {

void apply(QWidget *bar, int look)
{
    if (!bar || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (look != Flat && look != Office) {
        // Qt sets this attribute on a widget with a style of its own; other bars need no reset.
        if (bar->testAttribute(Qt::WA_SetStyle))
            bar->setStyle(nullptr);
        return;
    }
    QStyle *s = lookStyle(static_cast<Look>(look));
    // Setting the same style again would polish the bar anew for nothing.
    if (bar->style() != s)
        bar->setStyle(s);
}

} // namespace BarLook
