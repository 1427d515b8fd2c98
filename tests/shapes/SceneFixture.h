#pragma once
// A drawing of the program's own shape classes and nothing else of the
// document: a new scene, no selection, no history; all of it, and the shape
// factory, put back afterwards.
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "shapes/ShapeFactory.h"

#include <gtest/gtest.h>
#include <memory>

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShapeFactory::Install();
        Document::TheScene = std::make_shared<ShapeGroup>();
        Document::Selection = Document::ShapeCollection();
        Document::UndoList = nullptr;
        Document::UndoIndex = 0;
    }
    void TearDown() override
    {
        Document::TheScene = std::make_shared<ShapeGroup>();
        Document::UndoList = nullptr;
        Document::UndoIndex = 0;
        ShapeGroup::SetShapeFactory(nullptr);
    }
    static Shape& child(int i) { return *Document::TheScene->SceneObjects.Item(i); }
};
