// The edit commands: cut, copy and paste through the clipboard's text, the
// insertion of record text from other windows, clearing the clipboard, and
// the picture of the current picture shape.
#include "canvas/DrawControl.h"

#include "model/ShapeGroup.h"
#include "platform/sys/Clipboard.h"

namespace {

// What Cut and Copy put on the clipboard: the records of all the selected
// shapes, in stacking order, so that Paste gives back every shape Cut took
// away, stacked as before; without a selection, the current shape's record.
QString ClipboardRecords(const Document::ShapePtr& current)
{
    QStringList records;
    if (Document::TheScene && !Document::Selection.IsEmpty())
        for (const Document::ShapePtr& s : Document::TheScene->SceneObjects)
            if (Document::Selection.Contains(s)) records << s->Serialization();
    if (records.isEmpty() && current) records << current->Serialization();
    return records.join(QStringLiteral("\r\n"));
}

} // namespace

void DrawControl::CutObject()
{
    const QString records = ClipboardRecords(Obj);
    if (records.isEmpty()) return;
    PutOnClipboard(records);
    DeleteSelection();
}

void DrawControl::CopyObject()
{
    const QString records = ClipboardRecords(Obj);
    if (records.isEmpty()) return;
    PutOnClipboard(records);
    // Copying changes nothing in the drawing; the host only offers Paste now.
    emit EnableMenusForSelection();
}

void DrawControl::PutOnClipboard(const QString& record)
{
    platform::sys::Clipboard::clear();
    platform::sys::Clipboard::setText(record);
    m_OwnClipboardText = record;
}

void DrawControl::PasteObject()
{
    InsertRecordText(platform::sys::Clipboard::text());
}

void DrawControl::InsertRecordText(const QString& recordText)
{
    if (!Document::TheScene || recordText.isEmpty()) return;
    // The text is read on its own and its shapes go on top: the shapes there
    // are stay as they are, and what cannot be read adds nothing.
    ShapeGroup pasted;
    pasted.SetSerialization(recordText);
    if (pasted.SceneObjects.IsEmpty()) return;
    Document::RecordPendingChange();
    for (const Document::ShapePtr& s : pasted.SceneObjects) Document::TheScene->SceneObjects.Add(s);
    Set_Dirty();
    Redraw();
}

void DrawControl::ClearObject()
{
    platform::sys::Clipboard::clear();
    m_OwnClipboardText.clear();
    emit EnableMenusForSelection();
}

platform::gdi::Picture DrawControl::ObjPicture() const
{
    return Obj && Obj->TypeDraw() == 10 ? Obj->Picture() : platform::gdi::Picture();
}

void DrawControl::SetObjPicture(const platform::gdi::Picture& New_ObjPicture)
{
    if (!Obj || Obj->TypeDraw() != 10) return;
    Document::RecordPendingChange();
    Obj->SetPicture(New_ObjPicture);
    Announce(QStringLiteral("ObjPicture"));
    Set_Dirty();
}
