#pragma once
// The stored design-time properties of a control: named values that a host
// keeps for the control between runs. A value equal to its default is not
// written, so a bag holds only what differs from a fresh control.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class PropertyBag {
public:
    // The stored value, or the default when the name was never written.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Stores the value; one equal to the default removes the name instead.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = QVariant());

    bool contains(const QString& name) const;
    // Names in the order they were first written.
    std::vector<QString> names() const;
    bool isEmpty() const { return values_.empty(); }

private:
    std::vector<std::pair<QString, QVariant>> values_;
};
