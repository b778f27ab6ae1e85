#pragma once

#include <QStringList>

// The tables every version of the database has had; columns differ by version and are the
// schema upgrade's matter. A file without all of them is not a Tempolark database, whatever else
// it holds.
inline const QStringList& ProgramTables()
{
    static const QStringList tables{QStringLiteral("Employees"), QStringLiteral("TimeClock"), QStringLiteral("Passwords"),
                                    QStringLiteral("DbVersion")};
    return tables;
}
