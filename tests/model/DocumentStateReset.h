#pragma once
// Leaves the shared document state as a fresh start finds it, so that one
// test's drawing, selection and undo list never reach the next.
#include "model/Document.h"

namespace modeltest {

inline void clearDocumentState()
{
    Document::ToolObject = nullptr;
    Document::Selection = Document::ShapeCollection();
    Document::TheScene = nullptr;
    Document::UndoList = nullptr;
    Document::UndoIndex = 0;
    Document::ChangedSinceSnapshot = false;
    Document::IsDirty = false;
}

}
