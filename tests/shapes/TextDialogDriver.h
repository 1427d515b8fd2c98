#pragma once
// Works the modal "Edit Text" dialog from inside its own event loop, through
// its real widgets, the way a user would.
#include "shapes/EditTextDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace texttest {

struct DialogControls {
    EditTextDialog* form;
    QComboBox* name;
    QComboBox* size;
    QTextEdit* text;
    QPushButton* ok;
    QPushButton* cancel;
    QToolButton* button(const char* key) const { return form->findChild<QToolButton*>(QString::fromLatin1(key)); }
};

inline EditTextDialog* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<EditTextDialog*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// Arranges for `drive` to run on the dialog that the next call opens; `drive`
// ends by pressing OK or Cancel. The returned flag tells whether it ran.
inline std::shared_ptr<bool> driveNextDialog(std::function<void(DialogControls&)> drive)
{
    auto driven = std::make_shared<bool>(false);
    QTimer::singleShot(0, [driven, drive = std::move(drive)] {
        EditTextDialog* f = shownDialog();
        if (!f) {
            ADD_FAILURE() << "the dialog is not shown";
            return;
        }
        DialogControls c{f,
                         f->findChild<QComboBox*>(QStringLiteral("CboFontName")),
                         f->findChild<QComboBox*>(QStringLiteral("CboFontSize")),
                         f->findChild<QTextEdit*>(QStringLiteral("TextBox")),
                         f->findChild<QPushButton*>(QStringLiteral("cmdOk")),
                         f->findChild<QPushButton*>(QStringLiteral("cmdCancel"))};
        *driven = true;
        if (!c.name || !c.size || !c.text || !c.ok || !c.cancel) {
            ADD_FAILURE() << "a control is missing";
            f->reject();
            return;
        }
        drive(c);
        if (f->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            f->reject();
        }
    });
    return driven;
}

// Types into an editable combo box over what it holds.
inline void typeInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(box->lineEdit(), text);
}

}
