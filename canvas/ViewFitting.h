#pragma once
// The canvas's view arithmetic: the scrollable area around the page (the page
// extents), the limits of the view window, fitting a requested window into
// them and into the shape of the control, the zoom factor, and the scroll-bar
// settings that stand for the window. Pure numbers, no widgets, so the canvas
// only applies what this works out.

namespace canvas {

// A view window in page units: left, right, top and bottom edges.
struct ViewWindow {
    int Xmin = 0;
    int Xmax = 0;
    int Ymin = 0;
    int Ymax = 0;
    int Width() const { return Xmax - Xmin; }
    int Height() const { return Ymax - Ymin; }
    bool operator==(const ViewWindow&) const = default;
};

// One scroll bar as the fitting leaves it. A hidden bar keeps its old range.
struct ScrollBarSettings {
    bool Visible = false;
    int Min = 0;
    int Max = 0;
    int SmallChange = 1;
    int LargeChange = 1;
    int Value = 0;
    bool operator==(const ScrollBarSettings&) const = default;
};

class ViewFitting {
public:
    // The page extents: the region in which the window may be scrolled.
    int ExtXmin = 0;
    int ExtXmax = 0;
    int ExtYmin = 0;
    int ExtYmax = 0;
    int MinWindowWidth = 1;
    int MinWindowHeight = 1;
    int MaxWindowWidth = 1;
    int MaxWindowHeight = 1;
    // The control's height divided by its width; the fitted window keeps it.
    float WindowAspect = 1;
    // Scroll-bar steps per page unit, chosen by the last fitting (10 or 1).
    int ScrollScale = 10;

    // Extents and window limits for a page of W x H units: a portrait page
    // sits in the middle third horizontally with a fifth of its height above
    // and below; other pages get a fifth of their width at the sides and half
    // their height above and below.
    void ComputePageExtents(int W, int H);

    // The whole page extents as a window (before fitting).
    ViewWindow Whole() const { return ViewWindow{ExtXmin, ExtXmax, ExtYmin, ExtYmax}; }

    // Fits the window into the size limits, the control's shape (one side
    // only ever grows) and the extents (pushed back in, or centred when it is
    // wider than they are). The result is never less than one unit each way.
    void Fit(ViewWindow& v) const;

    // The extents' height over the window's height, to three decimals.
    float ZoomFactorOf(const ViewWindow& v) const;

    // The bars for a fitted window: visible where the window is smaller than
    // the extents; their values stand for the window's left edge (horizontal)
    // and bottom edge (vertical) times ScrollScale, which this chooses. A bar
    // that is not visible is returned with Visible false and its other
    // fields unset.
    void ScrollBars(const ViewWindow& v, ScrollBarSettings& horizontal, ScrollBarSettings& vertical);

    // The window moved so that its left edge (bottom edge) is the bar value
    // over ScrollScale, keeping its width (height); not fitted yet.
    ViewWindow ScrolledHorizontally(const ViewWindow& v, int barValue) const;
    ViewWindow ScrolledVertically(const ViewWindow& v, int barValue) const;

    // The window divided by `fact` about its centre, never less than 20
    // units high; not fitted yet. A factor that is not a positive number
    // leaves the window as it is.
    ViewWindow Zoomed(const ViewWindow& v, float fact) const;
};

// Halves to the even neighbour, clamped to the 32-bit range.
int Nearest(double v);

}
