#pragma once

#include "platform/ado/Error.h"
#include "timeclock/reports/ReportPage.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

struct PrintContext;

namespace ado {
class Connection;
}

enum class YtdReportType {
    MonthByMonth, // "MxM": twelve columns, one a month
    QtrByQtr,     // "QxQ": the quarters in columns 2, 5, 8 and 11
};

// A year divisible by 400, or by 4 and not by 100.
bool LeapYear(int Yr);

// The year a person typed for the summary: four digits once blanks at either end are gone.
std::optional<int> YtdYear(const QString& text);

// Whole hours in the summary's twelve columns (index 0 is column 1); a quarterly summary fills
// only columns 2, 5, 8 and 11.
using YtdColumns = std::array<qint64, 12>;

struct YtdSummaryLine {
    QString Name;
    YtdColumns Hours{};
};

// One calendar year of time clock rows, every session type, posted or not, each counted in the
// period in which its TimeOut falls; a row still open counts nowhere.
// One row the figures were made of, as it was read: what a purge must find unchanged.
struct YtdRowRead {
    qint64 TrxId = 0;
    QVariant EmployeeId;
    QVariant Hours; // in ten-thousandths; Null stays Null
    QString TimeOut;
    bool operator==(const YtdRowRead&) const = default;
};

struct YtdSummary {
    // Every employee by name, also those a negative wage hides from the clock.
    std::vector<YtdSummaryLine> Lines;
    YtdColumns Totals{};
    // How many rows of the year the figures were made of: the rows a purge of the year deletes.
    qint64 Rows = 0;
    // Those rows by TrxId.
    std::vector<YtdRowRead> RowsRead;
};

// Reads the year in one pass over its rows. Each period's sum is rounded to whole hours (halves
// to the even hour) before it is shown and added to its column's total. nullopt when a read
// failed; the failure has gone to the error-trap guard in force.
std::optional<YtdSummary> ReadYtdSummary(ado::Connection& VmAdoCn, int year, YtdReportType type);

// Prints the summary read for the year: a line per employee, an empty line and the totals row.
// `yearText` is the year as typed, for the title line, which says "Final" when the year's rows are
// to be deleted afterwards.
PrintOutcome PrintYtdSummary(PrintContext& ctx, const YtdSummary& summary, YtdReportType type, const QString& yearText,
                             bool final, const QDateTime& now, const ReportProgress& progress = {});

enum class YtdPurgeOutcome {
    Deleted,
    Changed, // the year's rows are no longer the ones the summary read: nothing deleted
    Failed,  // the database refused: nothing deleted; error says why
};

// Deletes the closed rows whose TimeOut falls in the year, in one transaction, only when they are
// still exactly the rows the summary read, each with its employee, hours and TimeOut as read: a
// row another clock added, changed or deleted since rolls the purge back.
YtdPurgeOutcome PurgeYtdYear(ado::Connection& VmAdoCn, int year, const YtdSummary& summary, ado::Error* error = nullptr);
