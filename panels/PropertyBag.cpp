/*
 * Stores design-time properties as a vector of name and value pairs, kept in insertion order and
 * searched linearly by name. Writing a value equal to its default removes the entry, so only
 * values that differ from their defaults are kept. Comparison goes through sameValue, so numbers
 * of different widths compare by value.
 */
#include "panels/PropertyBag.h"

#include <algorithm>

namespace {

// Numbers compare by value whatever their width (a short default against an
// int value), texts by content.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two invalid values are equal; an invalid value never equals a valid one.
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    const auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    };
    if (numeric(a) && numeric(b)) return a.toDouble() == b.toDouble();
    // When either side is text, both are compared as text, so the int 5 and the string "5" are
    // equal.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return a.toString() == b.toString();
    return a == b;
}

}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    const auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& p) { return p.first == name; });
    // Returns a copy of the stored value, or defaultValue when the name was never written or was
    // written with its default.
    return it == values_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    const auto it = std::find_if(values_.begin(), values_.end(), [&](const auto& p) { return p.first == name; });
    // An invalid defaultValue means there is no default, so the value is always stored, even an
    // invalid one.
    if (defaultValue.isValid() && sameValue(value, defaultValue)) {
        // Writing the default drops an earlier entry, so contains is then false for the name.
        if (it != values_.end()) values_.erase(it);
        return;
    }
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace_back(name, value);
}

bool PropertyBag::contains(const QString& name) const
{
    return std::any_of(values_.begin(), values_.end(), [&](const auto& p) { return p.first == name; });
}

// Returns the stored names in insertion order; defaulted properties are not among them.
std::vector<QString> PropertyBag::names() const
{
    std::vector<QString> out;
    out.reserve(values_.size());
    for (const auto& p : values_) out.push_back(p.first);
    return out;
}
