/*
 * Keeps a control's stored properties as an ordered list of name/value pairs, searched by name
 * without regard to case. Writes drop a value equal to its default. Reads fall back to the default
 * and convert the stored value to the default's type; the typed readers build on ReadProperty.
 */
#include "platform/ui/PropertyBag.h"

namespace platform {

namespace {

// Numbers of different widths compare by value: a short 0 is the same as an int 0 default.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Bool counts as a number here, so a stored false equals a default of 0.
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

}

// A linear search, so "Caption" and "caption" find the same entry.
int PropertyBag::indexOf(const QString& name) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& def) const
{
    const int i = indexOf(name);
    if (i < 0) return def;
    const QVariant& v = entries_[std::size_t(i)].second;
    // With no default, or a value of the default's own type, the value comes back as stored.
    // Otherwise it is converted: a stored text "12" read with an int default gives 12, while "abc"
    // gives the default.
    if (!def.isValid() || v.metaType() == def.metaType()) return v;
    QVariant converted = v;
    if (!converted.convert(def.metaType())) return def;
    return converted;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& def)
{
    if (!value.isValid()) return;
    const int i = indexOf(name);
    // Writing the default over a stored value erases it. With a default of int 0, writing a short
    // 0 removes the key, since sameValue compares numbers by value.
    if (def.isValid() && sameValue(value, def)) {
        // Back to its default: nothing of it stays stored.
        if (i >= 0) entries_.erase(entries_.begin() + i);
        return;
    }
    if (i >= 0)
        entries_[std::size_t(i)].second = value;
    else
        entries_.emplace_back(name, value);
}

int PropertyBag::readInt(const QString& name, int def) const
{
    return ReadProperty(name, QVariant(def)).toInt();
}

bool PropertyBag::readBool(const QString& name, bool def) const
{
    // Stored flags may come back as the texts "True"/"False".
    const QVariant v = ReadProperty(name);
    if (!v.isValid()) return def;
    // A text that is neither True nor False is read as a number, so "-1" is true and "0" false;
    // any other text gives the default.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d != 0 : def;
    }
    // A stored value that is not text is converted to bool, and one that does not convert gives
    // def.
    return ReadProperty(name, QVariant(def)).toBool();
}

QString PropertyBag::readString(const QString& name, const QString& def) const
{
    return ReadProperty(name, QVariant(def)).toString();
}

platform::text::StdFont PropertyBag::readFont(const QString& name, const platform::text::StdFont& def) const
{
    const QVariant v = ReadProperty(name);
    // Only a value stored as a StdFont itself counts; anything else gives def.
    if (v.canConvert<platform::text::StdFont>() && v.metaType() == QMetaType::fromType<platform::text::StdFont>())
        return v.value<platform::text::StdFont>();
    return def;
}

platform::gdi::Picture PropertyBag::readPicture(const QString& name) const
{
    const QVariant v = ReadProperty(name);
    if (v.metaType() == QMetaType::fromType<platform::gdi::Picture>()) return v.value<platform::gdi::Picture>();
    return platform::gdi::Picture();
}

bool PropertyBag::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

void PropertyBag::remove(const QString& name)
{
    const int i = indexOf(name);
    if (i >= 0) entries_.erase(entries_.begin() + i);
}

QStringList PropertyBag::keys() const
{
    QStringList out;
    for (const auto& e : entries_) out << e.first;
    return out;
}

}
