#pragma once
// The system clipboard, as the program uses it: text in and out, and pictures out.
#include <QImage>
#include <QString>

namespace platform::sys::Clipboard {

// The clipboard's text; "" when it holds none.
QString text();
void setText(const QString& text);
// Empties the clipboard, whatever it holds.
void clear();
void setImage(const QImage& image);
// True when the clipboard holds a picture.
bool hasImage();

}
