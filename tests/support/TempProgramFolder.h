#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A throw-away program folder for one test: a copy of the base database and private settings stores.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();

    // The folder with a closing separator, as the program keeps its AppFolder.
    QString Path() const;
    QString FilePath(const QString& name) const;
    // Copies the base database (tl.mdb) into the folder, or under another name; returns its path.
    QString CopyBaseDatabase(const QString& name = QStringLiteral("tl.mdb")) const;
    // Makes a database from the base one plus an SQL script of tests/fixtures (or SQL text).
    QString DatabaseWithFixture(const QString& fixtureFile, const QString& name = QStringLiteral("tl.mdb")) const;
    QString DatabaseWithSql(const QString& sql, const QString& name = QStringLiteral("tl.mdb")) const;
    // An empty database file made only from the given SQL (no base schema).
    QString DatabaseFromSql(const QString& sql, const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Runs SQL text on a database file outside the program's own layer; for setting up fixtures.
bool RunSqlOnFile(const QString& path, const QString& sql, QString* error = nullptr);
QString ReadFixture(const QString& fixtureFile);
