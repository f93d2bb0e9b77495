#include "StyleIcons.h"

#include "ForwardIconEngine.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace {

// A standard icon of a style, asked for from it the first time the icon is drawn, measured or tested.
class DeferredStandardIcon : public TForwardIconEngine {
public:
    DeferredStandardIcon(QStyle *style, QStyle::StandardPixmap which, const QStyleOption *option,
                         const QWidget *widget)
        : m_style(style), m_which(which), m_widget(const_cast<QWidget *>(widget)), m_hadOption(option != nullptr)
    {
        if (option) {
            m_option = *option;
            m_styleObject = option->styleObject;
            m_option.styleObject = nullptr;
        }
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size comes in device pixels.
        const qreal s = scale > 0 ? scale : 1.0;
        return icon().pixmap(QSize(qRound(size.width() / s), qRound(size.height() / s)), s, mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString iconName() override { return icon().name(); }
    QString key() const override { return QStringLiteral("TDeferredIconStyle.standard"); }
    QIconEngine *clone() const override { return new DeferredStandardIcon(*this); }

private:
    QIcon &icon() override
    {
        if (!m_read) {
            m_read = true;
            if (m_style) {
                // A widget or object gone by now is asked without.
                QStyleOption o = m_option;
                o.styleObject = m_styleObject.data();
                m_icon = m_style->standardIcon(m_which, m_hadOption ? &o : nullptr, m_widget.data());
            }
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<QWidget> m_widget;
    bool m_hadOption;
    QStyleOption m_option; // a copy of the one given, its style object apart
    QPointer<QObject> m_styleObject;
    QIcon m_icon;
    bool m_read = false;
};

} // namespace

TDeferredIconStyle::TDeferredIconStyle(const QString &baseKey) : QProxyStyle(baseKey) {}

QIcon TDeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // An option of a kind of its own is read at once; a plain one is kept.
    if ((option && option->type != QStyleOption::SO_Default) || !baseStyle())
        return QProxyStyle::standardIcon(icon, option, widget);
    return QIcon(new DeferredStandardIcon(baseStyle(), icon, option, widget));
}

namespace StyleIcons {

void install()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QStyle *current = QApplication::style();
    if (!current || dynamic_cast<TDeferredIconStyle *>(current) || !qApp->styleSheet().isEmpty() ||
        current->name().isEmpty())
        return;
    QApplication::setStyle(new TDeferredIconStyle(current->name()));
}

} // namespace StyleIcons
