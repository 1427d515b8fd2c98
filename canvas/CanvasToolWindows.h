#pragma once
// The canvas's four floating tool windows and what lies in them: "Pen" (pen
// colour swatch, width and dash lists, dropper, Apply), "Fill" (the fill
// panel and its dropper), "Transform" (the transform panel) and "Object
// Point" (the node list with boxes for one node). The windows are children of
// the canvas; the canvas answers their controls (DrawControlToolWindows.cpp).
#include <QObject>

class FillPanel;
class TransformPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QWidget;

namespace panels {
class ToolWindow;
}
namespace platform {
class Surface;
}

namespace canvas {

class CanvasToolWindows {
public:
    // Builds the windows, hidden, inside `canvas`.
    explicit CanvasToolWindows(QWidget* canvas);

    panels::ToolWindow* MeForm1 = nullptr; // Pen
    panels::ToolWindow* MeForm2 = nullptr; // Fill
    panels::ToolWindow* MeForm3 = nullptr; // Transform
    panels::ToolWindow* MeForm4 = nullptr; // Object Point

    // Pen.
    platform::Surface* PicPenColor = nullptr;
    QToolButton* cmdSysColorsPen = nullptr;
    QComboBox* icbDrawWidth = nullptr;
    QComboBox* icbDrawStyle = nullptr;
    QToolButton* ComDropperPen = nullptr;
    QPushButton* CommandPen = nullptr;
    // Fill.
    FillPanel* CtlFill1 = nullptr;
    QToolButton* ComDropperFill = nullptr;
    // Transform.
    TransformPanel* CtrTranform1 = nullptr;
    // Object Point.
    QListWidget* List1 = nullptr;
    QLabel* LabelId = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;

    // Fills the width and dash lists: "Solid" ... "Transparent" and
    // " 1 point" ... " 10 point", each with its sample picture.
    void FillPenLists();
    // Selects item `position` (1-based) of a list and makes its key the
    // list's tool tip; a position the list does not hold changes nothing.
    static void SelectListItem(QComboBox* list, int position);

private:
    void BuildPenWindow();
    void BuildObjectPointWindow();
};

}
