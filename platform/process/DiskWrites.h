#pragma once

#include <QString>

#include <cerrno>
#include <cstddef>
#include <functional>

#include <sys/types.h>

namespace process {

// What the system says of a failed call ("No space left on device", "Permission denied"), never a
// bare failure: the words every message about a file names as its reason.
QString SystemReason(int error = errno);

using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Writes every byte straight to the descriptor, going on from where a write the system took only in
// part stopped, and again after an interrupted one. Returns 0 once all is written, else the
// system's error number (ENOSPC where the system takes nothing and names no reason), so the caller
// can name the reason ("File too large", "No space left on device") where the write failed.
int WriteAll(int fd, const char* data, std::size_t size, const WriteCall& write = {});

// Flushes a folder's entries to the disk, so a name just given by a rename survives a power cut.
bool SyncFolder(const char* folder);
bool FlushFolder(const QString& folder);
// Puts the file open as `fd` on the disk.
bool SyncFile(int fd);
bool Rename(const QString& from, const QString& to);

// The disk calls of a file replacement: the new file put on the disk, given its name, the folder's
// entries put on the disk. Gathered so a test can fail one of them, or do something in between,
// where no real disk would; each leaves errno set when it fails.
struct DiskSteps {
    std::function<bool(int fd)> Sync = SyncFile;
    std::function<bool(const QString& from, const QString& to)> Rename = process::Rename;
    std::function<bool(const QString& folder)> Flush = FlushFolder;
};

}
