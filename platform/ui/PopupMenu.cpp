#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace platform {

namespace {

PopupMenu::Chooser& chooser()
{
    static PopupMenu::Chooser c;
    return c;
}

} // namespace

void PopupMenu::addItem(int id, const QString& text, State state)
{
    items_.append(Item{id, text, false, state.grayed, state.checked});
}

void PopupMenu::addSeparator()
{
    items_.append(Item{0, QString(), true, false, false});
}

bool PopupMenu::choosable(int id) const
{
    if (id == 0) return false;
    for (const Item& item : items_)
        if (!item.separator && !item.grayed && item.id == id) return true;
    return false;
}

int PopupMenu::exec(QWidget* owner, std::optional<QPoint> pos) const
{
    if (const Chooser& c = chooser()) {
        const int id = c(items_);
        return choosable(id) ? id : 0;
    }
    QMenu menu(owner);
    for (const Item& item : items_) {
        if (item.separator) {
            menu.addSeparator();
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
    QAction* chosen = menu.exec(pos ? *pos : QCursor::pos());
    const int id = chosen ? chosen->data().toInt() : 0;
    return choosable(id) ? id : 0;
}

PopupMenu::Chooser PopupMenu::installChooser(Chooser c)
{
    Chooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

}
