#pragma once
// A popup menu built at run time: items with identifiers, greyed or checked,
// separators, shown at the cursor and answered with the chosen identifier.
// Tests install a chooser that sees the items and picks one in place of the
// user, so that no menu ever blocks a headless run.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

class PopupMenu {
public:
    struct State {
        bool grayed;
        bool checked;
    };
    struct Item {
        int id = 0; // 0 for a separator
        QString text;
        bool separator = false;
        bool grayed = false;
        bool checked = false;
        // The items of a submenu; an item with children is not chosen itself.
        QList<Item> children;
    };
    // Sees the items in order and returns the id the user would choose, or 0
    // for a menu dismissed.
    using Chooser = std::function<int(const QList<Item>& items)>;

    // A tab in the text starts the shortcut column.
    void addItem(int id, const QString& text, State state = State{false, false});
    void addSeparator();
    // A submenu holding the items of `sub`; its ids share one numbering with
    // this menu's.
    void addSubmenu(const QString& text, const PopupMenu& sub, State state = State{false, false});
    const QList<Item>& items() const { return items_; }

    // Shows the menu with its top-left corner at `pos` (screen coordinates,
    // the cursor when omitted), owned by `owner`, and waits for the choice.
    // Returns the chosen item's id; 0 when dismissed. An id that names no
    // item that can be chosen (a separator, a greyed item, an unknown id)
    // counts as dismissed, for a chooser as for a user.
    int exec(QWidget* owner, std::optional<QPoint> pos = {}) const;

    // Installs the chooser every menu asks from now on, in place of showing
    // itself; an empty one shows real menus again. Returns the one it replaced.
    static Chooser installChooser(Chooser chooser);

private:
    bool choosable(int id) const;

    QList<Item> items_;
};

}
