#pragma once

#include "timeclock/clock/HoursSource.h"
#include "timeclock/payroll/CloseRecord.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PendingExports.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

struct PrintContext;

namespace ado {
class Connection;
}

// The pay-period run: one report of the period for every employee whose wage is 0 or more,
// optionally the payroll export file, and, for the final report, the closing (posting) of each
// employee's finished sessions. Display-free: the window hands in the panel's values and the
// few things it draws (status text, progress), and reads the outcome.

// The last day of the period as typed: a date without a time of day. nullopt for anything else.
std::optional<QDate> PayPeriodEndingDay(const QString& text);

// A session as the run read it, its values as stored: what the report and the export were made
// from, and what the close must find unchanged before it closes anything.
struct ReadSession {
    qint64 TrxId = 0;
    qint64 EmployeeId = 0;
    QVariant SessionType;
    QVariant TimeIn;
    QVariant TimeOut;
    QVariant Hours;
    QVariant Posted;
    // Open as the hours computation counts it: Posted is 0.
    bool Open = false;

    // Still punched in when it was read: neither paid nor closed, so no change to it matters.
    bool PunchedIn() const { return Open && TimeOut.isNull(); }
};

// Every session of the employee stored from firstDay (its every time, as the figures read a day) to
// `to`, and the posted ones on to the end of `to`'s week, which the figures count too; as stored,
// ordered by TimeIn.
std::optional<std::vector<ReadSession>> ReadSessions(ado::Connection& VmAdoCn, qint64 EmployeeId, const QDate& firstDay,
                                                     const QDateTime& to);

struct PeriodPosting {
    int Closed = 0;
    // Sessions another clock changed, deleted, closed or reopened after the run read them. When
    // there is any, nothing was closed.
    std::vector<ReadSession> Changed;
    // beforeCommit refused: nothing was closed.
    bool Refused = false;
    // A reopened period waits for its own Final Report, and this one would close some of its
    // sessions (PeriodToPrintFirst): nothing was closed.
    QDate PrintFirst;
};

// Closes the period in one transaction, all or nothing. When every session of read still holds
// what was read, every open finished one is closed; when any was changed, deleted, closed or
// reopened meanwhile, nothing is closed and Changed names them. Sessions punched in when read are
// neither looked at nor closed. Nothing is closed either while a reopened period whose sessions this
// close would take waits for its own Final Report (PrintFirst). When something is to be closed,
// beforeCommit is called just before the commit (the export takes its pending name then); when it
// returns false nothing is closed (Refused). The close is recorded under `mark`, with the pending
// export's name and the file it is put in place as, in the same transaction: a close that cannot be recorded is not made. nullopt when
// the close failed: then nothing is closed either.
std::optional<PeriodPosting> PostPeriod(ado::Connection& VmAdoCn, const std::vector<ReadSession>& read, const QDate& lastDay,
                                        const QString& mark, const QString& pendingExport = QString(),
                                        const std::function<bool()>& beforeCommit = {}, const ExportPlace& place = {});

// Whether the overtime method computes any hours; a Final Report under one that does not would
// close a period with nothing paid.
bool MethodComputesHours(int OvertimeMethod);
// Why no period can be paid under such a method, and what to do.
QString MethodComputesNoHoursText(int OvertimeMethod);

struct PayPeriodRequest {
    QString ProofOrPost;   // "Proof" or "Post"
    QString PpEndingText;  // as typed in the panel's date box
    bool IncludeDetail = false;
    bool Export = false;
    QString ExportTo;      // the export list's entry
    int OvertimeMethod = 0;
};

