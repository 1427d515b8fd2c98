#pragma once
// Reads the names and style bits of one TrueType/OpenType font file and finds
// the face name under which the font can be drawn. A font the program cannot
// draw yet is registered for the process while the object holds it.
//
// Font files come from outside: every offset and length is checked against
// the file, and a short or damaged file only ends the reading early.
#include "platform/text/Fonts.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class FontFileInfo {
public:
    // One record of the "name" table, fields as stored (signed 16-bit for
    // length and offset, which is how the strings are located).
    struct NameRecord {
        unsigned short platformID = 0;
        unsigned short encodingID = 0;
        unsigned short languageID = 0;
        unsigned short nameID = 0;
        short length = 0;
        short offset = 0;
    };

    FontFileInfo();
    ~FontFileInfo();
    FontFileInfo(const FontFileInfo&) = delete;
    FontFileInfo& operator=(const FontFileInfo&) = delete;

    // Tell every top-level window when this object adds or removes a font.
    bool Broadcast() const { return m_Broadcast; }
    void SetBroadcast(bool v) { m_Broadcast = v; }

    // The file last accepted. Setting a path that is not an existing file
    // releases the font added before and keeps everything else.
    const QString& FontFile() const { return m_FontFile; }
    void SetFontFile(const QString& path);

    bool Bold() const { return (m_styleWord & 0x20) != 0; }
    QString Copyright() const { return NameByID(0); }
    const QString& FaceName() const { return m_FaceName; }
    QString FamilyName() const { return NameByID(1); }
    QString FullName() const { return NameByID(4); }
    bool Installed() const { return m_Installed; }
    bool Italic() const { return (m_styleWord & 0x01) != 0; }
    bool StrikeOut() const { return (m_styleWord & 0x10) != 0; }
    QString SubFamilyName() const { return NameByID(2); }
    QString PostscriptName() const { return NameByID(6); }
    QString Trademark() const { return NameByID(7); }
    bool Underlined() const { return (m_styleWord & 0x02) != 0; }
    QString UniqueIdentifier() const { return NameByID(3); }
    bool ValidTrueTypeFile() const { return m_ValidTrueTypeFile; }
    QString VersionString() const { return NameByID(5); }

    // Whether this object registered the font and still holds it.
    bool Added() const { return m_added.has_value(); }
    // The records of the name table as read, for diagnostics.
    const std::vector<NameRecord>& NameRecords() const { return m_names; }

    // What SetFontFile reads from a font file, taken from any readable device:
    // nothing is registered. The name strings kept are bounded by the size of
    // the file, however many records point into it.
    struct Tables {
        bool valid = false; // a "head" table with the magic number
        std::vector<NameRecord> names;
        QStringList strings; // one per record, as far as the reading got
        unsigned short styleWord = 0;
    };
    static Tables ReadTables(QIODevice& file);

private:
    void ReadTables();
    bool SearchFaceName();
    void Release();
    void Announce();
    QString NameByID(unsigned short id) const;

    bool m_Broadcast = false;
    QString m_FontFile;
    QString m_FaceName;
    bool m_Installed = false;
    bool m_ValidTrueTypeFile = false;
    int m_systemLanguage = 1033;
    std::vector<NameRecord> m_names;
    QStringList m_strings;
    unsigned short m_styleWord = 0;
    std::optional<platform::text::FontFile> m_added;
};
