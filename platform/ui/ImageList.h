#pragma once
// A list of same-sized images cut from a strip, with a mask colour that makes
// pixels transparent: what toolbars draw their button faces from.
#include <QImage>
#include <vector>

class QPainter;

namespace platform {

class ImageList {
public:
    // An empty list for images of cx x cy pixels; sides below 1 make an
    // invalid list that takes no images.
    ImageList(int cx, int cy);

    bool isValid() const { return cx_ > 0 && cy_ > 0; }
    int cx() const { return cx_; }
    int cy() const { return cy_; }
    int count() const { return int(images_.size()); }

    // Cuts floor(width / cx) images from the strip's top rows (a strip lower
    // than cy leaves the images' lower rows transparent) and appends them.
    // Pixels of maskColour (0x00BBGGRR; system colours allowed) become
    // transparent; -1 masks nothing. Returns the index of the first image
    // added, or -1 when nothing could be added (no strip, invalid list, strip
    // narrower than one image).
    int addMasked(const QImage& strip, int maskColour);

    // Image i with its transparency (ARGB32); a null image outside the list.
    QImage icon(int i) const;

    // Draws image i with its top-left at (x, y), transparent pixels left as
    // they are. Nothing outside the list.
    void draw(QPainter& painter, int i, int x, int y) const;

    // The disabled look of image i: the image's ink (its opaque pixels that
    // are not near white) in the light colour one pixel right and down, then
    // in the dark colour at the image's place. With dither only every other
    // pixel of each (a checkerboard) is painted, so the image shows through.
    // Colours 0x00BBGGRR, system colours allowed.
    void drawDisabled(QPainter& painter, int i, int x, int y, int lightColour, int darkColour, bool dither) const;
    // The same look on its own, cx + 1 x cy + 1, transparent elsewhere.
    QImage disabledIcon(int i, int lightColour, int darkColour) const;

private:
    int cx_ = 0;
    int cy_ = 0;
    std::vector<QImage> images_;
};

}
