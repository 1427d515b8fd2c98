// The canvas's limits at their exact boundary, on both sides: the smallest
// zoom rectangle, the widths and dash styles the Pen window's lists hold,
// and the largest and smallest zoom a wheel step reaches.
#include "CanvasFixture.h"

#include "canvas/CanvasToolWindows.h"

#include <QComboBox>
#include <QToolButton>

using namespace canvastest;

class CanvasLimits : public CanvasFixture {};

// A zoom rectangle zooms when it is at least 10 units wide and 10 high.
TEST_F(CanvasLimits, AZoomRectangleOfTenByTenUnitsIsTheSmallestThatZooms)
{
    const struct {
        float w, h;
        bool zooms;
    } cases[] = {{10, 10, true}, {9, 10, false}, {10, 9, false}, {-10, -10, true}, {-9, 10, false}, {10, -9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.w).arg(c.h).toStdString());
        canvas->SetScaleFull();
        canvas->SelectTool(19);
        drag({{200, 100}, {200 + c.w, 100 + c.h}});
        if (c.zooms) {
            EXPECT_GT(Document::ZoomFactor, 10);
        } else {
            EXPECT_FLOAT_EQ(Document::ZoomFactor, 1);
        }
        EXPECT_EQ(canvas->DrawingMode, 1);
    }
}

// The pen dropper selects a shape's width in the list of 1 to 10 points and
// its dash style in the list of six; a value outside a list selects nothing.
TEST_F(CanvasLimits, ThePenListsHoldWidthsOneToTenAndSixStyles)
{
    const auto& w = canvas->ToolWindows();
    const auto a = addRectangle(100, 100, 200, 160);
    canvas->Redraw();
    const struct {
        short width, style;
        int widthRow, styleRow; // -1: the row before stays
        const char* widthTip;
        const char* styleTip;
    } cases[] = {
        {1, 0, 0, 0, " 1 point", "Solid"},
        {10, 5, 9, 5, " 10 point", "Transparent"},
        {0, -1, -1, -1, nullptr, nullptr},
        {11, 6, -1, -1, nullptr, nullptr},
        {2, 1, 1, 1, " 2 point", "Dash"},
        {9, 4, 8, 4, " 9 point", "Dash-Dot-Dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.width).arg(c.style).toStdString());
        const int widthBefore = w.icbDrawWidth->currentIndex(), styleBefore = w.icbDrawStyle->currentIndex();
        a->SetDrawWidth(c.width);
        a->SetDrawStyle(c.style);
        canvas->SelectTool(1);
        w.ComDropperPen->click();
        click(100, 130);
        EXPECT_EQ(w.icbDrawWidth->currentIndex(), c.widthRow < 0 ? widthBefore : c.widthRow);
        EXPECT_EQ(w.icbDrawStyle->currentIndex(), c.styleRow < 0 ? styleBefore : c.styleRow);
        if (c.widthTip) {
            EXPECT_EQ(w.icbDrawWidth->toolTip(), QString::fromLatin1(c.widthTip));
        }
        if (c.styleTip) {
            EXPECT_EQ(w.icbDrawStyle->toolTip(), QString::fromLatin1(c.styleTip));
        }
        EXPECT_EQ(canvas->DrawingMode, 1);
    }
    EXPECT_EQ(w.icbDrawWidth->count(), 10);
    EXPECT_EQ(w.icbDrawStyle->count(), 6);
}

// A wheel step goes half a zoom step from the factor taken to two decimals,
// never beyond 10 nor below 0.1: forward from a zoom rectangle's 40 it goes
// back to 10.
TEST_F(CanvasLimits, WheelStepsStopAtTenAndAtOneTenth)
{
    const struct {
        float from;
        int direction;
        float lo, hi; // the factor reached
    } cases[] = {
        {4.0f, +1, 4.4f, 4.6f},
        {40.0f, +1, 9.99f, 10.01f},
        {9.6f, +1, 9.99f, 10.01f},
        {10.0f, +1, 9.99f, 10.01f},
        {1.0f, -1, 0.49f, 0.51f},
        // 0.1 asks for more than the largest window: the view stops there.
        {0.5f, -1, 0.1f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.from).arg(c.direction).toStdString());
        canvas->SetScaleFull();
        Document::ZoomFactor = c.from;
        wheel(c.direction, 250, 100);
        EXPECT_GE(Document::ZoomFactor, c.lo);
        EXPECT_LE(Document::ZoomFactor, c.hi);
    }
}
