#pragma once

#include <QString>

#include <sqlite3.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// What the panel's work on the database file shares: SQLite files opened the one way the panel opens
// them, and entries looked at as they are, never through a link.
namespace dbfiles {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

QString LastError(sqlite3* db);
// Opening never creates a file: a missing database is a failure, not a new empty one.
Db Open(const QString& path, int flags, QString* why);
Stmt Prepare(sqlite3* db, const QString& sql, QString* why);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString JournalOf(const QString& db);
QString Native(const QString& path);
QString FolderOf(const QString& path);
// Whatever the entry is (a link, even one that leads nowhere, counts).
bool EntryExists(const QString& path);
// The entry itself is a plain file, reached through no link.
bool IsPlainFile(const QString& path, struct stat* st);

} // namespace dbfiles
