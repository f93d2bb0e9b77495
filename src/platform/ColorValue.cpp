#include "ColorValue.h"

#include <QGuiApplication>

namespace ColorValue {

namespace {
struct RoleOf {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

bool systemRole(int index, RoleOf &out)
{
    using P = QPalette;
    switch (index) {
    case ScrollBar: out = {P::Active, P::Midlight}; return true;
    case Desktop: out = {P::Active, P::Dark}; return true;
    case ActiveCaption: out = {P::Active, P::Highlight}; return true;
    case InactiveCaption: out = {P::Active, P::Dark}; return true;
    case Menu: out = {P::Active, P::Window}; return true;
    case Window: out = {P::Active, P::Base}; return true;
    case WindowFrame: out = {P::Active, P::Shadow}; return true;
    case MenuText: out = {P::Active, P::WindowText}; return true;
    case WindowText: out = {P::Active, P::Text}; return true;
    case CaptionText: out = {P::Active, P::HighlightedText}; return true;
    case ActiveBorder: out = {P::Active, P::Button}; return true;
    case InactiveBorder: out = {P::Active, P::Button}; return true;
    case AppWorkspace: out = {P::Active, P::Mid}; return true;
    case Highlight: out = {P::Active, P::Highlight}; return true;
    case HighlightText: out = {P::Active, P::HighlightedText}; return true;
    case BtnFace: out = {P::Active, P::Button}; return true;
    case BtnShadow: out = {P::Active, P::Dark}; return true;
    case GrayText: out = {P::Disabled, P::Text}; return true;
    case BtnText: out = {P::Active, P::ButtonText}; return true;
    case InactiveCaptionText: out = {P::Active, P::Light}; return true;
    case BtnHighlight: out = {P::Active, P::Light}; return true;
    case DarkShadow3D: out = {P::Active, P::Shadow}; return true;
    case Light3D: out = {P::Active, P::Midlight}; return true;
    case InfoText: out = {P::Active, P::ToolTipText}; return true;
    case InfoBk: out = {P::Active, P::ToolTipBase}; return true;
    case HotLight: out = {P::Active, P::Link}; return true;
    case GradientActiveCaption: out = {P::Active, P::Highlight}; return true;
    case GradientInactiveCaption: out = {P::Active, P::Mid}; return true;
    case MenuHighlight: out = {P::Active, P::Highlight}; return true;
    case MenuBar: out = {P::Active, P::Window}; return true;
    default: return false;
    }
}
} // namespace

QColor toQColor(quint32 value, const QPalette &palette)
{
    if (value & kSystemFlag) {
        RoleOf r{};
        if (!systemRole(static_cast<int>(value & 0xFF), r))
            return QColor(Qt::black);
        return palette.color(r.group, r.role);
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor toQColor(quint32 value)
{
    return toQColor(value, QGuiApplication::palette());
}

} // namespace ColorValue