struct PayPeriodHooks {
    std::function<void(const QString&)> Status;
    // Lets pending window events run.
    std::function<void()> Yield;
    std::function<void(int maximum)> ProgressBegin;
    std::function<void(int value)> ProgressStep;
    std::function<void()> ProgressEnd;
    // The moment each page heading shows.
    std::function<QDateTime()> Now;
    // How the export file reaches the disk.
    ExportFileIo ExportIo = SystemFileIo();
    // How the exports earlier runs left pending are settled before this run's file is chosen.
    PendingExportSteps Settling;
    // Where the last export went: an export a stopped run left pending there is settled before
    // this run asks for its file, whatever folder this one exports to.
    QString LastExportFolder;
    // Notes the folder the export goes to, as soon as it is chosen: a run stopped before its close
    // leaves a file there that the next start throws away.
    std::function<void(const QString& folder)> SaveExportFolder;
};

enum class PayPeriodEnd {
    Finished,
    BadDate,           // the ending date is no date
    ExportCancelled,   // no export file was chosen: the export box is to be unticked
    ExportUnavailable, // the export file cannot be created there
    NoEmployees,
    ReadFailed,        // the employees could not be read
    PrinterCancelled,
    ReportFailed,      // the printer failed part-way: nothing closed, no export file
    ExportFailed,      // the export file could not be written: nothing closed
    MethodComputesNothing, // a Final Report under an overtime method that computes no hours: nothing closed
    SessionsChanged,   // sessions the run read were changed elsewhere before the close: nothing closed, no export
    ExportNotInPlace,  // closed, but the export file could not take its name: its lines are kept beside it
    AlreadyClosed,     // a Final Report of a period closed before, with nothing left to close: nothing printed, no export file
    UnwritableNames,   // the clerk stopped to correct names the export file cannot hold: nothing printed or closed
    PrintFirst,        // a reopened period waits for its own Final Report, which is to come first: nothing printed or closed
};

struct PayPeriodOutcome {
    PayPeriodEnd End = PayPeriodEnd::Finished;
    int Employees = 0;    // employees listed in the report
    int NotComputed = 0;  // whose hours could not be read: no figures, no export, not closed
    bool PostingFailed = false; // the closing failed: no row of the period was closed
    int RowsClosed = 0;
    int RowsChanged = 0;  // changed elsewhere after the run read them: nothing was closed
    // "Archer, Ann: 1/9/2024 8:00:00 AM", one for each session changed elsewhere.
    QStringList ChangedSessions;
    // The names of the employees whose hours could not be read.
    QStringList LeftOut;
    QString ExportFileName;
    // Where the lines of a closed period are when the export file could not take its name.
    QString KeptExportFile;
    // Exports earlier runs left pending, settled before this run asked for its file.
    std::vector<PendingExport> PendingExports;
    // The reopened period whose Final Report is to be printed before this one.
    QDate PrintFirst;
    // Sessions of the period an earlier Final Report had closed: this one closed only those added
    // since, and its export holds only theirs.
    int ClosedBefore = 0;
    // The closing text for the status panel.
    QString StatusText;
};

inline const QString ProcessingText = QStringLiteral("Processing Time Cards");
inline const QString ExportDialogTitle = QStringLiteral("Where do you want to save the tlExport file?");
inline const QString NoEmployeesTitle = QStringLiteral("Unable to Proof/Post Salary");
inline const QString NoEmployeesText = QStringLiteral("None of these employees have an hourly wage greater than or equal to zero!");
inline const QString ExportFailedTitle = QStringLiteral("Unable to Export");
inline const QString NotClosedTitle = QStringLiteral("The Pay Period Has Not Been Closed");
inline const QString AlreadyClosedTitle = QStringLiteral("The Pay Period Was Already Closed");
inline const QString AddedSessionsTitle = QStringLiteral("Only the Added Sessions Were Exported");
inline const QString ExportJustFinishedTitle = QStringLiteral("Choose Another Name");
inline const QString ClosedExportTitle = QStringLiteral("This File Holds a Closed Pay Period");
inline const QString ConfirmReplaceTitle = QStringLiteral("Confirm Save As");
inline const QString PrintFirstTitle = QStringLiteral("Print Another Final Report First");

PayPeriodOutcome RptProcessTimeCards(PrintContext& ctx, ado::Connection& VmAdoCn, const PayPeriodRequest& request,
                                     const PayPeriodHooks& hooks);
