/*
 * Lists the installed font families, registers font files for the process and turns the toolkit's
 * StdFont into a QFont. installFonts runs once: it inserts the substitutions, then registers each
 * look-alike not already installed from the first folder holding it, keeping each FontFile in a
 * static vector so its families stay registered. StdFont holds its size as a count of 1/10000
 * points, from which emPixels and toQFont derive pixel sizes.
 */
#include "platform/text/Fonts.h"

#include "platform/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::text {

namespace {

// "Family [Foundry]" -> "Family".
QString withoutFoundry(const QString& family)
{
    const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
    // Requiring open > 0 leaves a name that begins with " [" as it is.
    if (open > 0 && family.endsWith(QLatin1Char(']'))) return family.left(open);
    return family;
}

struct LookAlike {
    const char* file;
    const char* family;
};

constexpr LookAlike kLookAlikes[] = {
    {"webdings.ttf", "Webdings"},
    {"wingding.ttf", "Wingdings"},
    {"symbol.ttf", "Symbol"},
    {"small_fonts.ttf", "Small Fonts"},
    {"ms_sans_serif.ttf", "MS Sans Serif"},
    {"tahoma.ttf", "Tahoma"},
    {"tahomabd.ttf", "Tahoma"},
    {"marlett.ttf", "Marlett"},
};

}

QStringList families()
{
    QStringList out;
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(f)) continue;
        out.append(withoutFoundry(f));
    }
    // Sorting case-insensitively with an exact tie-break puts case variants side by side in a
    // fixed order, so unique below keeps the first of each: "Sans" before "sans".
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              out.end());
    return out;
}

bool hasFamily(const QString& name)
{
    if (name.trimmed().isEmpty()) return false;
    // Builds the whole folded list on each call, so fonts registered for the process count too.
    const QStringList all = families();
    return std::any_of(all.begin(), all.end(), [&](const QString& f) { return f.compare(name, Qt::CaseInsensitive) == 0; });
}

FontFile::FontFile(int id, QString path, QStringList families)
    : m_id(id), m_path(std::move(path)), m_families(std::move(families))
{
}

std::optional<FontFile> FontFile::add(const QString& path)
{
    if (!QFileInfo(path).isFile()) return std::nullopt;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) return std::nullopt;
    QStringList fams = QFontDatabase::applicationFontFamilies(id);
    // A file that loads but names no family is unregistered again, so its id does not stay in the
    // database.
    if (fams.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return std::nullopt;
    }
    return FontFile(id, path, std::move(fams));
}

// Leaves other with id -1 so its destructor does not unregister the font this object now owns.
FontFile::FontFile(FontFile&& other) noexcept
    : m_id(std::exchange(other.m_id, -1)), m_path(std::move(other.m_path)), m_families(std::move(other.m_families))
{
}

FontFile& FontFile::operator=(FontFile&& other) noexcept
{
    if (this != &other) {
        // Unregisters the font held before taking over other's; the self check keeps a self-move
        // from unregistering its own font.
        if (m_id >= 0) QFontDatabase::removeApplicationFont(m_id);
        m_id = std::exchange(other.m_id, -1);
        m_path = std::move(other.m_path);
        m_families = std::move(other.m_families);
    }
    return *this;
}

FontFile::~FontFile()
{
    if (m_id >= 0) QFontDatabase::removeApplicationFont(m_id);
}

const FontSubstitute kFontSubstitutes[4] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},
};

QStringList lookAlikeFontFolders()
{
    return {QStringLiteral("/usr/share/wine/fonts"), QStringLiteral("/usr/local/share/wine/fonts")};
}

QStringList installFonts()
{
    static bool done = false;
    static std::vector<FontFile> registered; // kept for the life of the process
    if (done) return {};
    done = true;

    for (const FontSubstitute& s : kFontSubstitutes)
        QFont::insertSubstitution(QString::fromLatin1(s.face), QString::fromLatin1(s.substitute));

    QStringList added;
    for (const LookAlike& l : kLookAlikes) {
        const QString family = QString::fromLatin1(l.family);
        // A real installed face wins over the look-alike; the bold Tahoma file
        // joins the family its regular file has just brought.
        if (hasFamily(family) && !added.contains(family)) continue;
        // Folders are tried in order, and the first file that registers ends the search.
        for (const QString& folder : lookAlikeFontFolders()) {
            auto file = FontFile::add(QDir(folder).filePath(QString::fromLatin1(l.file)));
            if (!file) continue;
            for (const QString& f : file->families())
                if (!added.contains(f)) added.append(f);
            registered.push_back(std::move(*file));
            break;
        }
    }
    return added;
}

void StdFont::SetSize(double points)
{
    // The fixed-point size holds four decimals; anything it cannot hold is refused.
    if (!std::isfinite(points) || points < 0 || points > 1e9)
        throw RuntimeError(380, QString(), QStringLiteral("Invalid property value"));
    // Stored as points times 10000, rounded by rt::roundHalfEven: 8.25 becomes 82500.
    m_size = std::int64_t(rt::roundHalfEven(points * 10000.0));
}

void StdFont::SetWeight(short weight)
{
    m_weight = std::clamp<short>(weight, 0, 1000);
}

int StdFont::emPixels() const
{
    // size * 96 / 72 = (size in 1/10000 points) * 4 / 30000, halves away from zero.
    const std::int64_t num = m_size * 4, den = 30000;
    // Adding den to 2 * num before dividing by 2 * den rounds halves upward, which is away from
    // zero for the never-negative size: 8.25 points (82500) gives 690000 / 60000 = 11, and 7.875
    // points (78750) rounds 10.5 to 660000 / 60000 = 11.
    return int((2 * num + den) / (2 * den));
}

QFont StdFont::toQFont() const
{
    QFont f(m_name);
    // A size of 0 still draws at 1 pixel.
    f.setPixelSize(std::max(1, emPixels()));
    // Weight 0 means normal (400); other values are held to 1..1000 for QFont.
    const int w = m_weight == 0 ? 400 : std::clamp<int>(m_weight, 1, 1000);
    f.setWeight(QFont::Weight(w));
    f.setItalic(m_italic);
    f.setUnderline(m_underline);
    f.setStrikeOut(m_strikethrough);
    f.setKerning(false);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}
