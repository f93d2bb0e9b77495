#include "HatchBrush.h"

namespace HatchBrush {

namespace {
const char *const kNames[kColours] = {"Gray", "Yellow", "Green", "Red", "Blue"};
const QRgb kInks[kColours] = {qRgb(128, 128, 128), qRgb(255, 255, 0), qRgb(0, 160, 0), qRgb(255, 0, 0),
                              qRgb(0, 0, 255)};
} // namespace

QString fileName(int colour, int variant)
{
    return QStringLiteral("images/Brush") + QLatin1String(kNames[colour]) +
           (variant ? QString::number(variant) : QString()) + QStringLiteral(".bmp");
}

QImage image(int colour, int variant)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y + variant) % 4 == 0)
                img.setPixel(x, y, kInks[colour]);
    return img;
}

} // namespace HatchBrush
