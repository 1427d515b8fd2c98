// Cost of the canvas rulers on one repaint: both rulers and the corner box
// drawn into a 1200x900 surface, per unit, at zoom 1 and 0.5, with the view's
// top-left corner a little off the page so that both runs of each ruler show.
// The layout alone (steps, ticks and labels without drawing) is timed apart.
//
// Usage: bench_rulers [--rounds N]   (default 200 repaints per case)
#include "canvas/RulerPainter.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::text::installFonts();
    int rounds = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));

    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("%-6s %5s %12s %12s %8s\n", "unit", "zoom", "paint ms", "layout ms", "ticks");
    for (short unit : {1, 3, 5, 6}) {
        for (float zoom : {1.0f, 0.5f}) {
            platform::Surface s;
            s.resize(1200, 900);
            s.SetAutoRedraw(true);
            const float left = -100 / zoom, top = -80 / zoom;
            s.Scale(left, top, left + 1200 / zoom, top + 900 / zoom);
            Rulers::RulerView v;
            v.UnitScaleMode = unit;
            v.ZoomFactor = zoom;
            v.ViewYmin = 0;
            v.ViewYmax = 900;
            v.ExtYmin = 0;
            v.ExtYmax = 1800;

            const auto t0 = Clock::now();
            for (int r = 0; r < rounds; ++r) {
                Rulers::PaintRuler(s, 1, v);
                Rulers::PaintRuler(s, 2, v);
            }
            const auto t1 = Clock::now();
            std::size_t ticks = 0;
            const float T = s.TextWidth(QStringLiteral("Pix"));
            for (int r = 0; r < rounds; ++r)
                for (short o : {1, 2})
                    ticks += Rulers::LayOutRuler(o, v, s.ScaleLeft(), s.ScaleTop(), s.ScaleWidth(), s.ScaleHeight(), T)
                                 .Ticks.size();
            const auto t2 = Clock::now();
            std::printf("%-6d %5.2f %12.3f %12.3f %8zu\n", unit, zoom, ms(t1 - t0) / rounds, ms(t2 - t1) / rounds,
                        ticks / std::size_t(rounds));
        }
    }
    return 0;
}
