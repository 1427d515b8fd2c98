#pragma once
// Qt's multi-line text boxes crash when they paste mime data without any
// format, which is what the clipboard hands out while no program owns it: the
// paste key (Ctrl+V, Shift+Insert) with an empty clipboard, or a middle click
// with an empty X11 selection. The guard, installed on the application once,
// keeps just those events from the boxes: there is nothing to paste anyway.
#include <QClipboard>
#include <QObject>
#include <optional>

class QEvent;
class QMimeData;

namespace platform {

class SelectionPasteGuard : public QObject {
    Q_OBJECT
public:
    // Installs one guard on the running application; later calls do nothing.
    static void Install();

    // What the event would make an editable multi-line text box paste from:
    // the clipboard for the paste key, the selection for a middle-button
    // release over the box's viewport; nothing for any other event.
    static std::optional<QClipboard::Mode> PasteFrom(QObject* watched, QEvent* event);
    static bool HoldsNothing(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}
