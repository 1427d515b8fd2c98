#pragma once
// Font services: the installed families, font files registered for this
// process, the substitutes for the classic Windows faces, and the font object
// of the forms toolkit (StdFont).
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace platform::text {

// Every family the program can draw with, sorted, one entry per family
// (foundry variants folded), fonts registered for the process included.
QStringList families();

// Whether a family of exactly this name (case ignored) is installed; a family
// that would only be drawn through a substitute does not count.
bool hasFamily(const QString& name);

// A font file registered for this process while the object lives.
class FontFile {
public:
    // Registers the file; nothing when it is missing or holds no usable font.
    static std::optional<FontFile> add(const QString& path);

    FontFile(FontFile&& other) noexcept;
    FontFile& operator=(FontFile&& other) noexcept;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile();

    // The families the file brings.
    const QStringList& families() const { return m_families; }
    const QString& path() const { return m_path; }

private:
    FontFile(int id, QString path, QStringList families);
    int m_id = -1;
    QString m_path;
    QStringList m_families;
};

// Classic face -> free face with the same metrics, as installed at start.
struct FontSubstitute {
    const char* face;
    const char* substitute;
};
extern const FontSubstitute kFontSubstitutes[4];

// Folders searched for the free look-alikes of Webdings, Wingdings, Symbol,
// Small Fonts, MS Sans Serif, Tahoma and Marlett.
QStringList lookAlikeFontFolders();

// Installs the substitutes and registers the look-alike font files for the
// process. Called once at start; later calls do nothing. Returns the families
// registered by this call.
QStringList installFonts();

// The toolkit's font object: a name, a size in points held to four decimals,
// styles, weight and character set. Bold and weight follow each other.
class StdFont {
public:
    StdFont() = default;

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // Points, four decimals (the value is held as a fixed-point number).
    double Size() const { return double(m_size) / 10000.0; }
    void SetSize(double points);
    bool Bold() const { return m_weight >= 600; }
    void SetBold(bool bold) { m_weight = bold ? 700 : 400; }
    bool Italic() const { return m_italic; }
    void SetItalic(bool v) { m_italic = v; }
    bool Underline() const { return m_underline; }
    void SetUnderline(bool v) { m_underline = v; }
    bool Strikethrough() const { return m_strikethrough; }
    void SetStrikethrough(bool v) { m_strikethrough = v; }
    short Weight() const { return m_weight; }
    void SetWeight(short weight);
    short Charset() const { return m_charset; }
    void SetCharset(short charset) { m_charset = charset; }

    // Em height in pixels at 96 per inch: size * 96 / 72, halves away from zero.
    int emPixels() const;
    // The Qt font drawn for it: pixel sized, no antialiasing, no hinting.
    QFont toQFont() const;

    bool operator==(const StdFont&) const = default;

private:
    QString m_name = QStringLiteral("MS Sans Serif");
    std::int64_t m_size = 82500; // 8.25 points
    short m_weight = 400;
    short m_charset = 0;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikethrough = false;
};

}
