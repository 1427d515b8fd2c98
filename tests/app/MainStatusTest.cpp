// What the main window shows of the canvas, the colour strip and the zoom
// box: the status bar's panels, the colour swatch, the canvas's current pen
// and fill and the selected shapes' styles after colour-strip clicks, and
// the zoom box's list and typed values.
#include "MainWindowFixture.h"

#include <QAbstractItemView>

using namespace mainwindowtest;

class MainStatus : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        openWindow();
    }
    // The canvas's pointer move at an exact page point, as the canvas reports it.
    void pointerAt(float x, float y) { emit canvas()->MouseMove(0, 0, x, y); }
};

TEST_F(MainStatus, PointerPositionInEachPageUnit)
{
    struct Case {
        short unit;
        float x, y;
        const char* shown;
    };
    const Case cases[] = {
        {3, 120.4f, 75, "X:120.40 - Y:75.00 (Pix)"},
        {3, -12.5f, -3, "X:-12.50 - Y:-3.00 (Pix)"},
        {5, 120.4f, 75, "X:1.25 - Y:0.78 (In)"},
        {6, 120.4f, 75, "X:31.86 - Y:19.84 (mm)"},
        {6, 0, 0, "X:0.00 - Y:0.00 (mm)"},
    };
    for (const Case& c : cases) {
        Document::UnitScaleMode = c.unit;
        pointerAt(c.x, c.y);
        EXPECT_EQ(panel(2), c.shown) << c.shown;
    }

    // A real pointer over the page writes the panel too.
    Document::UnitScaleMode = 3;
    w->StatusLine->SetPanelText(2, QString());
    move(200, 300);
    EXPECT_TRUE(panel(2).startsWith("X:")) << panel(2).toStdString();
    EXPECT_TRUE(panel(2).endsWith(" (Pix)")) << panel(2).toStdString();
}

TEST_F(MainStatus, SelectionBoxOrNothingInPanelThree)
{
    auto box = [&](float x1, float y1, float x2, float y2) {
        canvas()->XminBox = x1;
        canvas()->YminBox = y1;
        canvas()->XmaxBox = x2;
        canvas()->YmaxBox = y2;
    };
    box(10, 20, 110, 70);
    move(300, 300); // a real move over the page
    EXPECT_EQ(panel(3), "X: 10 - Y: 20 - W: 100 - H: 50 (Pix)");
    Document::UnitScaleMode = 6;
    pointerAt(1, 1);
    EXPECT_EQ(panel(3), "X: 2.65 - Y: 5.29 - W: 26.46 - H: 13.23 (mm)");
    Document::UnitScaleMode = 3;
    box(0.5f, 40, 0.5f, 90); // no width, some height: shown
    pointerAt(1, 1);
    EXPECT_EQ(panel(3), "X: .5 - Y: 40 - W: 0 - H: 50 (Pix)");
    box(30, 40, 30, 40);
    pointerAt(1, 1);
    EXPECT_EQ(panel(3), "");
}

TEST_F(MainStatus, ColourReadoutOfTheCellUnderThePointer)
{
    pointAtCell(1);
    EXPECT_EQ(panel(3), "R: 255 - G: 128 - B: 0");
    pointAtCell(3);
    EXPECT_EQ(panel(3), "R: 10 - G: 20 - B: 30");
    // The no-colour cell reads nothing; the readout stays.
    pointAtCell(0);
    EXPECT_EQ(panel(3), "R: 10 - G: 20 - B: 30");
}

TEST_F(MainStatus, PageSizeInTheStoredUnit)
{
    struct Case {
        short unit;
        const char* shown;
    };
    const Case cases[] = {{3, "794 x 1124 (Pix)"}, {6, "210 x 297 (mm)"}, {5, "8 x 12 (In)"}, {0, "794 x 1124 (Pix)"}};
    for (const Case& c : cases) {
        Document::UnitScaleMode = c.unit;
        clickButton(w->zoomToolbar, 2); // Zoom All fits the view again
        EXPECT_EQ(panel(5), c.shown) << c.shown;
        EXPECT_EQ(w->StatusLine->PanelToolTip(5), "Page");
    }
    // Unit 0 became pixels for good.
    EXPECT_EQ(Document::UnitScaleMode, 3);
}

