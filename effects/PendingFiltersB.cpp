// Link stand-ins for the neighbourhood and point routines and SplitRGB, which
// are written on another branch; this file goes when they arrive.
#include "effects/FilterRoutines.h"

namespace mFilterG::detail {

void Sharpen(Run&, int) {}
void Negative(Run&, int) {}
void Blur(Run&, int) {}
void Diffuse(Run&, int) {}
void Smooth(Run&, int) {}
void EdgeEnhance(Run&, int) {}
void Contour(Run&, int) {}
void Emboss(Run&, int) {}
void EmbossMore(Run&, int) {}
void Engrave(Run&, int) {}
void EngraveMore(Run&, int) {}
void GreyScale(Run&, int) {}
void Relief(Run&, int) {}
void BrighterDarker(Run&, int) {}
void Pixelize(Run&, int) {}
void SwapColors(Run&, int) {}
void Contrast(Run&, int) {}
void BWNearestColor(Run&, int) {}
void SplitRGB(int, int& red, int& green, int& blue) { red = green = blue = 0; }

}
