#pragma once
// Qt's multi-line text boxes paste the X11 primary selection at a middle-button
// release, and crash when nobody owns the selection (the clipboard then hands
// them mime data without any format). The guard, installed on the application
// once, swallows just that release: there is nothing to paste anyway.
#include <QObject>

class QEvent;
class QMimeData;

namespace platform {

class SelectionPasteGuard : public QObject {
    Q_OBJECT
public:
    // Installs one guard on the running application; later calls do nothing.
    static void Install();

    // Whether the event is a middle-button release over an editable text box
    // that would paste the given selection, and the selection holds nothing.
    static bool Swallows(QObject* watched, QEvent* event, const QMimeData* selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}
