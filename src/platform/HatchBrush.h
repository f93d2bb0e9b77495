#pragma once
// The twenty brush patterns that hatch list cells: five colours, each in four variants shifted by a row, and
// the files beside the program that hold them.
#include <QImage>
#include <QString>

namespace HatchBrush {

constexpr int kColours = 5;
constexpr int kVariants = 4;

// Relative to the program folder: "images/BrushGray.bmp", "images/BrushGray1.bmp", ... "images/BrushBlue3.bmp";
// the slot of a file is colour * 4 + variant.
QString fileName(int colour, int variant);
// The colour's diagonal hatch on white, 8 x 8 pixels, shifted by variant rows.
QImage image(int colour, int variant);

} // namespace HatchBrush
