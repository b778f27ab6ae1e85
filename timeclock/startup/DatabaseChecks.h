#pragma once

#include <QString>

#include <optional>

namespace ado {
class Connection;
}

// What start-up asks of a database file before the clock works on it.

// Nullopt when the open file is sound and holds the program's tables; otherwise what is wrong, in
// words for the error box. Reads the whole file once (SQLite's quick check).
std::optional<QString> DatabaseDamage(ado::Connection& cn);

// Whether this user may write the database: the file itself, and its folder, where every write
// makes its journal and the lock file lives.
enum class WriteProblem { None, ReadOnlyFile, ReadOnlyFolder };
WriteProblem DatabaseWriteProblem(const QString& databasePath);

// Databases carried over from the older program may hold TimeIn and TimeOut as general-date text
// ("1/9/2024 8:00:00 AM"), which every read of the program compares as the stored form
// ("2024-01-09 08:00:00") and so would leave out of the figures, the card and the close. Rewrites
// each such time that reads as a date into the stored form, all in one transaction; a text that
// reads as no date is left as it is, for the figures to name. False when the rows could not be
// read or rewritten (the connection's LastError says why); then none is changed.
bool StoreTimesInStoredForm(ado::Connection& cn);
