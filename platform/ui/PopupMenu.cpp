/*
 * Builds a menu as a tree of plain Item records. Exec either turns that tree into a QMenu and runs
 * it, or hands it to the installed chooser. Either answer passes through choosable, which turns
 * any id that is not an enabled, non-separator leaf into 0.
 */
#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace platform {

namespace {

PopupMenu::Chooser& chooser()
{
    // One chooser for the whole program, shared by every menu; it starts empty, so real menus
    // show.
    static PopupMenu::Chooser c;
    return c;
}

} // namespace

void PopupMenu::addItem(int id, const QString& text, State state)
{
    items_.append(Item{id, text, false, state.grayed, state.checked, {}});
}

void PopupMenu::addSeparator()
{
    items_.append(Item{0, QString(), true, false, false, {}});
}

void PopupMenu::addSubmenu(const QString& text, const PopupMenu& sub, State state)
{
    Item item{0, text, false, state.grayed, state.checked, {}};
    item.children = sub.items_;
    items_.append(item);
}

namespace {

// A greyed submenu hides all its children; an item with children is searched but never matched
// itself.
bool choosableIn(const QList<PopupMenu::Item>& items, int id)
{
    for (const PopupMenu::Item& item : items) {
        if (item.separator || item.grayed) continue;
        if (!item.children.isEmpty()) {
            if (choosableIn(item.children, id)) return true;
        } else if (item.id == id) {
            return true;
        }
    }
    return false;
}

void fill(QMenu& menu, const QList<PopupMenu::Item>& items)
{
    for (const PopupMenu::Item& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        if (!item.children.isEmpty()) {
            QMenu* sub = menu.addMenu(item.text);
            sub->setEnabled(!item.grayed);
            fill(*sub, item.children);
            continue;
        }
        // QMenu shows the text after a tab in the shortcut column.
        QAction* a = menu.addAction(item.text);
        a->setData(item.id);
        a->setEnabled(!item.grayed);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

} // namespace

bool PopupMenu::choosable(int id) const
{
    return id != 0 && choosableIn(items_, id);
}

int PopupMenu::exec(QWidget* owner, std::optional<QPoint> pos) const
{
    if (const Chooser& c = chooser()) {
        const int id = c(items_);
        return choosable(id) ? id : 0;
    }
    QMenu menu(owner);
    fill(menu, items_);
    QAction* chosen = menu.exec(pos ? *pos : QCursor::pos());
    const int id = chosen ? chosen->data().toInt() : 0;
    return choosable(id) ? id : 0;
}

PopupMenu::Chooser PopupMenu::installChooser(Chooser c)
{
    // The old chooser is moved out before the new one moves in, so the caller gets it back to
    // restore later.
    Chooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

}
