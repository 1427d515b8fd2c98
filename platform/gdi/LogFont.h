#pragma once
// Logical fonts (the arguments of a font creation) and the metrics of the font
// selected in a device context.
#include <QFont>
#include <QString>

namespace platform::gdi {

namespace charset {
constexpr int Ansi = 0;
constexpr int Default = 1;
constexpr int Symbol = 2;
}

struct LogFont {
    // < 0: character (em) height; > 0: cell height; 0: the 12-pixel default.
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int orientation = 0;
    int weight = 0; // 0 = 400
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = charset::Ansi;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    QString faceName;

    bool operator==(const LogFont&) const = default;

    // The Qt font for a device scale (device pixels per logical unit, vertical):
    // pixel sized, no antialiasing, no hinting, the same weight scale.
    QFont toQFont(double scaleY = 1.0) const;
    // The em size in device pixels that toQFont uses.
    int emPixels(double scaleY = 1.0) const;
};

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // height - em
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    bool underlined = false;
    bool struckOut = false;
    int charSet = charset::Ansi;
};

}
