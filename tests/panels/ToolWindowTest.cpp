// The tool-window container: layout in twips, frame and title painting, the
// close button, dragging by the caption, and the stored properties.
#include "panels/ToolWindow.h"
#include "platform/rt/RuntimeError.h"
#include "platform/sys/SysColors.h"
#include "platform/ui/Surface.h"
#include "ToolbarWindowMouse.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using panels::ToolWindow;
namespace wm = windowmouse;

namespace {

QRgb sys(int n)
{
    // Adding n to 0x80000000 gives the system-colour form of index n that toQColor resolves, so
    // expected pixels follow the current system palette rather than fixed RGB values.
    return platform::sys::toQColor(int(0x80000000u) + n).rgb();
}

// A container of 2235 x 1500 twips in a shown host.
struct Host {
    // host is declared first so it exists when form is made its child; deleting host deletes form
    // with it, so form needs no owner of its own.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ToolWindow* form = new ToolWindow(host.get());

    // 149 x 100 pixels at 15 twips per pixel gives the 2235 x 1500 twips named above.
    Host()
    {
        host->resize(500, 400);
        form->setGeometry(20, 30, 149, 100);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
};

platform::gdi::Picture icon()
{
    // A solid 16 x 16 green picture, so any sampled pixel of a stored and restored icon can be
    // compared with qRgb(0, 200, 0).
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(qRgb(0, 200, 0));
    return platform::gdi::Picture::fromImage(img);
}

}

TEST(ToolWindowLayout, TitleBarCloseButtonAndTextFollowTheWidth)
{
    Host h;
    ToolWindow& f = *h.form;
    EXPECT_EQ(f.activeTitle()->geometry(), QRect(2, 2, 145, 15)); // 30, 30; 2175 x 225 twips
    // 12 twips from the title's right end: 2175 - 195 - 12 = 1968 twips.
    EXPECT_EQ(f.buttonClose()->geometry(), QRect(131, 1, 13, 13));
    // The text from 30 to 30 + 2175 - 195 - 60 twips.
    EXPECT_EQ(f.titleLabel()->geometry(), QRect(2, 2, 128, 11));
    // The caption starts as "MeForm" and is centred.
    EXPECT_EQ(f.titleLabel()->text(), "MeForm");
    EXPECT_TRUE(f.titleLabel()->alignment() & Qt::AlignHCenter);

    // An icon set at run time moves the text only at the next layout.
    f.SetIcon(icon());
    // SetIcon alone leaves the text at x 2. The SetCloseButton call re-runs the layout, and the
    // text moves past the icon to 300 twips, 20 pixels.
    EXPECT_EQ(f.titleLabel()->x(), 2);
    f.SetCloseButton(true);
    EXPECT_EQ(f.titleLabel()->x(), 20); // 300 twips

    f.SetCloseButton(false);
    EXPECT_FALSE(f.buttonClose()->isVisible());
    f.resize(200, 100);
    // The title keeps 2 pixels on each side: 200 - 4 = 196.
    EXPECT_EQ(f.activeTitle()->width(), 196);
    EXPECT_EQ(f.titleLabel()->geometry(), QRect(2, 2, 196, 11)); // the full title width, over the icon
    f.SetCloseButton(true);
    EXPECT_TRUE(f.buttonClose()->isVisible());
    // The title is now 196 px, which is 2940 twips, and 2940 - 195 - 12 = 2733 twips gives 182 px
    // after dropping the fraction. In the same way, 1968 twips gave 131 px at width 149.
    EXPECT_EQ(f.buttonClose()->x(), 182);
}

TEST(ToolWindowLayout, FrameAndCaptionPixels)
{
    Host h;
    // grab renders the container with its frame, so the two-pixel border can be sampled on each
    // side.
    const QImage img = h.form->grab().toImage();
    const int w = 149, hgt = 100;
    EXPECT_EQ(img.pixel(50, 0), sys(16));       // outer top
    EXPECT_EQ(img.pixel(0, 50), sys(16));       // outer left
    EXPECT_EQ(img.pixel(50, 1), sys(20));       // inner top
    EXPECT_EQ(img.pixel(1, 50), sys(20));       // inner left
    EXPECT_EQ(img.pixel(w - 1, 50), sys(21));   // right
    EXPECT_EQ(img.pixel(50, hgt - 1), sys(21)); // bottom
    EXPECT_EQ(img.pixel(w - 2, 50), sys(16));   // inner right
    EXPECT_EQ(img.pixel(50, hgt - 2), sys(16)); // inner bottom
    EXPECT_EQ(img.pixel(50, 50), sys(15));      // button face inside

    // The title bar runs from the active caption to its gradient colour.
    const QImage& title = h.form->activeTitle()->image();
    // Alpha is masked off on both sides so only the caption colour's RGB is compared; the right
    // end is checked by ranges only.
    EXPECT_EQ(title.pixel(0, 7) & 0xFFFFFF, sys(2) & 0xFFFFFF);
    const QColor right(title.pixel(120, 7));
    EXPECT_GT(right.blue(), 200);
    EXPECT_GT(right.red(), 120);
}

TEST(ToolWindowCloseButton, HideOnlyOnAReleaseStrictlyInside)
{
    Host h;
    QSignalSpy hides(h.form, &ToolWindow::Hide);
    platform::Surface* b = h.form->buttonClose();
    const QRgb dark = sys(21), light = sys(20);

    // Before a press the top edge is light; a press darkens the top and left edges and shows close
    // picture 1.
    EXPECT_EQ(b->image().pixel(5, 0), light);
    wm::press(b, QPoint(6, 6));
    EXPECT_EQ(b->image().pixel(5, 0), dark);
    EXPECT_EQ(b->image().pixel(0, 5), dark);
    EXPECT_EQ(b->image().pixel(6, 6), h.form->closePicture(1).pixel(6, 6));
    // Leaving the button and releasing outside restores the raised look and picture 0 without a
    // Hide.
    wm::move(b, QPoint(30, 30));
    wm::release(b, QPoint(30, 30));
    EXPECT_EQ(hides.count(), 0);
    EXPECT_EQ(b->image().pixel(5, 0), light);
    EXPECT_EQ(b->image().pixel(6, 6), h.form->closePicture(0).pixel(6, 6));

    // Releases on row 0 or column 0 are on the border, not strictly inside, so neither hides.
    for (QPoint edge : {QPoint(0, 6), QPoint(6, 0)}) {
        wm::press(b, QPoint(6, 6));
        wm::release(b, edge);
    }
    EXPECT_EQ(hides.count(), 0);

    wm::click(b, QPoint(6, 6));
    EXPECT_EQ(hides.count(), 1);
    // A release inside emits Hide for the right button as well as the left.
    wm::click(b, QPoint(12, 12), Qt::RightButton);
    EXPECT_EQ(hides.count(), 2);
}

TEST(ToolWindowDrag, LeftButtonOnTheCaptionMovesTheContainerInsideItsHost)
{
    Host h;
    ToolWindow& f = *h.form;
    // Right alone, and left with right, do not drag.
    wm::press(f.activeTitle(), QPoint(100, 5), Qt::RightButton);
    wm::move(f.activeTitle(), QPoint(110, 10));
    wm::release(f.activeTitle(), QPoint(110, 10), Qt::RightButton);
    EXPECT_EQ(f.pos(), QPoint(20, 30));
    wm::press(f.activeTitle(), QPoint(100, 5));
    wm::press(f.activeTitle(), QPoint(100, 5), Qt::RightButton);
    wm::move(f.activeTitle(), QPoint(110, 10));
    wm::release(f.activeTitle(), QPoint(110, 10), Qt::RightButton);
    wm::release(f.activeTitle(), QPoint(110, 10));
    EXPECT_EQ(f.pos(), QPoint(20, 30));

    // From the title text: the container follows the pointer until release.
    wm::press(f.titleLabel(), QPoint(40, 5));
    // The drag starts at label point (41, 5). Ending over label point (61, 15) is a shift of (20,
    // 10), so the container goes from (20, 30) to (40, 40).
    wm::move(f.titleLabel(), QPoint(41, 5)); // starts the drag at this point
    const QPoint end = h.host->mapFromGlobal(f.titleLabel()->mapToGlobal(QPoint(61, 15)));
    wm::move(h.host.get(), end);
    EXPECT_EQ(f.pos(), QPoint(40, 40));
    wm::release(h.host.get(), end);
    // After the release, pointer movement no longer moves the container.
    wm::move(h.host.get(), QPoint(350, 350));
    EXPECT_EQ(f.pos(), QPoint(40, 40));

    // From the frame itself.
    wm::press(&f, QPoint(60, 60));
    wm::move(&f, QPoint(61, 60));
    // The drag starts at frame point (61, 60), host point (101, 100) with the container at (40,
    // 40). Moving 10 left gives (30, 40).
    wm::move(h.host.get(), QPoint(40 + 61 - 10, 40 + 60));
    wm::release(h.host.get(), QPoint(40 + 61 - 10, 40 + 60));
    EXPECT_EQ(f.pos(), QPoint(30, 40));

    // The close button starts no drag.
    wm::press(f.buttonClose(), QPoint(6, 6));
    wm::move(f.buttonClose(), QPoint(7, 7));
    wm::move(f.buttonClose(), QPoint(30, 30));
    wm::release(f.buttonClose(), QPoint(30, 30));
    EXPECT_EQ(f.pos(), QPoint(30, 40));
}

TEST(ToolWindowDrag, ObjHWNDMovesAnotherWindow)
{
    Host h;
    QWidget other;
    other.setGeometry(600, 100, 120, 80);
    other.show();
    // With a target set, caption drags move that window instead of the container.
    h.form->SetObjHWND(&other);
    EXPECT_EQ(h.form->ObjHWND(), &other);
    const QPoint start = other.pos();
    wm::press(h.form->activeTitle(), QPoint(100, 5));
    wm::move(h.form->activeTitle(), QPoint(101, 5));
    wm::move(h.form->activeTitle(), QPoint(126, 15));
    wm::release(h.form->activeTitle(), QPoint(126, 15));
    // From the drag start (101, 5) to (126, 15) is a shift of (25, 10), applied to other while the
    // container stays at (20, 30).
    EXPECT_EQ(other.pos(), start + QPoint(25, 10));
    EXPECT_EQ(h.form->pos(), QPoint(20, 30));
}

TEST(ToolWindowEvents, ClicksAndKeysOnTheContainer)
{
    Host h;
    std::vector<QString> order;
    QObject::connect(h.form, &ToolWindow::Click, [&] { order.push_back("Click"); });
    QObject::connect(h.form, &ToolWindow::DblClick, [&] { order.push_back("DblClick"); });
    // One double click yields Click, then DblClick.
    wm::doubleClick(h.form, QPoint(60, 60));
    EXPECT_EQ(order, (std::vector<QString>{"Click", "DblClick"}));

    short seen = 0;
    QObject::connect(h.form, &ToolWindow::KeyDown, [&](short& code, short&) { seen = code; });
    h.form->setFocus();
    QTest::keyClick(h.form, Qt::Key_A);
    // KeyDown reports the A key as code 65.
    EXPECT_EQ(seen, 65);
}

TEST(ToolWindowProperties, LetsAnnounceAndSimpleValuesRoundTrip)
{
    ToolWindow f;
    QSignalSpy announced(&f, &ToolWindow::PropertyChanged);
    f.SetCaption("Fill");
    f.SetBackColor(0xF1E2DC);
    f.SetAlignment(0);
    f.SetWState(3);
    // SetBackStyle(2) announces nothing; only the later 0 appears in the list.
    f.SetBackStyle(2); // ignored
    f.SetBackStyle(0);
    QStringList names;
    for (const auto& a : announced) names << a.at(0).toString();
    EXPECT_EQ(names, (QStringList{"Caption", "BackColor", "Alignment", "WState", "BackStyle"}));
    EXPECT_EQ(f.WState(), 3);
    EXPECT_EQ(ToolWindow().WState(), 0);
    EXPECT_EQ(f.BackStyle(), 0);
    // Alignment 0 puts the title text at the left.
    EXPECT_TRUE(f.titleLabel()->alignment() & Qt::AlignLeft);

    // Design mode refuses a drag target.
    platform::AmbientProperties design;
    // With UserMode false, SetObjHWND throws RuntimeError 387 and leaves the target unset.
    design.UserMode = false;
    f.SetAmbient(design);
    QWidget w;
    try {
        f.SetObjHWND(&w);
        FAIL() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, 387);
    }
    EXPECT_EQ(f.ObjHWND(), nullptr);
}

