/*
 * Supplies the fixed C and record separator sets, and a user set that is read once from the system
 * and that tests may overwrite in place.
 */
#include "platform/rt/Locale.h"

#include <QLocale>

namespace platform {

const Locale& Locale::c()
{
    static const Locale l{u'.', u',', QChar(), 1033};
    return l;
}

const Locale& Locale::record()
{
    static const Locale l{u'.', QChar(), u',', 1033};
    return l;
}

static Locale& userLocale()
{
    static Locale l = [] {
        QLocale sys = QLocale::system();
        Locale r;
        const QString d = sys.decimalPoint();
        const QString g = sys.groupSeparator();
        r.decimal = d.isEmpty() ? QChar(u'.') : d.at(0);
        // An empty group separator leaves thousands null, meaning no grouping; lcid keeps its
        // default of 1033.
        r.thousands = g.isEmpty() ? QChar() : g.at(0);
        return r;
    }();
    return l;
}

const Locale& Locale::user()
{
    return userLocale();
}

void Locale::setForTests(const Locale& l)
{
    userLocale() = l;
}

}
