#include "shared/FileIdentity.h"

#include "platform/process/PlainFile.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <sys/stat.h>

namespace {

// The folder that holds the entry and the entry's name: what a rename or a new file at this path
// would change.
struct Entry {
    std::optional<FileNode> Folder;
    QString Name;
};

// Split by hand, not cleaned: "link/.." is the folder above the link's target, as the system
// resolves it, not the folder that holds the link.
Entry EntryOf(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QStringLiteral(".") : cut == 0 ? QStringLiteral("/") : path.left(cut);
    return Entry{FileNodeOf(folder), path.mid(cut + 1)};
}

} // namespace

std::optional<FileNode> FileNodeOf(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileNode{st.st_dev, st.st_ino};
}

QString ResolveDbFilePath(const QString& appFolder, const QString& stored)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored) || appFolder.isEmpty())
        return stored;
    return QDir(appFolder).filePath(stored);
}

QString FileItself(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? path : target;
}

bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const auto nodeA = FileNodeOf(a);
    if (nodeA && nodeA == FileNodeOf(b))
        return true;
    const Entry entryA = EntryOf(a);
    const Entry entryB = EntryOf(b);
    return entryA.Folder && entryA.Folder == entryB.Folder && entryA.Name == entryB.Name;
}

QString GuardedFileAt(const QString& path, const QStringList& guarded)
{
    for (const QString& g : guarded) {
        if (SameFile(path, g))
            return g;
    }
    return {};
}

std::optional<OddEntry> OddDatabaseEntry(const QString& db)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString path = db + QLatin1String(suffix);
        if (const QString kind = process::OddEntryAt(path); !kind.isEmpty())
            return OddEntry{path, kind};
    }
    return std::nullopt;
}
