// The edit commands: cut, copy and paste through the clipboard's text, the
// insertion of record text from other windows, clearing the clipboard, and
// the picture of the current picture shape.
#include "canvas/DrawControl.h"

#include "model/zrvScene.h"
#include "platform/sys/Clipboard.h"

void DrawControl::CutObject()
{
    if (!Obj) return;
    PutOnClipboard(Obj->Serialization());
    DeleteSelection();
}

void DrawControl::CopyObject()
{
    if (!Obj) return;
    PutOnClipboard(Obj->Serialization());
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
    if (!ModZorvan::TheScene || recordText.isEmpty()) return;
    // The text is read on its own and its shapes go on top: the shapes there
    // are stay as they are, and what cannot be read adds nothing.
    zrvScene pasted;
    pasted.SetSerialization(recordText);
    if (pasted.SceneObjects.IsEmpty()) return;
    for (const ModZorvan::ShapePtr& s : pasted.SceneObjects) ModZorvan::TheScene->SceneObjects.Add(s);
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
    Obj->SetPicture(New_ObjPicture);
    Announce(QStringLiteral("ObjPicture"));
    Set_Dirty();
}
