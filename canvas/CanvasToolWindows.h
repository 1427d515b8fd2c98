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

    panels::ToolWindow* PenWindow = nullptr; // Pen
    panels::ToolWindow* FillWindow = nullptr; // Fill
    panels::ToolWindow* TransformWindow = nullptr; // Transform
    panels::ToolWindow* PointWindow = nullptr; // Object Point

    // Pen.
    platform::Surface* PicPenColor = nullptr;
    QToolButton* cmdSysColorsPen = nullptr;
    QComboBox* icbDrawWidth = nullptr;
    QComboBox* icbDrawStyle = nullptr;
    QToolButton* ComDropperPen = nullptr;
    QPushButton* CommandPen = nullptr;
    // Fill.
    FillPanel* PanelFill = nullptr;
    QToolButton* ComDropperFill = nullptr;
    // Transform.
    TransformPanel* PanelTransform = nullptr;
    // Object Point.
    QListWidget* PointList = nullptr;
    QLabel* LabelId = nullptr;
    QLineEdit* TextX = nullptr;
    QLineEdit* TextY = nullptr;
    QPushButton* CommandSave = nullptr;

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