TEST_F(MainStatus, SetUpPresetsWhiteFillBlackBorderAndTheSwatchPicture)
{
    EXPECT_EQ(w->Swatch->ColorFill(), 0xFFFFFF);
    EXPECT_EQ(w->Swatch->ColorBorder(), 0);
    EXPECT_EQ(canvas()->FillColor(), 0xFFFFFF);
    EXPECT_EQ(canvas()->ForeColor(), 0);
    EXPECT_EQ(canvas()->FillStyle(), 0);
    EXPECT_EQ(canvas()->DrawStyle(), 0);
    EXPECT_FALSE(w->StatusLine->PanelPicture(4).isNull());
    EXPECT_EQ(w->StatusLine->PanelPicture(4), w->Swatch->Image().image());
    EXPECT_FALSE(w->Swatch->isVisible());
}

TEST_F(MainStatus, ColourStripClicksOnColours)
{
    const auto a = addRectangle(10, 10, 60, 40);
    const auto b = addRectangle(100, 10, 160, 40);
    select(a);
    Document::SelectObject(b);
    canvas()->SetDrawStyle(2); // a dashed outline
    ASSERT_EQ(a->DrawStyle(), 2);
    const int orange = stripColours()[0], blue = stripColours()[1], dark = stripColours()[2];

    // Left: the fill colour only, solid.
    const int penBefore = a->ForeColor();
    clickCell(1, Qt::LeftButton);
    EXPECT_EQ(w->Swatch->ColorFill(), orange);
    EXPECT_EQ(w->Swatch->ColorBorder(), 0);
    EXPECT_EQ(canvas()->FillColor(), orange);
    EXPECT_EQ(canvas()->FillStyle(), 0);
    for (const auto& s : {a, b}) {
        EXPECT_EQ(s->FillColor(), orange);
        EXPECT_EQ(s->FillStyle(), 0);
        EXPECT_EQ(s->ForeColor(), penBefore);
        EXPECT_EQ(s->DrawStyle(), 2);
    }
    EXPECT_EQ(w->StatusLine->PanelPicture(4), w->Swatch->Image().image());
    EXPECT_TRUE(Document::IsDirty);
    EXPECT_EQ(caption(), "Quorvel*[]");

    // Right: the pen colour only, and a solid outline.
    clickCell(2, Qt::RightButton);
    EXPECT_EQ(w->Swatch->ColorBorder(), blue);
    EXPECT_EQ(w->Swatch->ColorFill(), orange);
    EXPECT_EQ(canvas()->ForeColor(), blue);
    EXPECT_EQ(canvas()->DrawStyle(), 0);
    for (const auto& s : {a, b}) {
        EXPECT_EQ(s->ForeColor(), blue);
        EXPECT_EQ(s->DrawStyle(), 0);
        EXPECT_EQ(s->FillColor(), orange);
    }

    // Middle: neither swatch colour changes; the swatch's colours go to the
    // selection again.
    a->SetFillColor(dark);
    a->SetForeColor(dark);
    clickCell(3, Qt::MiddleButton);
    EXPECT_EQ(w->Swatch->ColorFill(), orange);
    EXPECT_EQ(w->Swatch->ColorBorder(), blue);
    EXPECT_EQ(a->FillColor(), orange);
    EXPECT_EQ(a->ForeColor(), blue);
}

TEST_F(MainStatus, ColourStripNoColourCell)
{
    const auto a = addRectangle(10, 10, 60, 40);
    select(a);
    const QImage picture = w->StatusLine->PanelPicture(4);
    const int fill = w->Swatch->ColorFill(), border = w->Swatch->ColorBorder();

    clickCell(0, Qt::LeftButton);
    EXPECT_EQ(canvas()->FillStyle(), 1);
    EXPECT_EQ(a->FillStyle(), 1);
    EXPECT_EQ(a->DrawStyle(), 0);
    clickCell(0, Qt::RightButton);
    EXPECT_EQ(canvas()->DrawStyle(), 5);
    EXPECT_EQ(a->DrawStyle(), 5);
    EXPECT_EQ(w->Swatch->ColorFill(), fill);
    EXPECT_EQ(w->Swatch->ColorBorder(), border);
    EXPECT_EQ(w->StatusLine->PanelPicture(4), picture);
}

