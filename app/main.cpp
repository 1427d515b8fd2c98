#include <QApplication>
#include <QMainWindow>

#include "platform/text/Fonts.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::text::installFonts();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
