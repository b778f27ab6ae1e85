#pragma once

#include "platform/ado/Connection.h"

#include <QString>

#include <functional>
#include <optional>

// What start-up asks of a database file before the clock works on it.

// Nullopt when the open file is sound and holds the program's tables; otherwise what is wrong, in
// words for the error box. Reads the whole file once (SQLite's quick check).
std::optional<QString> DatabaseDamage(ado::Connection& cn);

// Whether this user may write the database: the file itself, and its folder, where every write
// makes its journal and the lock file lives.
enum class WriteProblem { None, ReadOnlyFile, ReadOnlyFolder };
WriteProblem DatabaseWriteProblem(const QString& databasePath);

// The steps of StoreTimesInStoredForm a test may act between, and its batch size.
struct StoredFormSteps {
    // Rows looked at and rewritten in each write: few enough that other clocks, which wait for the
    // write lock only so long, punch between two batches.
    int BatchRows = 2000;
    // After a batch's rows were looked at, before they are written; no lock is held.
    std::function<void()> AfterLook;
    // After a batch was committed, before the next look: a short rest, so a clock waiting for the
    // write lock takes it before the next batch does.
    std::function<void()> BetweenBatches;
};

// The rest between two batches: a waiting clock tries the lock again every ado::Connection::kBusyRetryMs,
// so a rest of several such steps always holds a try that gets in.
inline constexpr int RestBetweenBatchesMs = 4 * ado::Connection::kBusyRetryMs;
// How often a conversion waiting for the lock tries again: less often than the rest is long, so where
// two clocks start at once a clock waiting to punch gets in at a rest before the other conversion.
inline constexpr int ConversionRetryMs = 10 * ado::Connection::kBusyRetryMs;

// Databases carried over from the older program may hold TimeIn and TimeOut as general-date text
// ("1/9/2024 8:00:00 AM"), which every read of the program compares as the stored form
// ("2024-01-09 08:00:00") and so would leave out of the figures, the card and the close. Rewrites
// each such time that reads as a date into the stored form, in batches of rows by TrxId, each in a
// transaction of its own, so punches go on while hundreds of thousands of rows are converted; a
// time another clock changed since it was looked at keeps that clock's value (the row's other time
// is still converted). A text that reads as no date is left as it is, for the figures to name.
// False when rows could not be read or rewritten (the connection's LastError says why); the
// batches written before stay written, each row whole, and the next start goes on from there.
bool StoreTimesInStoredForm(ado::Connection& cn, const StoredFormSteps& steps = {});
