/*
 * Lists the installed font families in a combo box and writes text turned about a centre point.
 * FillFontList passes each family to FontFamilyCallback, which runs the face name through the
 * narrow code page, cuts it at a NUL and inserts it, in sorted position when the box asks for
 * that. DrawRotatedText builds a logical font from its parameters and keeps it selected on the
 * surface's device context for the whole call. It measures the text in that font and moves the
 * starting point so that the rotated cell is centred on the given point.
 */
#include "shapes/FontHelpers.h"

#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/LogFont.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QComboBox>
#include <QVariant>

#include <cmath>

namespace FontHelpers {

namespace {

constexpr double kPi = 3.14159265358979;
// Font type reported for every family: the outline fonts fontconfig serves.
constexpr int kTrueTypeFontType = 4;

// Text as the narrow-character drawing calls see it: through the ANSI code page.
QString throughAnsi(const QString& text)
{
    // The round trip through the code page makes names and text match what a narrow-character call
    // receives.
    return platform::cp1252::decode(platform::cp1252::encode(text));
}

void AddItem(QComboBox& box, const QString& item)
{
    if (!box.property("Sorted").toBool()) {
        box.addItem(item);
        return;
    }
    // Linear scan for the first entry that sorts after item, case ignored, so an equal entry stays
    // before the new one: with Arial and Courier held, "arial" compares 0 with Arial and goes in
    // at 1.
    int at = 0;
    while (at < box.count() && box.itemText(at).compare(item, Qt::CaseInsensitive) <= 0)
        ++at;
    box.insertItem(at, item);
}

}

void FillFontList(QComboBox* Combo)
{
    if (!Combo)
        return;
    // The box is cleared first, so a refill does not add a second copy of each family.
    Combo->clear();
    for (const QString& family : platform::text::families()) {
        platform::gdi::LogFont lf;
        lf.faceName = family;
        // Each family goes through the enumeration callback with empty metrics, since only the
        // face name is read.
        FontFamilyCallback(lf, platform::gdi::TextMetrics{}, kTrueTypeFontType, Combo);
    }
}

int FontFamilyCallback(const platform::gdi::LogFont& lpelf, const platform::gdi::TextMetrics&, int, QComboBox* lParam)
{
    // One bad entry must not end the enumeration.
    try {
        // With no box there is nothing to add, but 1 is still returned so the enumeration
        // continues.
        if (!lParam)
            return 1;
        QString face = throughAnsi(lpelf.faceName);
        // Everything from the first NUL on is dropped, so only the name before an embedded
        // terminator is listed.
        const qsizetype nul = face.indexOf(QChar(0));
        if (nul >= 0)
            face.truncate(nul);
        AddItem(*lParam, face);
    } catch (...) {
    }
    return 1;
}

void DrawRotatedText(platform::Surface& Pic, float X, float Y, const QString& Text, int nHeight, int nWidth,
                     int nEscapement, int fnWeight, int fdwItalic, int fdwUnderline, int fdwStrikeOut,
                     int fdwCharSet, int fdwOutputPrecision, int fdwClipPrecision, int fdwQuality,
                     int fdwPitchAndFamily, const QString& lpszFace, float& TextWidth, float& TextHeight)
{
    using platform::rt::clng;
    using platform::rt::roundHalfEven;

    platform::gdi::LogFont lf;
    lf.height = nHeight;
    lf.width = nWidth;
    lf.escapement = nEscapement;
    lf.orientation = 0;
    lf.weight = fnWeight;
    lf.italic = fdwItalic != 0;
    lf.underline = fdwUnderline != 0;
    lf.strikeOut = fdwStrikeOut != 0;
    lf.charSet = fdwCharSet;
    lf.outPrecision = fdwOutputPrecision;
    lf.clipPrecision = fdwClipPrecision;
    lf.quality = fdwQuality;
    lf.pitchAndFamily = fdwPitchAndFamily;
    lf.faceName = throughAnsi(lpszFace);

    // hDC() brings the surface's own font into the context first, so the font
    // selected here stays in place for the width measured below.
    platform::gdi::DeviceContext& dc = Pic.hDC();
    platform::gdi::SelectGuard<platform::gdi::LogFont> font(dc, lf);

    const platform::gdi::TextMetrics tm = dc.textMetrics();
    const short mode = Pic.ScaleMode();
    // Leading and cell height are converted from the font's metrics into the surface's current
    // scale mode; H less IL is the visible text height.
    const float IL = float(Pic.ScaleY(tm.internalLeading, 3, mode));
    const float H = float(Pic.ScaleY(tm.height, 3, mode));
    // The width is rounded half to even: 12.5 gives 12, 13.5 gives 14.
    const float W = float(roundHalfEven(Pic.TextWidth(Text)));
    TextWidth = W;
    TextHeight = H - IL;

    // With nEscapement 0, e is 0 and f is π/2, so A = W, B = h, A2 = W and B2 = H, giving x = X −
    // W/2 and y = Y − h/2 − IL. At 900, e is π/2 and f is 0, so x = X − h/2 − IL and y = Y + W/2.
    const float e = float(double(nEscapement) / 10.0 / 180.0 * kPi);
    const float f = float(kPi / 2.0 - e);
    const float h = H - IL;
    const float A = h * std::cos(f) + W * std::cos(e);
    const float B = h * std::sin(f) + W * std::sin(e);
    const float A2 = H * std::cos(f) + W * std::cos(e);
    const float B2 = H * std::sin(f) + W * std::sin(e);
    const float x = X - A / 2 - (A2 - A);
    const float y = Y - B / 2 + W * std::sin(e) - (B2 - B);

    // The text is written while the rotated font is still selected; the guard puts the surface's
    // font back only when the function returns.
    dc.textOut(QPoint(clng(x), clng(y)), throughAnsi(Text));
}

}
