/*
 * Round-trips text with CRLF and non-ASCII characters through the clipboard, checks that setting
 * an image replaces that text, and checks that clear() leaves neither text nor image.
 */
#include "platform/sys/Clipboard.h"

#include <QImage>
#include <gtest/gtest.h>

namespace Clipboard = platform::sys::Clipboard;

TEST(Clipboard, TextImageAndClear)
{
    Clipboard::setText("Polygon (X 1 Y 2)\r\nünïcode");
    EXPECT_EQ(Clipboard::text(), "Polygon (X 1 Y 2)\r\nünïcode");
    EXPECT_FALSE(Clipboard::hasImage());

    // A picture replaces the text.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Clipboard::setImage(picture);
    EXPECT_TRUE(Clipboard::hasImage());
    EXPECT_EQ(Clipboard::text(), "");

    Clipboard::clear();
    EXPECT_FALSE(Clipboard::hasImage());
    EXPECT_EQ(Clipboard::text(), "");
}
