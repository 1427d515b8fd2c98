#pragma once
// Puts the document state back to a fresh drawing around each test, since it
// lives in module variables shared by every test of the executable.
#include "model/CncExport.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"

#include <gtest/gtest.h>

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        using namespace Document;
        SetCanvasHooks(nullptr);
        SetMainWindowHooks(nullptr);
        SetColorDialogHooks(nullptr);
        TheScene = std::make_shared<ShapeGroup>();
        ToolObject = nullptr;
        Selection = ShapeCollection();
        UndoList = nullptr;
        UndoIndex = 0;
        ChangedSinceSnapshot = false;
        ZoomFactor = 1;
        ViewXmin = ViewYmin = 0;
        ViewXmax = 794;
        ViewYmax = 1123;
        UnitScaleMode = 3;
        IsDirty = false;
        Wireframe = false;
        ShapeGroup::SetShapeFactory(nullptr);
        CncExport::SetExportMode(false);
    }
};
