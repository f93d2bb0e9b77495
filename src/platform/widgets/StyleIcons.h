#pragma once
// The standard icons of the application's style read when first used. Qt's widgets ask the style for some at
// construction (the extension buttons of every tool bar and of the menu bar, for instance), and the style reads
// their picture files each time; most of those buttons are never shown.
#include <QProxyStyle>

class TDeferredIconStyle : public QProxyStyle {
public:
    // Over a new style of the given name; the proxy owns it.
    explicit TDeferredIconStyle(const QString &baseKey);

    // Asked with no option or a plain one, the icon is the base style's, read the first time it is drawn or
    // measured.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

namespace StyleIcons {

// Puts the deferring proxy over the application's style, a new style of the same kind, so the look stays; does
// nothing when the proxy is there already, under an application style sheet, or without a QApplication.
void install();

} // namespace StyleIcons
