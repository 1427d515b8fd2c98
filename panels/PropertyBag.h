#pragma once
// The stored design-time properties of a control: what its host saves and
// hands back when the control is created again. A property equal to its
// default is not written, and reading a missing one gives the default.
#include "platform/text/Fonts.h"

#include <QMap>
#include <QString>
#include <QVariant>

Q_DECLARE_METATYPE(platform::text::StdFont)

class PropertyBag {
public:
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const
    {
        return m_values.value(name, defaultValue);
    }
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant())
    {
        if (defaultValue.isValid() && value == defaultValue)
            m_values.remove(name);
        else
            m_values.insert(name, value);
    }
    bool Contains(const QString& name) const { return m_values.contains(name); }
    int Count() const { return int(m_values.size()); }

private:
    QMap<QString, QVariant> m_values;
};
