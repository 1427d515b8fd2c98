#pragma once
// The main window: the drawing canvas with the cool bar of three toolbars
// (file and edit, zoom with the zoom box, arrange) above it, the tool palette
// on its left, the colour strip and the status bar below it, and the menu
// bar. It owns the drawing's identity as the user sees it (file name, title,
// change mark, recent files), the save question, undo and redo, and turns
// menus, toolbar buttons and keys into commands on the canvas.
//
// The work is grouped by subject: MainWindowSetUp.cpp (building the window,
// the one-time set-up, layout, keys, closing), MainDocument.cpp (documents,
// recent files, undo and redo), MainCanvasEvents.cpp (the canvas's events,
// status bar, colour strip, zoom box, enabling), MainMenus.cpp (the menu
// tree and the toolbar buttons).
#include "effects/FilterDialogHooks.h"
#include "model/DocumentHooks.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ColorPalette;
class ColorSwatch;
class DrawControl;
class SymbolsWindow;
class QAction;
class QComboBox;
class QMenu;

namespace panels {
class ImageToolbar;
}
using panels::ImageToolbar;

namespace platform {
class KeyPreview;
class StatusBar;
}

class MainWindow : public QMainWindow, public MainWindowHooks, public FilterDialogHooks {
    Q_OBJECT
public:
    // Builds the window and its controls (the canvas starts its empty drawing).
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's load: the set-up, the drawing named on the command line,
    // showing the window, a second's live wait, then the launch counter.
    void Form_Load(const QString& commandLine);
    // The one-time set-up of the load (settings, zoom list, colours,
    // toolbars, file association, recent files, size, view switches).
    void SetupMainWindow();
    // Counts the starts in "sat.txt" and asks about an update every ninth.
    void LaunchCounter();

    // ---- Controls ------------------------------------------------------------
    DrawControl* TheCanvas = nullptr;
    QWidget* CoolBar = nullptr;
    ImageToolbar* drawToolbar = nullptr;  // tool palette
    ImageToolbar* editToolbar = nullptr; // file and edit
    ImageToolbar* arrangeToolbar = nullptr; // arrange
    ImageToolbar* zoomToolbar = nullptr; // zoom
    QComboBox* ComboZoom = nullptr;
    ColorPalette* ColorStrip = nullptr;
    platform::StatusBar* StatusLine = nullptr;
    ColorSwatch* Swatch = nullptr;

    // The menu item or menu of that name ("mnuFileNew", "mnu_Edges3"), or nullptr.
    QAction* MenuItem(const QString& name) const;

    // The recent files, newest first, at most four.
    QStringList RecentFiles;

    // ---- Public members --------------------------------------------------------

    // Presses the palette's arrow button and selects the canvas's select tool.
    void SelectArrowTool() override;
    // The canvas's tool of that key (12 the Pen window, 13 the Fill window).
    void Open_Form(short index);
    // "(Pix)", "(In)" or "(mm)" for the page units 3, 5 and 6; else "".
    static QString ScalePage(short mode);
    // Opens a drawing file and, when it could be read, makes it the document.
    void OpenDraw(const QString& name, const QString& title);
    // Drops the shape being drawn and returns to the arrow tool.
    void CancelObject();
    // Menus and buttons for the selection, the undo list and the clipboard.
    void TheCanvas_EnableMenusForSelection() override;
    // The change mark without an undo step (a committed shape took its own),
    // and Undo and Redo offered for it.
    void ShowModified() override;

    // ---- Bitmap effects (MainBitmapCommands.cpp) ---------------------------------

