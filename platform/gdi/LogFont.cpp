/*
 * Turns a logical font into a pixel-sized Qt font. baseFont sets the face (Arial when none is
 * named), weight and styles, and turns off kerning, antialiasing and hinting. emPixels works out
 * the em from the height. toQFont builds on both and stretches the face to a requested width.
 */
#include "platform/gdi/LogFont.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

constexpr int kDefaultEm = 12;
constexpr int kMaxEm = 16384; // keeps absurd sizes from a file from taking the machine down

QFont baseFont(const LogFont& lf)
{
    QFont f(lf.faceName.isEmpty() ? QStringLiteral("Arial") : lf.faceName);
    // A weight of zero or less means the 400 default; any other is held to 1..1000.
    const int w = lf.weight <= 0 ? 400 : std::clamp(lf.weight, 1, 1000);
    f.setWeight(QFont::Weight(w));
    f.setItalic(lf.italic);
    f.setUnderline(lf.underline);
    f.setStrikeOut(lf.strikeOut);
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}

int LogFont::emPixels(double scaleY) const
{
    const double s = std::abs(scaleY);
    double em = kDefaultEm;
    if (height < 0) {
        em = -double(height) * s;
    } else if (height > 0) {
        // A positive height is the whole cell; the em is its share of ascent + descent.
        QFont probe = baseFont(*this);
        // Measured at 1000 pixels for precision. Example: height 24 with a 1200-pixel cell at that
        // size gives an em of 24 * 1000 / 1200 = 20.
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        em = cell > 0 ? double(height) * s * 1000.0 / cell : double(height) * s;
    }
    const double rounded = std::floor(em + 0.5);
    // This also catches NaN, and lifts any em that rounds below one pixel to 1.
    if (!(rounded >= 1))
        return 1;
    return int(std::min<double>(rounded, kMaxEm));
}

QFont LogFont::toQFont(double scaleY) const
{
    QFont f = baseFont(*this);
    f.setPixelSize(emPixels(scaleY));
    if (width > 0) {
        // A requested average width stretches the face to it.
        const QFontMetricsF m(f);
        const double natural = m.averageCharWidth();
        const double wanted = double(width) * std::abs(scaleY);
        if (natural > 0) {
            // Percentage of the natural width. Example: a natural average of 6 pixels against a
            // wanted 9 gives a stretch of 150.
            const int stretch = int(std::lround(100.0 * wanted / natural));
            f.setStretch(std::clamp(stretch, 1, 4000));
        }
    }
    return f;
}

}
