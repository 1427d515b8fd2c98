#pragma once
// The stored design-time properties of a control: what its host saves and
// hands back when the control is created again. Keys keep the order they were
// first written in; a property written with a default equal to its value is
// not stored, and reading a missing one gives the default.
#include "platform/gdi/Picture.h"
#include "platform/text/Fonts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <type_traits>

Q_DECLARE_METATYPE(platform::text::StdFont)
Q_DECLARE_METATYPE(platform::gdi::Picture)

namespace platform {

class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const
    {
        const int i = indexOf(name);
        return i < 0 ? defaultValue : m_items[i].second;
    }

    // The stored value as T, or def when the key is missing or holds another
    // type. T is always named (ReadProperty<int>(...)); a plain call reads a QVariant.
    template <class T>
    T ReadProperty(const QString& name, const std::type_identity_t<T>& def) const
    {
        const int i = indexOf(name);
        if (i < 0) return def;
        const QVariant& v = m_items[i].second;
        return v.canConvert<T>() ? v.value<T>() : def;
    }

    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant())
    {
        const int i = indexOf(name);
        if (defaultValue.isValid() && sameValue(value, defaultValue)) {
            if (i >= 0) m_items.removeAt(i);
        } else if (i >= 0) {
            m_items[i].second = value;
        } else {
            m_items.append({name, value});
        }
    }

    template <class T>
    void WriteProperty(const QString& name, const T& value)
    {
        WriteProperty(name, QVariant::fromValue(value));
    }

    bool Contains(const QString& name) const { return indexOf(name) >= 0; }
    int Count() const { return int(m_items.size()); }
    QStringList Keys() const
    {
        QStringList keys;
        for (const auto& item : m_items) keys << item.first;
        return keys;
    }

private:
    // Names are matched without regard to case, as hosts store them.
    int indexOf(const QString& name) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // Numbers of different widths compare by value: a short 0 is the same as an int 0 default.
    static bool sameValue(const QVariant& a, const QVariant& b)
    {
        const auto numeric = [](const QVariant& v) {
            switch (v.typeId()) {
            case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
            case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Bool:
            case QMetaType::Float: case QMetaType::Double:
                return true;
            default:
                return false;
            }
        };
        if (numeric(a) && numeric(b)) return a.toDouble() == b.toDouble();
        return a == b;
    }

    QList<QPair<QString, QVariant>> m_items;
};

}
