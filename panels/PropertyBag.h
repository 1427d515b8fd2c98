#pragma once
// The stored design-time properties of a control: a small ordered bag of
// named values that a host keeps between runs. A value equal to its default
// is not written, so a reader gets the default back for it.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class PropertyBag {
public:
    // The stored value, or the default when the name was not written.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Stores the value under the name (replacing an older one in place), or
    // drops the name when the value equals the default.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant());

    bool contains(const QString& name) const;
    // The stored names in the order they were first written.
    QStringList names() const;
    void clear() { items_.clear(); }

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QVariant>> items_;
};
