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
