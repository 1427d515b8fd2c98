// Placeholders for the dithering, tone and artistic effects so that the engine
// links until their routines arrive; each leaves the picture as it is.
// Delete this file when they land.
#include "effects/FilterRoutines.h"

namespace mFilterG::detail {

void BWEnhancedDiffusion(Run&, int) {}
void BWOrderedDither(Run&, int) {}
void BWFloydSteinberg(Run&, int) {}
void BWBurke(Run&, int) {}
void BWStucki(Run&, int) {}

void Aqua(Run&, int) {}
void Dilate(Run&, int) {}
void Erode(Run&, int) {}
void ConnectedContour(Run&, int) {}
void ContrastStretch(Run&, int) {}
void AddNoise(Run&, int) {}
void Saturation(Run&, int) {}
void GammaCorrection(Run&, int) {}
void Neon(Run&, int) {}
void Grid3d(Run&, int) {}

void MirrorRL(Run&, int) {}
void MirrorLR(Run&, int) {}
void MirrorDT(Run&, int) {}
void MirrorTD(Run&, int) {}
void Art(Run&, int) {}
void Stranges(Run&, int) {}
void Fog(Run&, int) {}
void Snow(Run&, int) {}
void Wave(Run&, int) {}
void Sepia(Run&, int) {}
void Rect(Run&, int) {}
void Comic(Run&, int) {}
void Ice(Run&, int) {}

}
