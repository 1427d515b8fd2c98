#pragma once
// Number separators of a locale, as far as number text needs them.
#include <QChar>

namespace platform {

struct Locale {
    QChar decimal = u'.';
    QChar thousands = u',';
    QChar altDecimal;   // a second character read as the decimal point ("," in record text)
    int lcid = 1033;

    // The C locale: "." decimal, "," thousands.
    static const Locale& c();
    // Record text: written with ".", read with "." or "," as the decimal point and no grouping.
    static const Locale& record();
    // The user's locale (from the system at start; tests set it).
    static const Locale& user();
    static void setForTests(const Locale& l);
};

}
