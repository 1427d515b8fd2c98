#pragma once
// Stored design-time properties of the controls: what a host keeps of each
// control between sessions. A control reads its values with defaults when the
// host loads it and writes them when the host saves; a value equal to its
// default is not written, so a bag holds only what differs.
//
// Keys are matched without regard to case. The bag keeps one value per key,
// in the order the keys were first written; writing a key again replaces its
// value in place.
#include "platform/gdi/Picture.h"
#include "platform/text/Fonts.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(platform::text::StdFont)
Q_DECLARE_METATYPE(platform::gdi::Picture)

namespace platform {

class PropertyBag {
public:
    // The stored value, or def when the key is absent. A stored value of a
    // type that does not convert to def's type also gives def, so a damaged
    // bag never hands a control a value of the wrong kind.
    QVariant ReadProperty(const QString& name, const QVariant& def = QVariant()) const;
    // Stores value unless it equals def. An invalid def means there is no
    // default: the value is always stored (an invalid value never is).
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& def = QVariant());

    // The stored value as T, or def when the key is absent or holds another
    // type. T is always named (ReadProperty<int>(...)); a plain call reads a QVariant.
    template <class T>
    T ReadProperty(const QString& name, const std::type_identity_t<T>& def) const
    {
        const QVariant v = ReadProperty(name);
        return v.isValid() && v.canConvert<T>() ? v.value<T>() : def;
    }
    // Values of the program's own types (fonts, pictures).
    template <class T>
        requires(!std::is_convertible_v<const T&, QVariant>)
    void WriteProperty(const QString& name, const T& value)
    {
        WriteProperty(name, QVariant::fromValue(value));
    }

    // Typed reads for the common kinds.
    int readInt(const QString& name, int def) const;
    bool readBool(const QString& name, bool def) const;
    QString readString(const QString& name, const QString& def) const;
    platform::text::StdFont readFont(const QString& name, const platform::text::StdFont& def) const;
    platform::gdi::Picture readPicture(const QString& name) const;

    bool contains(const QString& name) const;
    void remove(const QString& name);
    // Keys in the order they were first written.
    QStringList keys() const;
    bool isEmpty() const { return entries_.empty(); }
    int count() const { return int(entries_.size()); }
    void clear() { entries_.clear(); }

private:
    int indexOf(const QString& name) const;
    std::vector<std::pair<QString, QVariant>> entries_;
};

// What a control learns from its host: the host's font and whether the host
// runs the program (user mode) or is being designed.
struct AmbientProperties {
    platform::text::StdFont Font;
    bool UserMode = true;
};

}
