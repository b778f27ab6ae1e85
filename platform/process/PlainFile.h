#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace process {

// What stands under a name in place of a plain file, in the words a message uses: "a link", "a FIFO",
// "a folder", "a socket", "a device"; empty for a plain file.
QString KindOf(mode_t mode);

// What the entry `path` itself is (a link is not followed) when it is something else than a plain
// file; empty when it is a plain file or when nothing is there.
QString OddEntryAt(const QString& path);

// Opens `path` (with `flags` and, when it makes the file, `mode`) only as the plain file it must be:
// never through a link, never waiting for a FIFO's other end or a device. A folder, a FIFO, a link
// or any other such entry under the name is not opened: -1, with `odd` saying what it is. Any other
// failure is -1 with errno set and `odd` empty. The descriptor returned blocks as usual again.
int OpenPlainFile(const QByteArray& path, int flags, mode_t mode, QString* odd);

}
