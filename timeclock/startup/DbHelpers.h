#pragma once

#include "platform/ado/Connection.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace ado {
class Recordset;
class DataControl;
}

// How the time clock writes values into SQL text and prepares its recordsets.

// Doubles every single quote, so a text can stand between single quotes in a statement.
QString ApostropheEscape(const QString& StringIn);

// "#12/7/2026 3:04:05 PM#" for a date (the date alone at midnight), always month/day/year;
// "Null" for Null, an empty text or anything that is not a date.
QString tcQryDate(const QVariant& Dt);

// True when the recordset is not open or stands on no row; never fails.
bool IsRsEmpty(const ado::Recordset& Rs);
// Prepares a recordset for a list read: cache of 100 rows, client-side cursor.
void InitRecordSetCS(ado::Recordset& Rs);
// Prepares the window's data control for a new record source on the program's connection.
void InitDcClientSide(ado::DataControl& dc, ado::Connection& VmAdoCn);

// Reads a statement's rows within the connection's command time-out. A failure goes to the
// error-trap guard in force, whose Retry runs the statement again; nullopt when it failed at last.
std::optional<ado::ResultRows> GuardedRead(ado::Connection& cn, const QString& sql, const QVariantList& params = {});
