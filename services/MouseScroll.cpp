#include "services/MouseScroll.h"

#include "platform/ui/WheelHook.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace MouseScroll {

namespace {

struct Entry {
    // A destroyed window's entry matches nothing, so a new window at the same
    // address starts afresh.
    QPointer<QWidget> window;
    std::unique_ptr<platform::WheelHook> hook;
    short direction = 0;
};

std::vector<Entry>& table()
{
    static std::vector<Entry> entries;
    return entries;
}

Entry* entryOf(QWidget* hWnd)
{
    const int n = FindWheelWindow(hWnd);
    return n == 0 ? nullptr : &table()[size_t(n - 1)];
}

} // namespace

int FindWheelWindow(QWidget* hWnd)
{
    if (!hWnd) return 0;
    const auto& entries = table();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].window == hWnd) return int(i + 1);
    return 0;
}

int WheelCount()
{
    return int(table().size());
}

void HookWheel(QWidget* hWnd)
{
    if (!hWnd) return;
    // Entries stay, but the hooks of windows that are gone can go.
    for (Entry& e : table())
        if (!e.window) e.hook.reset();
    table().push_back(Entry{hWnd, nullptr, 0});
    Entry* first = entryOf(hWnd);
    if (first->hook) return;
    QPointer<QWidget> window = hWnd;
    first->hook = std::make_unique<platform::WheelHook>(hWnd, [window](short direction) {
        // The table may have grown since the hook was made; look the entry up now.
        if (Entry* e = entryOf(window)) e->direction = direction;
    });
}

void UnhookWheel(QWidget* hWnd)
{
    if (Entry* e = entryOf(hWnd)) e->hook.reset();
}

short ReadWheel(QWidget* hWnd)
{
    Entry* e = entryOf(hWnd);
    if (!e) return 0;
    const short direction = e->direction;
    e->direction = 0;
    return direction;
}

}
