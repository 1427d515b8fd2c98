#pragma once
// The hidden file list behind the fill panel's pattern page: the ".bmp" files
// of the pattern folder, sorted by name, with a current entry. The pattern
// page's own members live in FillPatterns.cpp as part of FillPanel.
#include <QStringList>
#include <QWidget>

class FileListBox : public QWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    // The folder listed; setting it reads the folder again.
    QString Path() const { return m_Path; }
    void SetPath(const QString& folder);
    // Name patterns separated by ";" (case ignored); setting it reads the folder again.
    QString Pattern() const { return m_Pattern; }
    void SetPattern(const QString& pattern);
    // Reads the folder again; the current entry is cleared.
    void Refresh();

    int ListCount() const { return int(m_Files.size()); }
    // The current entry, 0-based, or -1 for none; an index outside the list clears it.
    int ListIndex() const { return m_Index; }
    void SetListIndex(int index);
    // The current entry's name with its extension, as the folder holds it; "" for none.
    QString FileName() const;
    // The name of entry i, or "" outside the list.
    QString List(int i) const;

private:
    QString m_Path;
    QString m_Pattern = QStringLiteral("*.*");
    QStringList m_Files;
    int m_Index = -1;
};
