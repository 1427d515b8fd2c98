#pragma once
// Leaves the shared document state as a fresh start finds it, so that one
// test's drawing, selection and undo list never reach the next.
#include "model/ModZorvan.h"

namespace modeltest {

inline void clearDocumentState()
{
    ModZorvan::ToolObject = nullptr;
    ModZorvan::Selection = ModZorvan::ShapeCollection();
    ModZorvan::TheScene = nullptr;
    ModZorvan::UndoList = nullptr;
    ModZorvan::UndoIndex = 0;
    ModZorvan::ChangedSinceSnapshot = false;
    ModZorvan::IsDirty = false;
}

}
