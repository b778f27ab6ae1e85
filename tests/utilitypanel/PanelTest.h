#pragma once

#include "platform/trap/Trap.h"
#include "support/TempProgramFolder.h"
#include "utilitypanel/UtilityProgram.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A program folder with its own database and settings, and the panel's program-wide values.
class PanelTest : public ::testing::Test {
public:
    static void Write(const QString& path, const QByteArray& bytes, const QDateTime& when = {});
    static QByteArray Read(const QString& path);

protected:
    PanelTest();
    ~PanelTest() override;

    // Employees with a punch history: `days` days of four rows each, from 2025-01-01.
    QString DatabaseWithPunches(int employees, int days, const QString& name = QStringLiteral("tl.mdb")) const;

    static qint64 Count(const QString& db, const QString& sql);
    static std::map<QString, qint64> Counts(const QString& db);
    // Every row of TimeClock and Employees as text, to compare two files row by row.
    static QString Contents(const QString& db);

    // The files a clock leaves when it is killed halfway through a write: the database with some of
    // the change written into it and the journal that holds what it replaced.
    static void CrashMidWrite(const QString& db);

    // A separate process that holds the database's lock file the way a running clock does.
    std::unique_ptr<QProcess> RunningClock() const;

    TempProgramFolder folder;
    UtilityProgram p;

private:
    trap::Kit* previousKit_ = nullptr;
};
