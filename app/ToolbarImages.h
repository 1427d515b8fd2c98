#pragma once
// The pictures of the main window's four toolbars and the program's icon,
// drawn in code so that the program ships no image files for them.
//
// Button order in each strip:
//   PicTools     arrow, node edit, polyline, free polygon, free-hand line,
//                calligraphy, curve, rectangle, regular polygon, ellipse,
//                text, pen, fill
//   PicEditToolbar  new, open, save, export, print, cut, copy, paste, undo, redo,
//                delete, symbol, pen, fill, transform
//   PicArrangeToolbar  select all, unselect all, bring to front, send to back,
//                bring forward, send backward, lock, group, ungroup
//   PicZoomToolbar  zoom window, zoom all, zoom out, zoom in, zoom object,
//                three blanks (under the zoom box), pan
#include <QIcon>
#include <QImage>

namespace ToolbarImages {

// The strips' background, which the toolbars take as their transparent colour.
inline constexpr int Background = 0xDEEBEF; // RGB(239, 235, 222) as 0x00BBGGRR

// Side of one button image, in pixels.
inline constexpr int ImageSize = 16;

// One 16 x 16 image per button, side by side in button order, on Background,
// RGB32. Drawn once, then shared.
QImage PicTools();    // 13 images: the tool palette
QImage PicEditToolbar(); // 15: file and edit
QImage PicArrangeToolbar(); // 9: arrange
QImage PicZoomToolbar(); // 9: zoom

// The program's icon (window icon), 32 x 32 and 16 x 16 in one QIcon, on a
// transparent background. Needs a running QGuiApplication, like any QIcon.
QIcon ProgramIcon();

}