TEST(ToolWindowProperties, StoredPropertiesWithDefaults)
{
    platform::AmbientProperties ambient;
    ambient.Font.SetName("Arial");

    ToolWindow fresh;
    fresh.SetAmbient(ambient);
    // InitProperties followed by reading an empty bag keeps every default, so writing gives an
    // empty bag. The defaults are alignment 2, caption "MeForm", a close button and the ambient
    // font.
    fresh.InitProperties();
    fresh.ReadProperties(platform::PropertyBag());
    platform::PropertyBag none;
    fresh.WriteProperties(none);
    EXPECT_TRUE(none.isEmpty()) << none.keys().join(",").toStdString();
    EXPECT_EQ(fresh.Alignment(), 2);
    EXPECT_EQ(fresh.Caption(), "MeForm");
    EXPECT_TRUE(fresh.CloseButton());
    EXPECT_EQ(fresh.Font().Name(), "Arial");

    // The canvas's copies: an extent and an Arial 8.25 font of character set 161.
    ToolWindow f;
    f.SetAmbient(ambient);
    platform::text::StdFont greek;
    greek.SetName("Arial");
    greek.SetCharset(161);
    f.SetFont(greek);
    f.SetAlignment(0);
    f.SetForeColor(0x0000FF);
    f.SetEnabled(false);
    f.SetAutoRedraw(true);
    f.SetIcon(icon());
    platform::PropertyBag bag;
    f.WriteProperties(bag);
    // Only values that differ from the defaults are written, in this key order. Arial with charset
    // 161 differs from the ambient Arial, so Font is written.
    EXPECT_EQ(bag.keys(), (QStringList{"ForeColor", "Enabled", "Font", "Alignment", "AutoRedraw", "Icon"}));

    ToolWindow back;
    back.SetAmbient(ambient);
    back.ReadProperties(bag);
    EXPECT_EQ(back.Alignment(), 0);
    EXPECT_EQ(back.ForeColor(), 0x0000FF);
    EXPECT_FALSE(back.Enabled());
    EXPECT_EQ(back.Font(), greek);
    EXPECT_TRUE(back.AutoRedraw());
    ASSERT_FALSE(back.Icon().isNull());
    EXPECT_EQ(back.Icon().image().pixel(3, 3), qRgb(0, 200, 0));
    back.resize(149, 100);
    // The icon read back takes effect at the next layout: after the resize the text starts at 20,
    // as with an icon set at run time.
    EXPECT_EQ(back.titleLabel()->x(), 20); // a stored icon moves the text

    // Hand-edited bags: other cases of the keys, and values of the wrong kind.
    platform::PropertyBag odd;
    odd.WriteProperty("caption", "Pen");
    odd.WriteProperty("CLOSEBUTTON", "False");
    odd.WriteProperty("Font", 12);
    ToolWindow g;
    g.SetAmbient(ambient);
    // Keys match regardless of case, and the string "False" reads as false. A Font value that is a
    // plain number leaves the ambient Arial.
    g.ReadProperties(odd);
    EXPECT_EQ(g.Caption(), "Pen");
    EXPECT_FALSE(g.CloseButton());
    EXPECT_EQ(g.Font().Name(), "Arial");
}
