/*
 * Stores settings in one INI file through a QSettings object opened afresh on each call, using the
 * key path "section/key". Writes are synced at once, so a later call or run sees them. get and
 * save ignore an empty section or key.
 */
#include "platform/sys/Settings.h"

#include <QDir>
#include <QSettings>

namespace platform::sys::Settings {

namespace {

// Section and key names become INI groups and keys; a separator in them
// would reach into other sections, so it is written as a plain character.
QString safeName(QString name)
{
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name;
}

QString keyPath(const QString& section, const QString& key)
{
    return safeName(section) + u'/' + safeName(key);
}

} // namespace

QString filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is not used, so the file's place never depends on the current
    // folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quorvel/Quorvel.ini");
}

QString get(const QString& section, const QString& key, const QString& defaultValue)
{
    if (section.isEmpty() || key.isEmpty()) return defaultValue;
    QSettings s(filePath(), QSettings::IniFormat);
    const QVariant v = s.value(keyPath(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void save(const QString& section, const QString& key, const QString& value)
{
    if (section.isEmpty() || key.isEmpty()) return;
    QSettings s(filePath(), QSettings::IniFormat);
    s.setValue(keyPath(section, key), value);
    s.sync();
}

void remove(const QString& section, const QString& key)
{
    if (section.isEmpty()) return;
    QSettings s(filePath(), QSettings::IniFormat);
    // With no key, the section's name alone removes its whole group.
    s.remove(key.isEmpty() ? safeName(section) : keyPath(section, key));
    s.sync();
}

}
