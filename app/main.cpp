#include <QApplication>
#include <QMainWindow>

#include "platform/text/Fonts.h"
#include "model/CommonDialogColorHooks.h"
#include "model/ModZorvan.h"
#include "shapes/ShapeFactory.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::text::installFonts();
    // Drawings, pastes and undo steps read their shapes through the factory.
    ShapeFactory::Install();
    static CommonDialog::ColorDialogAdapter colourDialog;
    ModZorvan::SetColorDialogHooks(&colourDialog);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
