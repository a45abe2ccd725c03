#pragma once

#include <QColor>
#include <QtGlobal>

class QPalette;

// Colours travel as the original platform's 32-bit numbers: 0x00BBGGRR for a red-green-blue
// colour, 0x80000000 plus an index for a system colour (5 window background, 8 window text,
// 15 button face, 18 button text).
namespace OleColor {

constexpr quint32 ButtonFace = 0x8000000F;
constexpr quint32 ButtonText = 0x80000012;
constexpr quint32 WindowText = 0x80000008;
constexpr quint32 WindowBackground = 0x80000005;

// The colour a number stands for; system colours are taken from the given palette.
QColor toColor(quint32 value, const QPalette &palette);

} // namespace OleColor
