// Whatever the canvas keeps of the page between repaints, after a change of
// the view (zoom, scroll, wireframe), of the page colour or of a shape, the
// page must show what the drawing gives when it is drawn afresh onto a
// surface of the same size and view.
#include "CanvasFixture.h"

#include "model/PathShape.h"

#include <QScrollBar>

#include <functional>

using namespace canvastest;

namespace {

class PageAfterChanges : public CanvasFixture {
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Shapes that reach past the page's edges, a filled one, a wide pen.
        auto a = addRectangle(20, 20, 200, 150);
        a->SetFillStyle(FillStyle::Cross);
        a->SetFillColor(0x2060C0);
        a->SetDrawWidth(3);
        auto b = addRectangle(-60, 120, 130, 260);
        b->SetFillStyle(FillStyle::Solid);
        b->SetFillColor(0x40C040);
        b->SetForeColor(0x0000A0);
        auto c = addRectangle(300, -40, 560, 90);
        c->SetFillStyle(FillStyle::GradientFill);
        c->SetFillColor(0xC02020);
        c->SetFillColor2(0x20C0C0);
        c->SetDrawStyle(DrawStyle::Dash);
        canvas->Redraw();
    }

    // The page area of the canvas's surface against the drawing drawn afresh
    // onto a white surface of the same size under the same view window; the
    // page's frame and what lies outside the page are the canvas's own.
    void expectPageAsDrawnAfresh(const char* what, int background)
    {
        const platform::Surface& s = *surface();
        platform::Surface fresh;
        fresh.resize(s.image().width(), s.image().height());
        fresh.SetAutoRedraw(true);
        fresh.SetBackColor(background);
        fresh.Scale(float(Document::ViewXmin), float(Document::ViewYmin), float(Document::ViewXmax),
                    float(Document::ViewYmax));
        fresh.Cls();
        Document::TheScene->Draw(&fresh, true);

        const QRect page = QRect(pixel(0, 0), pixel(kPageW, kPageH)).normalized().adjusted(2, 2, -2, -2);
        const QRect area = page.intersected(s.image().rect());
        ASSERT_FALSE(area.isEmpty()) << what;
        int differing = 0;
        QPoint first;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((s.image().pixel(x, y) & 0xFFFFFF) != (fresh.image().pixel(x, y) & 0xFFFFFF) && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << what << ": first at " << first.x() << "," << first.y();
    }
};

} // namespace

TEST_F(PageAfterChanges, EachChangeShowsAsTheDrawingDrawnAfresh)
{
    Document::Wireframe = false;
    int background = 0xFFFFFF;
    expectPageAsDrawnAfresh("as first drawn", background);
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"a shape moved",
         [&] {
             auto item = Document::TheScene->SceneObjects.Item(1);
             Geometry::TransformMatrix m;
             Geometry::SetIdentity(m);
             Geometry::Translate(m, 23, 17);
             item->AddTransformation(m);
             item->MakeTransformation();
             canvas->Redraw();
         }},
        {"a fill colour changed",
         [&] {
             Document::TheScene->SceneObjects.Item(2)->SetFillColor(0x808000);
             canvas->Redraw();
         }},
        {"zoomed in", [&] { wheel(+1, 100, 80); }},
        {"zoomed in again", [&] { wheel(+1, 150, 60); }},
        {"scrolled across",
         [&] {
             QScrollBar* bar = canvas->HScrollBar();
             bar->setValue(bar->value() + (bar->maximum() - bar->minimum()) / 3);
         }},
        {"scrolled down",
         [&] {
             QScrollBar* bar = canvas->VScrollBar();
             bar->setValue(bar->value() + (bar->maximum() - bar->minimum()) / 4);
         }},
        {"page colour",
         [&] {
             background = 0xE0F0FF;
             canvas->SetBackColor(background);
             canvas->Redraw();
         }},
        {"wireframe",
         [&] {
             Document::Wireframe = true;
             canvas->Redraw();
         }},
        {"wireframe off",
         [&] {
             Document::Wireframe = false;
             canvas->Redraw();
         }},
        {"zoomed out", [&] { wheel(-1, 100, 80); wheel(-1, 100, 80); wheel(-1, 100, 80); }},
    };
    QImage before = surface()->image().copy();
    for (const Step& step : steps) {
        step.run();
        const QImage after = surface()->image().copy();
        EXPECT_NE(after, before) << step.what << ": the change shows";
        expectPageAsDrawnAfresh(step.what, background);
        before = after;
    }
    Document::Wireframe = false;
}
