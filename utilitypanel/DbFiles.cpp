#include "utilitypanel/DbFiles.h"

#include "platform/ado/PlainFileVfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// SQLite writes a path out in full by reading every link in it as text: a work file's path through
// the work folder's descriptor would become the folder's name of the moment, which whoever may
// write the folder around it could point elsewhere before the open. This layer over the system's
// own takes such a path as it stands; every other path goes on as before. It is built on the layer
// every connection of the programs takes, which opens nothing but plain files.
constexpr char ThroughDescriptor[] = "/proc/self/fd/";
sqlite3_vfs* SystemVfs = nullptr;

int FullPathAsGiven(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (std::strncmp(name, ThroughDescriptor, sizeof ThroughDescriptor - 1) != 0)
        return SystemVfs->xFullPathname(SystemVfs, name, size, out);
    if (static_cast<int>(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

const char* WorkFileVfs()
{
    static const char* name = [] {
        static sqlite3_vfs vfs {};
        SystemVfs = sqlite3_vfs_find(ado::PlainFileVfs());
        if (!SystemVfs)
            return static_cast<const char*>(nullptr);
        // The system layer's own data stays with it: its open calls read it from the layer they are given.
        vfs = *SystemVfs;
        vfs.pNext = nullptr;
        vfs.zName = "tl-work-files";
        vfs.xFullPathname = FullPathAsGiven;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : static_cast<const char*>(nullptr);
    }();
    return name;
}

} // namespace

namespace dbfiles {

QString LastError(sqlite3* db)
{
    if (!db)
        return QStringLiteral("out of memory");
    // SQLite names only "the database file", even when it could not open the journal.
    if (const QString refused = ado::TakeRefusedFile(); !refused.isEmpty() && ado::IsOpenFailure(sqlite3_errcode(db)))
        return refused;
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Db Open(const QString& path, int flags, QString* why)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, WorkFileVfs());
    Db db(raw);
    if (rc != SQLITE_OK) {
        *why = LastError(raw);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

Stmt Prepare(sqlite3* db, const QString& sql, QString* why)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
        *why = LastError(db);
        return nullptr;
    }
    return Stmt(raw);
}

QString JournalOf(const QString& db)
{
    return db + QStringLiteral("-journal");
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool EntryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool IsPlainFile(const QString& path, struct stat* st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0 && S_ISREG(st->st_mode);
}

} // namespace dbfiles
