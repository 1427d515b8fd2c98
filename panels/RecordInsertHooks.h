#pragma once
// How a panel adds record text to the drawing: the canvas inserts it the way
// Paste inserts the clipboard's text (a new shape on top, the drawing marked
// modified and redrawn), without going through the clipboard. The canvas
// registers itself at start; until it does, insertions do nothing.
#include <QString>

struct RecordInsertHooks {
    virtual ~RecordInsertHooks() = default;
    virtual void InsertRecordText(const QString& recordText) = 0;
};

namespace RecordInsert {

void SetHooks(RecordInsertHooks* hooks);
RecordInsertHooks* Hooks();

}