    // Runs one effect on the current picture shape's picture and gives the
    // picture back to the canvas (one undo step). Nothing without a current
    // picture shape; a failed effect changes and marks nothing.
    void ApplyBitmapFilter(int id, int parameter);
    // The filter dialog on the current picture shape's picture.
    void ShowFilterDialog();
    // Asks for a colour starting from color: true, with the choice in color,
    // when one was chosen; false, color unchanged, when cancelled.
    bool ShowColor(int& color) override;
    // True while an effect, an export or a print started from the menus
    // runs; the window then takes no other command.
    bool EffectRunning() const { return m_EffectRunning; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Building (MainWindowSetUp.cpp) ----
    void BuildControls();
    void LayOut();
    void Form_KeyUp(short& KeyCode, short Shift);
    void CheckFileAssociation();

    // ---- Documents (MainDocument.cpp) ----
    bool QuerySaveChanges();
    void SetDocumentName(const QString& name, const QString& title);
    void MarkModified();
    void AddRecentFile(const QString& path);
    void ShowRecentFiles();
    void LoadRecentFiles();
    void UndoStep();
    void RedoStep();
    // Undo and Redo, items and toolbar buttons, for the undo list and a
    // change not yet recorded in it.
    void EnableUndoRedo();
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileMRU_Click(int index);
    // Fills the shared file-dialog settings for drawing files.
    void PrepareDrawingDialog();
    // The caption: "Quorvel" and the title in brackets, with "*" when changed.
    void SetCaption(bool changed);

    // ---- Canvas events, status bar, colour strip, zoom box (MainCanvasEvents.cpp) ----
    void ColorStrip_ColorSelected(short& Button, int& cm_Color);
    void ColorStrip_ColorOver(int& cm_Color);
    void ComboZoom_Click(int index);
    void ComboZoom_KeyUp(short KeyCode);
    void TheCanvas_MouseMove(short Button, short Shift, float X, float Y);
    void TheCanvas_SetDirty();
    void TheCanvas_ColorSelected(short tColor, int cColor);
    void TheCanvas_MsgControl(const QString& txt);
    void TheCanvas_EnableMenuText(bool MenuOn);
    void TheCanvas_EnableMenuBitMap(bool MenuOn);
    void TheCanvas_ZoomChange();
    void TheCanvas_SizeCanvas(float Width, float Height);
    void mnuedit_Click();
    // The zoom box and status panel 1 from the zoom factor.
    void ShowZoom();
    // Pixels in the page unit.
    static double ToPageUnit(double pixels);

    // ---- Menus and toolbars (MainMenus.cpp) ----
    void BuildMenus();
    // A click on any toolbar first commits the shape a drawing tool still
    // holds for editing, as the drawing's loss of the focus would.
    void CommitHeldShape(short pressedTool = 0);
    void drawToolbar_ButtonClick(int Index);
    void editToolbar_ButtonClick(int Index);
    void arrangeToolbar_ButtonClick(int Index);
    void zoomToolbar_ButtonClick(int Index);
    void mnuSymbol_Click();
    void mnuabout_Click();
    void SetWireframe(bool on);
    // Selects (or deselects) every shape, then enables the menus and
    // buttons for the new selection.
    void SelectAllShapes(bool select);
    // Runs a canvas command with the hourglass pointer.
    void Busy(const std::function<void()>& command);
    // Enables or disables the menu item of that name.
    void EnableItem(const QString& name, bool on);

    // ---- Bitmap effects; export, import and print (MainBitmapCommands.cpp, MainExportCommands.cpp) ----
    void BuildBitmapCommands();
    void BuildExportCommands();
    // An item of the Bitmap menu's effect submenus, by its object name.
    void BitmapEffect_Click(const QString& item);
    void mnuFileSaveBitmap_Click();
    void mnuImport_Click();
    void mnuprint_Click();
    void mnuprintersetup_Click();
    bool m_EffectRunning = false;

    QHash<QString, QAction*> m_Items;
    QHash<QString, std::function<void()>> m_Commands;
    QHash<QString, QMenu*> m_Menus;
    std::unique_ptr<platform::KeyPreview> m_KeyPreview;
    QPointer<SymbolsWindow> m_Symbols;
    QWidget* m_Central = nullptr;
    bool m_SetUp = false;
};
