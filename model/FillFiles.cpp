#include "model/FillFiles.h"

#include "model/DrawUtil.h"
#include "platform/Runtime.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/Fs.h"
#include "services/Helpers.h"
#include "services/PictureLoader.h"

#include <QHash>

namespace FillFiles {

namespace {

namespace fs = platform::sys::fs;

struct Entry {
    QString path;
    fs::FileIdentity identity;
    platform::gdi::Bitmap pattern;
    platform::gdi::Picture picture;
    quint64 checked = 0; // the round in which the file was last looked at
};

// Only the drawing thread draws shapes.
struct Store {
    quint64 round = 1;
    QHash<QString, Entry> patterns; // by name; the entry keeps the full path
    QHash<QString, Entry> pictures; // by full path
    // The Pattern folder as of this round.
    QString patternFolder;
    quint64 patternFolderRound = 0;
};

Store& store()
{
    static Store s;
    return s;
}

// A pattern name is a bare file name inside the "Pattern" folder; anything
// that could reach outside it counts as missing.
bool isBarePatternName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QLatin1StringView(".."));
}

// The entry for `key` when it is still good in this round: looked at in it,
// or the file unchanged since it was read.
Entry* current(QHash<QString, Entry>& entries, const QString& key, const QString& path)
{
    Store& s = store();
    const auto it = entries.find(key);
    if (it == entries.end()) return nullptr;
    if (it->checked == s.round && it->path == path) return &*it;
    if (it->path == path && fs::identity(path) == it->identity) {
        it->checked = s.round;
        return &*it;
    }
    entries.erase(it);
    return nullptr;
}

} // namespace

platform::gdi::Bitmap Pattern(const QString& name)
{
    if (!isBarePatternName(name)) return {};
    Store& s = store();
    if (s.patternFolderRound != s.round) {
        s.patternFolder = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(), QStringLiteral("Pattern"));
        s.patternFolderRound = s.round;
    }
    const QString path = platform::sys::AppPaths::path(s.patternFolder, name);
    if (const Entry* e = current(s.patterns, name, path)) return e->pattern;
    // The identity is taken before the file is read: a change while it is
    // read shows as a change the next time.
    Entry e;
    e.path = path;
    e.identity = fs::identity(path);
    e.pattern = RecordTokens::LoadBitmapFile(path, 8, 8);
    e.checked = s.round;
    if (e.pattern.isNull()) return {};
    return s.patterns.insert(name, e)->pattern;
}

std::optional<platform::gdi::Picture> FillPicture(const QString& path)
{
    Store& s = store();
    if (const Entry* e = current(s.pictures, path, path)) return e->picture;
    if (!Helpers::FileExists(path)) return std::nullopt;
    Entry e;
    e.path = path;
    e.identity = fs::identity(path);
    int w = -1, h = -1;
    try {
        e.picture = PictureLoader::LoadImageAsPicture(path, w, h, 0xFFFFFF, false);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
    if (e.picture.isNull()) return e.picture;
    e.checked = s.round;
    return s.pictures.insert(path, e)->picture;
}

quint64 Round()
{
    return store().round;
}

void Recheck()
{
    Store& s = store();
    // Files no shape asked for in the round that ends are let go.
    for (QHash<QString, Entry>* entries : {&s.patterns, &s.pictures}) {
        for (auto it = entries->begin(); it != entries->end();)
            it = it->checked == s.round ? std::next(it) : entries->erase(it);
    }
    ++s.round;
}

void Clear()
{
    Store& s = store();
    s.patterns.clear();
    s.pictures.clear();
    ++s.round;
}

}
