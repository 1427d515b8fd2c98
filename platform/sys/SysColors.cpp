#include "platform/sys/SysColors.h"

namespace platform::sys {

namespace {
constexpr int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// The classic desktop scheme: a fixed table so that drawings and tests look the
// same on every desktop theme.
constexpr int kSystem[31] = {
    rgb(212, 208, 200), //  0 scroll bar
    rgb(58, 110, 165),  //  1 desktop
    rgb(10, 36, 106),   //  2 active caption
    rgb(128, 128, 128), //  3 inactive caption
    rgb(212, 208, 200), //  4 menu
    rgb(255, 255, 255), //  5 window background
    rgb(0, 0, 0),       //  6 window frame
    rgb(0, 0, 0),       //  7 menu text
    rgb(0, 0, 0),       //  8 window text
    rgb(255, 255, 255), //  9 caption text
    rgb(212, 208, 200), // 10 active border
    rgb(212, 208, 200), // 11 inactive border
    rgb(128, 128, 128), // 12 application workspace
    rgb(10, 36, 106),   // 13 highlight
    rgb(255, 255, 255), // 14 highlight text
    rgb(212, 208, 200), // 15 button face
    rgb(128, 128, 128), // 16 button shadow
    rgb(128, 128, 128), // 17 grey text
    rgb(0, 0, 0),       // 18 button text
    rgb(212, 208, 200), // 19 inactive caption text
    rgb(255, 255, 255), // 20 button highlight
    rgb(64, 64, 64),    // 21 3-D dark shadow
    rgb(212, 208, 200), // 22 3-D light
    rgb(0, 0, 0),       // 23 tooltip text
    rgb(255, 255, 225), // 24 tooltip background
    rgb(181, 181, 181), // 25 (unassigned)
    rgb(0, 0, 128),     // 26 hot-tracked item
    rgb(166, 202, 240), // 27 active caption gradient
    rgb(192, 192, 192), // 28 inactive caption gradient
    rgb(10, 36, 106),   // 29 menu highlight
    rgb(212, 208, 200), // 30 menu bar
};
}

int translateColor(int colour)
{
    const auto u = static_cast<unsigned>(colour);
    if ((u & 0xFF000000u) == 0) return colour;
    if (u >= 0x80000000u && u <= 0x8000001Eu) return kSystem[u - 0x80000000u];
    return -1;
}

QColor toQColor(int colour)
{
    const int c = translateColor(colour);
    if (c < 0) return QColor();
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int fromQColor(const QColor& colour)
{
    if (!colour.isValid()) return -1;
    const QColor c = colour.toRgb();
    return rgb(c.red(), c.green(), c.blue());
}

}
