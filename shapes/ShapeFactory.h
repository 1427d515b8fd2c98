#pragma once
// The shape classes by record name, for the group reader: every drawing,
// paste, undo and redo creates its shapes here. Names are compared exactly,
// letter case included, after the reader has trimmed them.
#include "model/ShapeGroup.h"

#include <QStringView>

namespace ShapeFactory {

// A new, empty shape for a record name, or nullptr for a name whose records
// are skipped (unknown names, the empty name, "TextPath", "FreePolyline", and
// for now "Text" and "TextFrame"). "Scene" records are groups, which the group
// reader makes itself.
ShapeGroup::ShapePtr CreateShape(QStringView name);

// Registers CreateShape with the group reader; the program calls it once at
// start, before any drawing is read.
void Install();

}
