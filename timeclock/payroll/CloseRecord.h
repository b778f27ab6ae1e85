#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <map>
#include <optional>
#include <vector>

namespace ado {
class Connection;
}

// The close record: one row of PpCloses for every close of a pay period, numbered in the order the
// closes were made (CloseId), with the close's own mark (random for each run, never made from the
// rows' values, so a close repeated over the same rows is told apart from the first), the file its
// export was put in place as, and, while that export waits under its pending name, that name. Every user of the database sees it. The run asks
// it what to close and records its close; the reopen asks which periods were closed after the one
// chosen and marks the ones it reopens; the settling of pending exports asks which close a file
// stands for. Periods closed before the record existed have no row: they count as closed before any
// recorded close, in the order of their ending days, except where an older clock may have closed one
// after a recorded close (ClosedAfter).

// The text PpEnds holds for a period that ends on lastDay: "2024-01-15 23:59:59".
QString PpEndsText(const QDate& lastDay);
// Both texts that name the period: the stored form, and the general date text of older databases.
QVariantList PpEndsForms(const QDate& lastDay);

// What a closed period holds: the number of its sessions and a mark of them (their keys and
// values). Exports left pending by versions before the close record are named with that mark.
struct ClosedPeriod {
    int Sessions = 0;
    QString Mark; // 16 hex digits
};
std::optional<ClosedPeriod> ReadClosedPeriod(ado::Connection& VmAdoCn, const QDate& lastDay);

// A mark for one run's close: 16 hex digits, drawn afresh.
QString NewCloseMark();

// The file a close's export is put in place as: the chosen path, and the file's own device and inode,
// which its renames to the pending and the chosen name keep. An empty Path for a close without export.
struct ExportPlace {
    QString Path;
    qint64 Device = 0;
    qint64 Inode = 0;
};

// Records the close of the period ending lastDay, inside the caller's write transaction, before it
// commits: the period's reopened rows whose export is settled go, and the new close takes the next
// number. pendingExport is the name the export waits under until the clerk is told, and `place` the
// file it is put in place as; both empty for a close without export.
bool RecordClose(ado::Connection& VmAdoCn, const QDate& lastDay, const QString& mark, const QString& pendingExport,
                 const ExportPlace& place = {});

// The period whose closed lines the file (device, inode) holds: the export of a close that still
// stands, neither reopened nor undone in TimeClock. Replacing that file loses those lines from the
// files the clerk keeps; a rerun of a reopened period may replace its own. An empty date when none;
// nullopt when the read failed.
std::optional<QDate> PeriodWhoseExportIs(ado::Connection& VmAdoCn, qint64 device, qint64 inode);

// When each closed period was closed: the numbers of its first and last close. Periods closed
// without a record (before it existed, or by a clock of an older version while it did) take numbers
// below every recorded close, in the order of their days, and are marked unrecorded.
struct CloseOrder {
    qint64 First = 0;
    qint64 Last = 0;
    bool Recorded = true;
};
// Whether the period `other` (ending otherDay) may have been closed after `period` (ending
// periodDay) first was. Between recorded closes the record tells. A close without a record came
// before every recorded one, unless a clock that records nothing made it while the record existed:
// one ending after a recorded period may have been closed after it, and is taken as such, so a
// reopen never leaves closed a period whose hours the rerun would count twice.
bool ClosedAfter(const QDate& otherDay, const CloseOrder& other, const QDate& periodDay, const CloseOrder& period);
std::optional<std::map<QDate, CloseOrder>> ReadCloseOrder(ado::Connection& VmAdoCn);

// Marks the period ending lastDay reopened, inside the caller's write transaction: it waits for its
// rerun, and no export of its earlier closes is ever finished.
bool RecordReopen(ado::Connection& VmAdoCn, const QDate& lastDay);

// The earliest reopened period, waiting for its rerun, some of whose finished open sessions a Final
// Report ending lastDay would close under lastDay: that period's own Final Report is to be printed
// first. A period's sessions are those after the end of the period closed before it. nullopt when the
// read failed; an empty date when there is none.
std::optional<QDate> PeriodToPrintFirst(ado::Connection& VmAdoCn, const QDate& lastDay);

// An export whose clerk has not been told yet where it is: recorded with its close.
struct RecordedExport {
    QDate LastDay;
    QString Mark;
    QString Pending;
    bool Reopened = false;
};
std::optional<std::vector<RecordedExport>> RecordedPendingExports(ado::Connection& VmAdoCn);
// The clerk has been told where the export is (or that it is gone): nothing is left to find.
bool ForgetPendingExport(ado::Connection& VmAdoCn, const QString& pending);

// How the close an export pending as (lastDay, mark) stands for stands now.
enum class PendingClose {
    Held,            // the period is closed by that very close
    NotClosed,       // the period is not closed (that close never committed, or it was reopened since)
    ClosedOtherwise, // the period is closed, by another close
};
struct PendingCloseState {
    PendingClose State = PendingClose::NotClosed;
    int Sessions = 0; // the sessions the period holds closed now
};
std::optional<PendingCloseState> CloseOfPendingExport(ado::Connection& VmAdoCn, const QDate& lastDay, const QString& mark);
