// Reading and writing the files a user names, without waiting on them and without losing them.
//
// A file is read only when it is a regular file of bounded size: a named pipe, a device such as
// /dev/zero or a folder under a document's name would block the program or fill its memory.
//
// Writing a whole file so that a failed write is always seen. The bytes go to a new file beside
// the old one, which is flushed to the disk before it takes the old file's place; any error on
// the way (a full disk, a quota, a removed medium) leaves the old file exactly as it was.
// QSaveFile cannot be trusted with this on Qt 6.4: its commit reports success when the write
// held back in its buffer failed, and an old file is then replaced by a short or empty one.
#pragma once

#include <QByteArray>
#include <QString>

// True when every byte is on the disk under the path. A symbolic link is followed, so the file
// it points to is replaced and the link stays; a new file gets the usual permissions, a
// replaced one keeps its own. The bytes go to a hidden file of the name's own pattern beside it,
// which fits the folder's limit on a name's length whatever the name's; such files that earlier
// saves of the name left behind when they were killed are removed.
bool writeFileSafely(const QString& path, const QByteArray& bytes);

enum class SafeReadResult {
    Ok,
    CannotOpen,     // missing, no permission, or a read error
    NotRegularFile, // a folder, pipe, device or socket
    TooLarge,       // more than the caller's bound
};

// The bytes of a regular file of at most nMaxBytes, opened without blocking.
SafeReadResult readFileSafely(const QString& path, QByteArray* pBytes, qint64 nMaxBytes);

// The bound on a document the program opens: far beyond any text a person writes, well below
// what would exhaust the memory.
constexpr qint64 kMaxDocumentBytes = qint64(512) * 1024 * 1024;
