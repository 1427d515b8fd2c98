// Run-time popup menus: the real menu with its items, greyed and checked
// states and the shortcut column, and the chooser that answers for the user.
#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::PopupMenu;

namespace {

// Four entries in order: item 1, item 2 greyed with a tab and shortcut, a separator, and item 4
// checked; the flag pair is greyed then checked, as the expectations show.
PopupMenu sample()
{
    PopupMenu menu;
    menu.addItem(1, QStringLiteral("Add node(s)"));
    menu.addItem(2, QStringLiteral("Delete node(s)\t(Del)"), {true, false});
    menu.addSeparator();
    menu.addItem(4, QStringLiteral("To Line"), {false, true});
    return menu;
}

} // namespace

TEST(PopupMenu, RealMenuAnswersTheItemClicked)
{
    const PopupMenu menu = sample();
    QStringList seen;
    QString shortcut;
    // Runs once exec has the menu up and its event loop turning; records each action's state, then
    // clicks action 3, counting the separator.
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) {
            ADD_FAILURE() << "no menu shown";
            return;
        }
        for (QAction* a : popup->actions()) {
            if (a->isSeparator())
                seen << QStringLiteral("-");
            else
                seen << a->text() + (a->isEnabled() ? "" : " greyed") + (a->isChecked() ? " checked" : "");
        }
        QAction* toLine = popup->actions().at(3);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(toLine).center());
    });
    // Whatever happens above, no menu outlives the test.
    QTimer::singleShot(3000, [] {
        if (QWidget* w = QApplication::activePopupWidget()) w->close();
    });
    EXPECT_EQ(menu.exec(nullptr, QPoint(20, 20)), 4);
    // The tab and shortcut stay in the action text.
    EXPECT_EQ(seen, QStringList({"Add node(s)", "Delete node(s)\t(Del) greyed", "-", "To Line checked"}));
}

TEST(PopupMenu, ChooserSeesTheItemsAndCannotPickAGreyedOne)
{
    const PopupMenu menu = sample();
    QList<PopupMenu::Item> seen;
    int answer = 1;
    // installChooser returns the chooser it replaces, put back at the end for later tests.
    const PopupMenu::Chooser before = PopupMenu::installChooser([&](const QList<PopupMenu::Item>& items) {
        seen = items;
        return answer;
    });
    // Nothing is shown; the chooser gets every entry, the separator included, and its answer
    // becomes exec's result.
    EXPECT_EQ(menu.exec(nullptr), 1);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[1].text, "Delete node(s)\t(Del)");
    EXPECT_TRUE(seen[1].grayed);
    EXPECT_TRUE(seen[2].separator);
    EXPECT_TRUE(seen[3].checked);
    // What a user cannot click counts as dismissing the menu.
    for (int id : {2, 0, 3, -1}) {
        // A greyed id, zero, 3 which no item was added with, and a negative number.
        answer = id;
        EXPECT_EQ(menu.exec(nullptr), 0) << id;
    }
    PopupMenu::installChooser(before);
}

TEST(PopupMenu, SubmenuItemsAreChosenLikeTheOthers)
{
    platform::PopupMenu sub;
    sub.addItem(3, QStringLiteral("Alternate"), {false, true});
    sub.addItem(4, QStringLiteral("Winding"));
    platform::PopupMenu menu;
    menu.addItem(1, QStringLiteral("Clear"));
    // The submenu reaches the chooser as one entry holding its items in children, and a child's id
    // is answered like a top-level one.
    menu.addSubmenu(QStringLiteral("FillMode"), sub);
    QList<platform::PopupMenu::Item> seen;
    const auto previous = platform::PopupMenu::installChooser([&seen](const QList<platform::PopupMenu::Item>& items) {
        seen = items;
        return 4;
    });
    EXPECT_EQ(menu.exec(nullptr), 4);
    ASSERT_EQ(seen.size(), 2);
    ASSERT_EQ(seen[1].children.size(), 2);
    EXPECT_TRUE(seen[1].children[0].checked);

    // A greyed submenu offers none of its items.
    platform::PopupMenu greyed;
    greyed.addSubmenu(QStringLiteral("FillMode"), sub, {true, false});
    // The chooser still answers 4, but nothing in a greyed submenu counts, so exec returns 0.
    EXPECT_EQ(greyed.exec(nullptr), 0);
    platform::PopupMenu::installChooser(previous);
}
