#include "platform/ado/PlainFileVfs.h"

#include "platform/process/PlainFile.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <sys/stat.h>

namespace ado {

namespace {

sqlite3_vfs* SystemVfs = nullptr;

// Kept per thread: the refusal belongs to the connection that asked, and a connection is used on one
// thread at a time.
thread_local QString Refused;

int OpenPlainOnly(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    Refused.clear();
    // No name: a temporary file SQLite makes for itself, nobody else's. The database's own name comes
    // with its links already read (a link under it is how some reach the database), so only an
    // entry put under the name itself is judged here, as it stands, and nothing is opened to do it.
    struct stat st {};
    if (name && ::lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) {
        // Nothing was opened: SQLite must find nothing to close.
        file->pMethods = nullptr;
        Refused = QStringLiteral("%1 is %2, not a plain file, so it was not opened")
                      .arg(QDir::toNativeSeparators(QFile::decodeName(name)), process::KindOf(st.st_mode));
        return SQLITE_CANTOPEN;
    }
    // The system's open reads its own data from the layer it is given.
    return SystemVfs->xOpen(SystemVfs, name, file, flags, outFlags);
}

}

const char* PlainFileVfs()
{
    static const char* name = [] {
        // Static: SQLite keeps the layer for as long as the process runs, and nothing is to be freed.
        static sqlite3_vfs vfs {};
        // The system's own layer even where another was made the default first.
        SystemVfs = sqlite3_vfs_find("unix");
        if (!SystemVfs)
            SystemVfs = sqlite3_vfs_find(nullptr);
        if (!SystemVfs)
            return static_cast<const char*>(nullptr);
        vfs = *SystemVfs;
        vfs.pNext = nullptr;
        vfs.zName = "tl-plain-files";
        vfs.xOpen = OpenPlainOnly;
        return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK ? vfs.zName : static_cast<const char*>(nullptr);
    }();
    return name;
}

bool IsOpenFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR: return true;
    default: return false;
    }
}

QString TakeRefusedFile()
{
    QString taken;
    taken.swap(Refused);
    return taken;
}

}
