#pragma once

#include "timeclock/clock/HoursSource.h"

#include <QDate>
#include <QDateTime>
#include <QString>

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

// The text PpEnds holds for a period that ends on lastDay: "2024-01-15 23:59:59".
QString PpEndsText(const QDate& lastDay);

struct PeriodPosting {
    int Closed = 0;
    // Rows another clock changed, closed or reopened after the figures were made: left open.
    int Changed = 0;
};

// Closes the period's sessions of every employee in one transaction: each row of rows that is
// still open and finished and still holds the TimeIn, TimeOut and Hours the figures were made
// from. nullopt when it failed: then nothing at all is closed.
std::optional<PeriodPosting> PostPeriod(ado::Connection& VmAdoCn, const std::vector<PostableRow>& rows, const QDate& lastDay);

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
};

struct PayPeriodOutcome {
    PayPeriodEnd End = PayPeriodEnd::Finished;
    int Employees = 0;    // employees listed in the report
    int NotComputed = 0;  // whose hours could not be read: no figures, no export, not closed
    bool PostingFailed = false; // the closing failed: no row of the period was closed
    int RowsClosed = 0;
    int RowsChanged = 0;  // changed by another clock after the figures: left open
    QString ExportFileName;
    // The closing text for the status panel.
    QString StatusText;
};

inline const QString ProcessingText = QStringLiteral("Processing Time Cards");
inline const QString ExportDialogTitle = QStringLiteral("Where do you want to save the tlExport file?");
inline const QString NoEmployeesTitle = QStringLiteral("Unable to Proof/Post Salary");
inline const QString NoEmployeesText = QStringLiteral("None of these employees have an hourly wage greater than or equal to zero!");
inline const QString ExportFailedTitle = QStringLiteral("Unable to Export");

PayPeriodOutcome RptProcessTimeCards(PrintContext& ctx, ado::Connection& VmAdoCn, const PayPeriodRequest& request,
                                     const PayPeriodHooks& hooks);
