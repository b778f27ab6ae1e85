#pragma once

#include "platform/process/DiskWrites.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ado {
class Connection;
}

// Exports a Final Report left under their pending name: the report stopped between taking that
// name (just before its close committed) and putting the file in place. Every road that could meet
// one (the start of the clock, a pay-period run before it asks for its file, a reopen) settles
// them through SettlePendingExports, so each is judged by one rule.

struct PendingExport {
    enum class Done {
        Finished,   // its period is closed by the very close that wrote it: the file took its chosen name
        ThrownAway, // its period is not closed (the run stopped before the close, or it was reopened since)
        Superseded, // its period was closed otherwise since: the file is kept under a name that says so
        Failed,     // it could not be settled: it stays under its pending name, Error says why
    };
    Done What = Done::Failed;
    QString Pending;
    // The chosen name; for a superseded file, the name it is kept under.
    QString Path;
    QDate LastDay;
    int Sessions = 0;
    // Why it failed; for a finished one, why its new name may not have reached the disk.
    QString Error;
    // Held in the close record, which lets go of it once the clerk is told.
    bool Recorded = false;
};

// The disk calls of the settling, and the two moments a second clock may act in: after a pending
// file was listed and before the write lock is asked for, and with the lock held, before the file
// is judged.
struct PendingExportSteps {
    process::DiskSteps Disk;
    std::function<bool(const QString& path)> Remove;
    std::function<void(const QString& pending)> Listed;
    std::function<void(const QString& pending)> Judging;
};

// The folders a version before the close record noted pending exports in, in the user's settings:
// looked in at start until nothing noted there waits any more.
QStringList NotedPendingExportFolders();

// Settles every export the close record holds as waiting, and every one left pending in folders:
// finishes it under its chosen name when its period is closed by the very close that wrote it (the
// mark in its name is that close's), throws it away when the period is not closed, and keeps it under
// a superseded name when the period was closed otherwise since. Each is judged inside a write
// transaction, so a close another clock is committing is waited for; a file another clock settled
// meanwhile is passed over. A recorded export whose run put it in place but stopped before saying so
// is reported as finished. The record keeps each until ForgetSettledExports: what the clerk was not
// told is found again at the next start; one that could not be settled is tried again then.
std::vector<PendingExport> SettlePendingExports(ado::Connection& VmAdoCn, const QStringList& folders,
                                                const PendingExportSteps& steps = {});
// What was done with each, for the clerk.
QString PendingExportsText(const std::vector<PendingExport>& found);
inline const QString PendingExportsTitle = QStringLiteral("Export Files Left Pending");

// The clerk has been told of these: the record lets go of every one settled.
void ForgetSettledExports(ado::Connection& VmAdoCn, const std::vector<PendingExport>& told);

// SettlePendingExports, then one box telling the clerk what was done when anything was found, then
// ForgetSettledExports. An export that fails again as `told` says it failed is left out.
std::vector<PendingExport> SettleAndTellPendingExports(ado::Connection& VmAdoCn, const QStringList& folders,
                                                       const PendingExportSteps& steps = {},
                                                       const std::vector<PendingExport>& told = {});

// The name a pending export is kept under once its period was closed otherwise:
// "tlExport.csv.superseded-close-2024-01-13-0123456789abcdef".
QString SupersededExportName(const QString& pending);
