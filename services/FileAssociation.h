#pragma once
// The association of a file extension with the program, for the current user.
// It is kept as a desktop entry (applications/quorvel-<ext>.desktop) and a MIME
// type (mime/packages/quorvel-<ext>.xml) under the user's data folder
// (XDG_DATA_HOME, else ~/.local/share); nothing is written anywhere else.
// The entry opens files as `"<program>" %f`, so the file name never reaches a
// shell. GetBinaryValue reads the association back in the classes-root
// layout the start-up check asks for:
//   HKEY_CLASSES_ROOT\.<ext>                      the class name (the program's file name)
//   HKEY_CLASSES_ROOT\<class>                     the description
//   HKEY_CLASSES_ROOT\<class>\shell\open\command  the entry's Exec line
//   HKEY_CLASSES_ROOT\<class>\DefaultIcon         the icon value
#include <QString>

class FileAssociation {
public:
    // Associates the extension (a "." is added when missing) with the program
    // at mExeFilePath, which must be an existing file. With mOverwrite False an
    // existing association of the extension is left alone and the result is
    // False. An empty or missing mIconFile, or "App", gives the icon value
    // mExeFilePath + ",0". True when everything was written.
    bool Register(QString mFileExt, QString mFileDescr, QString mExeFilePath, bool mOverwrite, QString mIconFile);
    // Removes the extension's association. True when it is gone and no other
    // extension still names its class.
    bool UnRegister(QString mFileExt);
    // The value `Entry` ("" for the key's default value) of the key given by its
    // full path. SubKey comes back without its root part. A path not beginning
    // with "HKEY_" or ending in "\" shows "Incorrect Format:" and gives "";
    // an unknown root gives ""; a missing key or value gives "Error".
    QString GetBinaryValue(QString& SubKey, QString& Entry);
    // The text of a registry error code.
    QString ErrorMsg(int lErrorCode);
    // The handle of a root key name (exact letter case), 0 for any other text.
    int GetMainKeyHandle(const QString& MainKeyName);

    // The user's data folder that holds the association.
    static QString dataHome();
    // The desktop entry and MIME package files of an extension ("" for a bad one).
    static QString desktopFile(const QString& fileExt);
    static QString mimeFile(const QString& fileExt);
};
