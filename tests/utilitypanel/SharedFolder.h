#pragma once

#include "PanelTest.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// A database folder that every clock user may write: the folder is writable by a group that is not
// the administrator's own, and tl.mdb is 0664 in that group (owned by another user where this test
// may give it away). Beside it, the administrator's home, a folder nobody else may enter.
class SharedFolder : public PanelTest {
protected:
    void SetUp() override;

    QString Shared(const QString& name) const;
    QString Home(const QString& name) const;
    // A file of the administrator's own, which no work of the panel may ever touch.
    QString AdministratorsFile() const;
    static QByteArray AdministratorsContents();

    // True where another user of the folder can be played (as root, with setpriv).
    static bool CanPlayOtherUser();
    // Makes `link`, leading to `target`, as another user of the folder.
    static void PlantAsOtherUser(const QString& target, const QString& link);

    static struct stat StatOf(const QString& path);
    // The file keeps the mode, group and owner it had.
    static void ExpectSameRights(const QString& path, const struct stat& before);
    // The entry is a plain file, not a link to one.
    static void ExpectPlainFile(const QString& path);

    // Another SQLite program switches the database to WAL, commits rows and is killed: they are
    // left in its -wal.
    static void KillProgramHoldingWal(const QString& db);

    gid_t group = 0;
};
