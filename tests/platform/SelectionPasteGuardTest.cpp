#include "platform/ui/SelectionPasteGuard.h"

#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Box { TextEdit, ReadOnlyTextEdit, PlainTextEdit, LineEdit };
enum class Selection { None, NoFormats, Text };

std::unique_ptr<QWidget> makeBox(Box kind, QWidget** target)
{
    switch (kind) {
    case Box::TextEdit:
    case Box::ReadOnlyTextEdit: {
        auto e = std::make_unique<QTextEdit>();
        e->setReadOnly(kind == Box::ReadOnlyTextEdit);
        *target = e->viewport();
        return e;
    }
    case Box::PlainTextEdit: {
        auto e = std::make_unique<QPlainTextEdit>();
        *target = e->viewport();
        return e;
    }
    case Box::LineEdit: {
        auto e = std::make_unique<QLineEdit>();
        *target = e.get();
        return e;
    }
    }
    return nullptr;
}

}

// Only the middle-button release over an editable multi-line box, with a
// selection that holds nothing, is kept from the box: that is the paste that
// ends the program.
TEST(SelectionPasteGuard, SwallowsOnlyTheMiddleReleaseThatWouldPasteAnEmptySelection)
{
    struct Case {
        Box box;
        Selection selection;
        Qt::MouseButton button;
        QEvent::Type type;
        bool swallowed;
    };
    const Case cases[] = {
        {Box::TextEdit, Selection::None, Qt::MiddleButton, QEvent::MouseButtonRelease, true},
        {Box::TextEdit, Selection::NoFormats, Qt::MiddleButton, QEvent::MouseButtonRelease, true},
        {Box::PlainTextEdit, Selection::NoFormats, Qt::MiddleButton, QEvent::MouseButtonRelease, true},
        {Box::TextEdit, Selection::Text, Qt::MiddleButton, QEvent::MouseButtonRelease, false},
        {Box::PlainTextEdit, Selection::Text, Qt::MiddleButton, QEvent::MouseButtonRelease, false},
        {Box::ReadOnlyTextEdit, Selection::NoFormats, Qt::MiddleButton, QEvent::MouseButtonRelease, false},
        {Box::LineEdit, Selection::NoFormats, Qt::MiddleButton, QEvent::MouseButtonRelease, false},
        {Box::TextEdit, Selection::NoFormats, Qt::LeftButton, QEvent::MouseButtonRelease, false},
        {Box::TextEdit, Selection::NoFormats, Qt::MiddleButton, QEvent::MouseButtonPress, false},
    };
    for (const Case& c : cases) {
        QWidget* target = nullptr;
        const auto box = makeBox(c.box, &target);
        QMimeData empty, text;
        text.setText(QStringLiteral("pasted"));
        const QMimeData* selection = c.selection == Selection::None        ? nullptr
                                     : c.selection == Selection::NoFormats ? &empty
                                                                           : &text;
        QMouseEvent event(c.type, QPointF(5, 5), QPointF(5, 5), c.button,
                          c.type == QEvent::MouseButtonPress ? c.button : Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(platform::SelectionPasteGuard::Swallows(target, &event, selection), c.swallowed)
            << "box " << int(c.box) << ", selection " << int(c.selection) << ", button " << int(c.button)
            << ", event " << int(c.type);
    }
}