// ---------------------------------------------------------------- zoom box

TEST_F(MainStatus, ZoomBoxListChoiceZoomsAtOnce)
{
    QStringList items;
    for (int i = 0; i < w->ComboZoom->count(); ++i) items << w->ComboZoom->itemText(i);
    EXPECT_EQ(items, (QStringList{"10 %", "25 %", "50 %", "100 %", "150 %", "200 %", "400 %"}));

    clickButton(w->zoomToolbar, 2);
    const float full = Document::ZoomFactor;
    w->ComboZoom->showPopup();
    QAbstractItemView* list = w->ComboZoom->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect cell = list->visualRect(w->ComboZoom->model()->index(4, 0)); // 150 %
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_NEAR(Document::ZoomFactor / full, 1.5, 0.02);
    EXPECT_EQ(panel(1), "Zoom (150%)");
    EXPECT_TRUE(surface()->hasFocus());
}

TEST_F(MainStatus, ZoomBoxTypedValuesWithEnter)
{
    // The texts show the factor asked for; the canvas does not zoom out
    // past its own limit, so small factors are not checked on the view.
    struct Case {
        const char* typed;
        float factor; // 0: beyond the canvas's limit
        const char* box;
    };
    const Case cases[] = {
        {"1000", 4, "400 %"}, {"abc", 0, "10 %"},    {"0", 0, "10 %"},          {"5", 0, "10 %"},
        {"12.5", 0, "12 %"},  {"75", 0.75f, "75 %"}, {" 50 %", 0.5f, "50 %"},
    };
    for (const Case& c : cases) {
        clickButton(w->zoomToolbar, 2);
        const float full = Document::ZoomFactor;
        w->ComboZoom->setFocus(Qt::OtherFocusReason);
        w->ComboZoom->lineEdit()->selectAll();
        QTest::keyClicks(w->ComboZoom->lineEdit(), QString::fromLatin1(c.typed));
        // Any other key changes nothing.
        key(Qt::Key_End);
        EXPECT_FLOAT_EQ(Document::ZoomFactor, full) << c.typed;
        key(Qt::Key_Return);
        if (c.factor > 0) EXPECT_NEAR(Document::ZoomFactor / full, c.factor, 0.01) << c.typed;
        else EXPECT_LT(Document::ZoomFactor, full) << c.typed;
        EXPECT_EQ(w->ComboZoom->currentText(), c.box) << c.typed;
        EXPECT_EQ(panel(1), "Zoom (" + QString::fromLatin1(c.box).chopped(2) + "%)") << c.typed;
        EXPECT_TRUE(surface()->hasFocus()) << c.typed;
    }
}

TEST_F(MainStatus, CanvasMessagesAndTheTextAndBitmapMenus)
{
    clickButton(w->drawToolbar, 8);
    EXPECT_FALSE(panel(1).isEmpty());
    const QString hint = panel(1);
    // The zoom text replaces the hint at the first move over the drawing.
    move(200, 200);
    EXPECT_EQ(panel(1), "Zoom (" + QString::number(std::lround(Document::ZoomFactor * 100)) + "%)");
    EXPECT_NE(panel(1), hint);

    emit canvas()->EnableMenuBitMap(true);
    emit canvas()->EnableMenuText(true);
    EXPECT_TRUE(enabled("mnuBitMap"));
    EXPECT_TRUE(enabled("mnuText"));
    EXPECT_TRUE(enabled("mnuFilter"));
    EXPECT_TRUE(enabled("mnuedittext"));
    canvas()->Obj = nullptr;
    canvas()->ChangeMenu();
    EXPECT_FALSE(enabled("mnuBitMap"));
    EXPECT_FALSE(enabled("mnuText"));
}
