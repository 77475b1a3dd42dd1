/*
 * Keeps up to m_nSize absolute paths, newest first, reads and writes them as numbered profile
 * entries, and builds their menu texts.
 */
#include "recentfilelist.h"

#include "profile.h"

#include <QDir>
#include <QFileInfo>

CRecentFileList::CRecentFileList(int nSize, const QString& section, const QString& entryFormat)
    : m_nSize(nSize), m_strSection(section), m_strEntryFormat(entryFormat) {}

QString CRecentFileList::operator[](int nIndex) const {
    return nIndex >= 0 && nIndex < m_paths.size() ? m_paths.at(nIndex) : QString();
}

void CRecentFileList::Add(const QString& path) {
    if (path.isEmpty()) return;
    // Making the path absolute lets the same file reached by different relative paths collapse
    // into one entry.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > m_nSize)
        m_paths.removeLast();
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < m_paths.size()) m_paths.removeAt(nIndex);
}

void CRecentFileList::ReadList() {
    m_paths.clear();
    for (int i = 1; i <= m_nSize; ++i) {
        const QString path =
            Profile::getString(m_strSection, QString(m_strEntryFormat).replace("%d", QString::number(i)));
        // Empty entries and repeats are skipped, so gaps in the numbering close up.
        if (!path.isEmpty() && !m_paths.contains(path)) m_paths.append(path);
    }
}

void CRecentFileList::WriteList() const {
    for (int i = 1; i <= m_nSize; ++i) {
        const QString key = QString(m_strEntryFormat).replace("%d", QString::number(i));
        // Entries past the current count are removed, so a shortened list leaves no stale keys
        // behind.
        if (i <= m_paths.size())
            Profile::writeString(m_strSection, key, m_paths.at(i - 1));
        else
            Profile::remove(m_strSection, key);
    }
}

QString CRecentFileList::GetMenuText(int nIndex) const {
    const QString path = (*this)[nIndex];
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/'))) shown = QStringLiteral("~") + shown.mid(home.size());
    // A long path keeps its last 45 characters behind "...", giving 48 characters in all.
    if (shown.size() > 48) shown = QStringLiteral("...") + shown.right(45);
    // Ampersands are doubled so the menu shows them instead of taking them as mnemonics.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int n = nIndex + 1;
    // Only entries 1 to 9 get a single-digit accelerator.
    return n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(shown) : QStringLiteral("%1 %2").arg(n).arg(shown);
}
