// The user's settings file: texts in, the same texts out, in the user's
// configuration folder.
#include "platform/sys/Settings.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace Settings = platform::sys::Settings;

// The keys are "1" to "11" through the pre-increment. The default "default" matches none of the
// texts, so reading back "" shows a stored empty text rather than the fallback.
TEST(Settings, TextsRoundTrip)
{
    const QString texts[] = {
        "True", "-1", "0.5", "", "  blanks around  ", "a=b;c, d", "quote \" and back\\slash",
        "C:\\Program Files\\Quorvel\\a.qrvl", "/home/user/Drawings/ü ß €.qrvl", "two\nlines", "#not a comment",
    };
    int i = 0;
    for (const QString& t : texts) Settings::save("RoundTrip", QString::number(++i), t);
    i = 0;
    for (const QString& t : texts) EXPECT_EQ(Settings::get("RoundTrip", QString::number(++i), "default"), t) << i;

    // After the saves the file exists and lies under the directory named by XDG_CONFIG_HOME.
    EXPECT_TRUE(QFileInfo(Settings::filePath()).isFile());
    EXPECT_TRUE(Settings::filePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST(Settings, DefaultsAndRemoval)
{
    EXPECT_EQ(Settings::get("Nowhere", "Nothing", "fallback"), "fallback");
    // Without a default, a missing key reads as an empty string.
    EXPECT_EQ(Settings::get("Nowhere", "Nothing"), "");

    Settings::save("MRU", "1", "/a.qrvl");
    Settings::save("MRU", "2", "/b.qrvl");
    Settings::save("Main", "ScaleMode", "3");
    Settings::remove("MRU", "1");
    EXPECT_EQ(Settings::get("MRU", "1", "gone"), "gone");
    EXPECT_EQ(Settings::get("MRU", "2"), "/b.qrvl");
    Settings::remove("MRU");
    EXPECT_EQ(Settings::get("MRU", "2", "gone"), "gone");
    EXPECT_EQ(Settings::get("Main", "ScaleMode"), "3");

    // A separator in a name stays within its own section.
    Settings::save("A/B", "C", "x");
    // Section "A/B" with key "C" must not be readable as section "A" with key "B/C".
    EXPECT_EQ(Settings::get("A", "B/C", "none"), "none");
    EXPECT_EQ(Settings::get("A/B", "C"), "x");
}
