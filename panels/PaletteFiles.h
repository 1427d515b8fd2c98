#pragma once
// JASC-PAL palette files and the palette files kept in the program's folder.
//
// Two readers share the format but differ in how they take a colour line
// apart: the colour strip collapses runs of blanks and wants three numbers,
// the palette dialog takes each blank-separated field's leading number. Both
// give up (and change nothing) on a file that is missing, empty or does not
// start with "JASC-PAL".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace PaletteFiles {

enum class Reader { Strip, Dialog };

struct Palette {
    short Count = 0;           // as the file's header says (0 when unreadable)
    std::vector<int> Colors;   // exactly Count colours, 0x00BBGGRR; unread ones black
};

// The items of a text file as the palette readers see them: one per line, or
// per comma on a line; leading blanks skipped, trailing ones dropped, a
// double-quoted item taken without its quotes, an empty line one empty item.
// CR LF, CR and LF all end a line; the final line end starts no new item.
QStringList ReadItems(const QByteArray& bytes);

// The palette in a file's bytes, or nothing when the bytes are not a palette.
std::optional<Palette> ParsePalette(const QByteArray& bytes, Reader reader);
// The palette in a file, or nothing when it is missing, unreadable or not a palette.
std::optional<Palette> ReadPalette(const QString& path, Reader reader);

// The file as written: "JASC-PAL", "0100", the count, then "r g b" per colour,
// in Windows-1252 with CR LF after every line. Palettes longer than a 16-bit
// count can hold are cut at 32767 colours.
QByteArray FormatPalette(const std::vector<int>& colors);

// Writes the palette so that the target is replaced only once the new content
// is complete; a failure leaves the old file as it was. False on failure.
bool WritePalette(const QString& path, const std::vector<int>& colors);

// Replaces `to` with a copy of `from` the same way; false (and `to` untouched)
// when `from` cannot be read or `to` cannot be written.
bool CopyOver(const QString& from, const QString& to);

// The files and folder beside the program.
QString DefaultPalettePath();  // the colour strip's palette
QString PaletteFolder();       // the palettes the dialog lists
QString SeedPalettePath();     // restores a missing strip palette
QString WaitingDefaultPath();  // replaces the strip's palette at its next load

// Makes the stored file the colour strip's palette. False when it failed;
// the strip's palette is then as it was.
bool MakeDefault(const QString& file);

// True when a plain file of that name exists.
bool Exists(const QString& path);

}
