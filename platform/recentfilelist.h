// The recent-file list: up to n paths, newest first, kept in the profile section
// "Recent File List" as "File1" ... "Filen".
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    CRecentFileList(int nSize, const QString& section = QStringLiteral("Recent File List"),
                    const QString& entryFormat = QStringLiteral("File%d"));
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    QString operator[](int nIndex) const;
    void Add(const QString& path);
    void Remove(int nIndex);
    void ReadList();
    void WriteList() const;
    // The menu text of entry nIndex: "&1 name" with the path shortened for the menu.
    QString GetMenuText(int nIndex) const;

private:
    int m_nSize;
    QString m_strSection;
    QString m_strEntryFormat;
    QStringList m_paths;
};
