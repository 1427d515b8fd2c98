#pragma once
// The user's own settings, kept between runs as texts under a section and a
// key in one INI file of the user's configuration folder ("Quorvel").
#include <QString>

namespace platform::sys::Settings {

// The stored text, or `defaultValue` when there is none.
QString get(const QString& section, const QString& key, const QString& defaultValue = QString());
// Stores the text at once.
void save(const QString& section, const QString& key, const QString& value);
// Forgets one key, or with an empty key the whole section.
void remove(const QString& section, const QString& key = QString());

// The INI file in use: "Quorvel/Quorvel.ini" under XDG_CONFIG_HOME (or ~/.config).
QString filePath();

}
