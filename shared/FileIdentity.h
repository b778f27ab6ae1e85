#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// What a file is, whatever path reaches it: its device and inode.
struct FileNode {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileNode&) const = default;
};

// The file `path` leads to, links followed; nullopt when it leads to none.
std::optional<FileNode> FileNodeOf(const QString& path);

// A database location as a location file or a store holds it, made absolute: a relative path
// names a file of the program folder `appFolder`, never of whatever folder the program was
// started from. Both programs read the location through this, so they agree on the file.
QString ResolveDbFilePath(const QString& appFolder, const QString& stored);

// The file a path leads to, every link followed; the path itself when it leads to no file yet.
// Whoever guards the database (the clocks' shared lock, the panel's exclusive one) takes the lock
// file beside this one, so every spelling of the path meets at one lock; the panel's work files are
// made beside it too, so a swap replaces that file and never the link.
QString FileItself(const QString& path);

// True when the two paths name the same file, however they are spelled: the same directory entry
// (their folders are one folder, reached by whatever links, dots or doubled separators, and the
// names are equal), or the same file reached through a link or a second name (device and inode).
// A path that names no file yet is known by its folder and name alone.
bool SameFile(const QString& a, const QString& b);

// The first of `guarded` that `path` names, or an empty text.
QString GuardedFileAt(const QString& path, const QStringList& guarded);

// A name of a database's own files (the file, its journal, its -wal and -shm) under which something
// else than a plain file stands, and what it is ("a FIFO"): SQLite would wait for ever on a FIFO
// there, or work through a link. `db` is the file itself, links resolved.
struct OddEntry {
    QString Path;
    QString Kind;
};
std::optional<OddEntry> OddDatabaseEntry(const QString& db);
