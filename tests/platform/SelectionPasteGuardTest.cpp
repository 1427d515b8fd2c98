/*
 * Tests the paste guard in two ways. First it calls PasteFrom directly with synthetic key and
 * mouse events on each kind of box, checking which clipboard mode, if any, each event would paste
 * from, and it checks which mime data HoldsNothing treats as empty. Then it installs the guard and
 * sends real key clicks to shown boxes, first with a clipboard that has no format and then with
 * text. makeBox pairs each box with the widget its mouse events arrive at.
 */
#include "platform/ui/SelectionPasteGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

using platform::SelectionPasteGuard;

namespace {

// ReadOnlyTextEdit is a QTextEdit with read-only set, used to show that a box that cannot be
// edited is never reported as a paste target.
enum class Box { TextEdit, ReadOnlyTextEdit, PlainTextEdit, LineEdit };

// The box, and where its events arrive: keys at the box, the mouse at its viewport.
struct Target {
    std::unique_ptr<QWidget> box;
    QWidget* mouse = nullptr;
};

// QTextEdit and QPlainTextEdit are scroll areas whose mouse input goes to their viewport, so that
// is the mouse target; a QLineEdit has no viewport and takes mouse input itself.
Target makeBox(Box kind)
{
    Target t;
    if (kind == Box::TextEdit || kind == Box::ReadOnlyTextEdit) {
        auto e = std::make_unique<QTextEdit>();
        e->setReadOnly(kind == Box::ReadOnlyTextEdit);
        t.mouse = e->viewport();
        t.box = std::move(e);
    } else if (kind == Box::PlainTextEdit) {
        auto e = std::make_unique<QPlainTextEdit>();
        t.mouse = e->viewport();
        t.box = std::move(e);
    } else {
        t.box = std::make_unique<QLineEdit>();
        t.mouse = t.box.get();
    }
    return t;
}

}

TEST(SelectionPasteGuard, KnowsWhichEventsPasteIntoAnEditableMultiLineBoxAndFromWhere)
{
    enum class Ev { CtrlV, ShiftInsert, CtrlC, MiddleRelease, LeftRelease, MiddlePress };
    struct Case {
        Box box;
        Ev event;
        // nullopt means PasteFrom must not treat the event as a paste at all.
        std::optional<QClipboard::Mode> from;
    };
    const Case cases[] = {
        {Box::TextEdit, Ev::CtrlV, QClipboard::Clipboard},
        {Box::PlainTextEdit, Ev::ShiftInsert, QClipboard::Clipboard},
        {Box::TextEdit, Ev::MiddleRelease, QClipboard::Selection},
        {Box::PlainTextEdit, Ev::MiddleRelease, QClipboard::Selection},
        {Box::TextEdit, Ev::CtrlC, std::nullopt},
        {Box::TextEdit, Ev::LeftRelease, std::nullopt},
        {Box::TextEdit, Ev::MiddlePress, std::nullopt},
        {Box::ReadOnlyTextEdit, Ev::CtrlV, std::nullopt},
        {Box::ReadOnlyTextEdit, Ev::MiddleRelease, std::nullopt},
        {Box::LineEdit, Ev::CtrlV, std::nullopt}, // single-line boxes paste safely
        {Box::LineEdit, Ev::MiddleRelease, std::nullopt},
    };
    for (const Case& c : cases) {
        const Target t = makeBox(c.box);
        std::unique_ptr<QEvent> event;
        QObject* watched = t.mouse;
        // The held buttons contain the button only on a press; a release reports no buttons held,
        // as Qt does once the button is up.
        const auto mouse = [](QEvent::Type type, Qt::MouseButton button) {
            return std::make_unique<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5), button,
                                                 type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                                                 Qt::NoModifier);
        };
        switch (c.event) {
        case Ev::CtrlV: event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier); break;
        case Ev::ShiftInsert:
            event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Ev::CtrlC: event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier); break;
        case Ev::MiddleRelease: event = mouse(QEvent::MouseButtonRelease, Qt::MiddleButton); break;
        case Ev::LeftRelease: event = mouse(QEvent::MouseButtonRelease, Qt::LeftButton); break;
        case Ev::MiddlePress: event = mouse(QEvent::MouseButtonPress, Qt::MiddleButton); break;
        }
        // Key events are checked against the box and mouse events against t.mouse, matching where
        // makeBox says each kind arrives.
        if (event->type() == QEvent::KeyPress) watched = t.box.get();
        // The failure message names the case by enum values; for example, box 0 with event 3 is a
        // TextEdit with a middle-button release.
        EXPECT_EQ(SelectionPasteGuard::PasteFrom(watched, event.get()), c.from)
            << "box " << int(c.box) << ", event " << int(c.event);
    }
    QMimeData empty, text;
    text.setText(QStringLiteral("x"));
    // A null pointer and mime data with no formats both count as holding nothing; one text format
    // does not.
    EXPECT_TRUE(SelectionPasteGuard::HoldsNothing(nullptr));
    EXPECT_TRUE(SelectionPasteGuard::HoldsNothing(&empty));
    EXPECT_FALSE(SelectionPasteGuard::HoldsNothing(&text));
}

// The paste key in a text box with a clipboard that holds data of no format
// (what a clipboard without owner gives) used to end the program inside Qt.
TEST(SelectionPasteGuard, ThePasteKeyWithAClipboardOfNoFormatChangesNothingAndARealPasteStillWorks)
{
    // Installed before any box exists, so the key clicks below pass through the guard.
    SelectionPasteGuard::Install();
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (Box kind : {Box::TextEdit, Box::PlainTextEdit}) {
        const Target t = makeBox(kind);
        // The box is shown and focused so that QTest's key clicks are handled as real input.
        t.box->show();
        t.box->setFocus();
        const auto text = [&] {
            if (auto* e = qobject_cast<QTextEdit*>(t.box.get())) return e->toPlainText();
            return qobject_cast<QPlainTextEdit*>(t.box.get())->toPlainText();
        };
        // A fresh QMimeData with no formats; QClipboard takes ownership of it.
        clipboard->setMimeData(new QMimeData);
        QTest::keyClick(t.box.get(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(t.box.get(), Qt::Key_Insert, Qt::ShiftModifier);
        // Neither paste key may insert anything while the clipboard has no format.
        EXPECT_EQ(text(), QString());
        // With real text on the clipboard, Ctrl+V must still paste, so the guard blocks only the
        // empty case.
        clipboard->setText(QStringLiteral("pasted"));
        QTest::keyClick(t.box.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(text(), QStringLiteral("pasted"));
    }
    // Clearing the clipboard keeps "pasted" from reaching later tests.
    clipboard->clear();
}
