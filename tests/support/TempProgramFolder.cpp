/*
 * Builds the databases a test works on, copied from the base one or made from SQL, in a folder
 * that goes away with the object. A database is prepared as a file, filled through RunSqlOnFile
 * and returned as a path. Failures are recorded without stopping the test, so a path comes back
 * even when its file is missing or half filled.
 */
#include "TempProgramFolder.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>
#include <sqlite3.h>

// QSettings paths are process-wide and apply to objects made afterwards, so this has to run before
// the settings are opened; the destructor does not put the old paths back.
TempProgramFolder::TempProgramFolder()
{
    EXPECT_TRUE(dir_.isValid());
    // Both registry stores of this test live inside the folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("user-settings")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("machine-settings")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath(QStringLiteral("user-settings")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath(QStringLiteral("machine-settings")));
}

TempProgramFolder::~TempProgramFolder() = default;

QString TempProgramFolder::Path() const
{
    return QDir(dir_.path()).absolutePath() + QLatin1Char('/');
}

QString TempProgramFolder::FilePath(const QString& name) const
{
    return dir_.filePath(name);
}

QString TempProgramFolder::CopyBaseDatabase(const QString& name) const
{
    const QString target = FilePath(name);
    // QFile::copy does not overwrite, so a file left under this name would make it fail.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QStringLiteral(TL_BASE_DB), target)) << "base database missing: " << TL_BASE_DB;
    // The copy takes over the source's permissions, and a read-only base would give a database no
    // script can change.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

QString ReadFixture(const QString& fixtureFile)
{
    QFile f(QStringLiteral(TL_FIXTURES_DIR) + QLatin1Char('/') + fixtureFile);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "fixture missing: " << fixtureFile.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString TempProgramFolder::DatabaseWithFixture(const QString& fixtureFile, const QString& name) const
{
    return DatabaseWithSql(ReadFixture(fixtureFile), name);
}

QString TempProgramFolder::DatabaseWithSql(const QString& sql, const QString& name) const
{
    const QString path = CopyBaseDatabase(name);
    QString error;
    EXPECT_TRUE(RunSqlOnFile(path, sql, &error)) << error.toStdString();
    return path;
}

QString TempProgramFolder::DatabaseFromSql(const QString& sql, const QString& name) const
{
    const QString path = FilePath(name);
    QFile::remove(path);
    QString error;
    EXPECT_TRUE(RunSqlOnFile(path, sql, &error)) << error.toStdString();
    return path;
}

bool RunSqlOnFile(const QString& path, const QString& sql, QString* error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot open ") + path;
        // A failed open can still hand out a handle that has to be closed.
        sqlite3_close(db);
        return false;
    }
    char* msg = nullptr;
    // Stops at the first failing statement; what ran before it stays unless the script opened a
    // transaction itself.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(msg ? msg : "failed");
    sqlite3_free(msg);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}
