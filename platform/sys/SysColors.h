#pragma once
// Colours as the program stores them: 0x00BBGGRR, or 0x80000000 + n for the
// system colour n, or -1 for none.
#include <QColor>

namespace platform::sys {

// A plain colour unchanged; a system colour (n 0 to 30) from the classic
// desktop scheme; anything else -1.
int translateColor(int colour);

// Translates first; an untranslatable value gives an invalid QColor.
QColor toQColor(int colour);
// 0x00BBGGRR of the colour's red, green and blue; -1 for an invalid colour.
int fromQColor(const QColor& colour);

// System colour numbers the program uses by name.
namespace syscolor {
constexpr int Base = int(0x80000000u);
constexpr int WindowBackground = Base + 5;
constexpr int WindowText = Base + 8;
constexpr int Highlight = Base + 13;
constexpr int ButtonFace = Base + 15;
constexpr int ButtonShadow = Base + 16;
constexpr int ButtonText = Base + 18;
constexpr int ButtonHighlight = Base + 20;
constexpr int DarkShadow3D = Base + 21;
}

}
