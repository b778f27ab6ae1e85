#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

struct sqlite3;
struct sqlite3_value;

// The program writes its statements in the dialect of its original database engine. These
// routines let SQLite run them as written.
namespace ado {

// Rewrites the engine's own forms outside quoted text ('...', "..." and [...] stay as they are):
//   #12/7/2026 3:04:05 PM#, #12/7/2026#, #15:04#  ->  '2026-12-07 15:04:05', '2026-12-07 00:00:00',
//                                                     '1899-12-30 15:04:00' (a time alone lies on
//                                                     the engine's zero date)
//   True / False (whole words)                    ->  -1 / 0
//   Delete * from T                               ->  DELETE FROM T
//   isnull(x)                                     ->  jet_isnull(x) (SQLite reserves the word)
//   ALTER TABLE T ADD c varchar(n) / char / text  ->  the same with COLLATE NOCASE, so added text
//                                                     columns compare like those of the base schema
// A # pair whose content is not a date is left alone, and SQLite reports the syntax error.
QString TranslateJet(const QString& sql);

// "2026-12-07 15:04:05", the form in which dates are stored.
QString IsoDateTime(const QDateTime& value);
QString IsoDateTime(const QDate& value);
// Reads a stored date: ISO text with or without the time ("2026-12-07", "2026-12-07 15:04:05"),
// or a QDateTime/QDate value. Null and anything else give nullopt.
std::optional<QDateTime> ParseStoredDate(const QVariant& value);

// A value in the form the database keeps it: whole numbers (a bool as -1/0) as qint64, other
// numbers as double, a QDateTime/QDate/QTime as ISO text (a time on the zero date), bytes as
// QByteArray, anything else as text; Null and invalid dates as a null QVariant.
QVariant StoredValue(const QVariant& value);
// A value as SQLite holds it: qint64, double, QString, QByteArray, or a null QVariant for Null.
QVariant ValueOf(sqlite3_value* value);

// The same text with everything inside quotes and brackets blanked out (same length), so a
// search for keywords does not find them inside values or names.
QString MaskQuoted(const QString& sql);

// Registers on db the engine's functions the program's statements use:
//   jet_isnull(x)          -1 when x is Null, else 0 (compare with True)
//   format(x)              general text: stored dates as "12/7/2026 3:04:05 PM" (the date alone at
//                          midnight), numbers as plain text, other text unchanged, Null stays Null
//   format(x, pattern)     named formats ("General Date", "Short Date", "Long Date", "Long Time",
//                          "Short Time", "General Number", "Fixed", "Standard", "Currency",
//                          "Percent") and custom ones ("m/d/yyyy", "mm/dd/yyyy", "yyyy", "0.00",
//                          "#,##0.00", ...)
//   DatePart(interval, d)  'yyyy' 'q' 'm' 'y' 'd' 'w' 'ww' 'h' 'n' 's'; weeks start on Sunday and
//                          week 1 holds January 1
// and the collation LOCALE, which orders text as people of the machine's language read it: a letter
// with an accent beside the plain letter ("Àlvarez" among the A's, not after Z), case ignored. Lists
// of names are ordered with it ("Order By LastName Collate LOCALE"); the stored columns keep NOCASE,
// so indexes and comparisons stay the same for every program that opens the file.
bool RegisterJetFunctions(sqlite3* db);

}
