#pragma once
// Font services of the text features: the list of installed font families
// for a font-name box, and text written rotated and centred on a point (which,
// inside a path bracket, traces the text's outline instead of painting it).
#include <QString>

class QComboBox;

namespace platform {
class Surface;
namespace gdi {
struct LogFont;
struct TextMetrics;
}
}

namespace FontHelpers {

// Empties the box and adds the face name of every installed font family, one
// entry per family. A box whose "Sorted" property is true keeps its entries in
// alphabetical order (case ignored), as the toolkit's sorted combo does.
void FillFontList(QComboBox* Combo);

// Called once per enumerated family with its logical font (the face name is
// the family's) and metrics; appends the face name, cut at its first NUL, to
// the box. Always returns 1 so that the enumeration goes on.
int FontFamilyCallback(const platform::gdi::LogFont& lpelf, const platform::gdi::TextMetrics& lpntm, int FontType,
                       QComboBox* lParam);

// Writes Text on the surface's device context in a font made from the given
// parameters, turned by nEscapement (tenths of a degree, counter-clockwise),
// so that the centre of the rotated text cell without its internal leading
// lies on (X, Y). X, Y and the results are in the surface's scale units; the
// output position is handed to the device context unchanged as logical
// coordinates, so the caller makes the two agree. TextWidth receives the
// text's width as a whole number, TextHeight the font height less its
// internal leading. The surface's font selection is restored afterwards.
// A position beyond the 32-bit range raises run-time error 6.
void DrawRotatedText(platform::Surface& Pic, float X, float Y, const QString& Text, int nHeight, int nWidth,
                     int nEscapement, int fnWeight, int fdwItalic, int fdwUnderline, int fdwStrikeOut,
                     int fdwCharSet, int fdwOutputPrecision, int fdwClipPrecision, int fdwQuality,
                     int fdwPitchAndFamily, const QString& lpszFace, float& TextWidth, float& TextHeight);

}
