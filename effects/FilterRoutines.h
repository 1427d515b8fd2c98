#pragma once
// The effect routines, one per effect number; the engine's dispatch calls them.
// Routines whose effect takes no parameter ignore p.
#include "effects/FilterRun.h"

namespace FilterEngine::detail {

// Neighbourhood filters
void Sharpen(Run& r, int p);          // 1
void Blur(Run& r, int p);             // 3
void Diffuse(Run& r, int p);          // 4
void Smooth(Run& r, int p);           // 5
void EdgeEnhance(Run& r, int p);      // 6
void Contour(Run& r, int p);          // 7
void Emboss(Run& r, int p);           // 8
void EmbossMore(Run& r, int p);       // 9
void Engrave(Run& r, int p);          // 10
void EngraveMore(Run& r, int p);      // 11
void Relief(Run& r, int p);           // 13

// Point colour and tone filters
void Negative(Run& r, int p);         // 2
void GreyScale(Run& r, int p);        // 12
void BrighterDarker(Run& r, int p);   // 14
void Pixelize(Run& r, int p);         // 15
void SwapColors(Run& r, int p);       // 16
void Contrast(Run& r, int p);         // 17
void BWNearestColor(Run& r, int p);   // 18

// Black-and-white dithering
void BWEnhancedDiffusion(Run& r, int p); // 19
void BWOrderedDither(Run& r, int p);     // 20
void BWFloydSteinberg(Run& r, int p);    // 21
void BWBurke(Run& r, int p);             // 22
void BWStucki(Run& r, int p);            // 23

// Aqua, morphology and tone curves
void Aqua(Run& r, int p);             // 24
void Dilate(Run& r, int p);           // 25
void Erode(Run& r, int p);            // 26
void ConnectedContour(Run& r, int p); // 27
void ContrastStretch(Run& r, int p);  // 28
void AddNoise(Run& r, int p);         // 29
void Saturation(Run& r, int p);       // 30
void GammaCorrection(Run& r, int p);  // 31
void Neon(Run& r, int p);             // 32
void Grid3d(Run& r, int p);           // 33

// Mirrors and artistic effects
void MirrorRL(Run& r, int p);         // 34
void MirrorLR(Run& r, int p);         // 35
void MirrorDT(Run& r, int p);         // 36
void MirrorTD(Run& r, int p);         // 37
void Art(Run& r, int p);              // 38
void Stranges(Run& r, int p);         // 39
void Fog(Run& r, int p);              // 40
void Snow(Run& r, int p);             // 41
void Wave(Run& r, int p);             // 42 and 43
void Sepia(Run& r, int p);            // 44
void Rect(Run& r, int p);             // 45
void Comic(Run& r, int p);            // 46
void Ice(Run& r, int p);              // 47

// SplitRGB: red = colour Mod 256, green and blue from bits 8-15 and 16-23.
void SplitRGB(int colour, int& red, int& green, int& blue);

}
