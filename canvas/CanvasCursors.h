#pragma once
// The drawing canvas's mouse pointers (the ImageMouse pictures): one 32 x 32
// picture per tool and per select-tool or node-editor mark, drawn in code.
//
// Which element serves what:
//   0 select arrow            1 polyline               2 free-hand line / brush
//   3 free polygon            4 regular polygon        5 rectangle / picture
//   6 ellipse / curve         7 text                   8 pan (open hand)
//   9 scale, top-left to bottom-right                  10 scale, top-right to bottom-left
//  11 dropper                12 rotate knob           13 top/bottom middle handle (skew across)
//  14 left/right middle handle (skew up and down)     15 node being dragged
//  16 precise point (plain cross-hair)                17 add a node
//  18 remove a node          19 centre mark (move)    20 zoom (magnifier)
//  21 node editor            22 pan while dragging (closed hand)
#include <QImage>
#include <QPoint>

namespace CanvasCursors {

inline constexpr int Count = 23;

// The pointer picture of element `index` (0..22): 32 x 32, ARGB32 with a
// transparent background, black outlines on white so that it shows on white
// paper and on the grey desk alike; a null image for an index outside 0..22.
// Drawn once, then shared.
QImage ImageMouse(int index);

// Its hotspot in pixels (where the pointer "points": the tip of an arrow, the
// centre of a cross-hair or magnifier, the tip of the dropper, the palm of a
// hand); (0, 0) for an index outside 0..22.
QPoint Hotspot(int index);

}
