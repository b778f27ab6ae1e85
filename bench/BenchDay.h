#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <sqlite3.h>

// The working day every benchmark's generated history repeats: two work sessions around a
// lunch break, and a short evening session.
struct DayPiece {
    const char* type;
    const char* in;
    const char* out;
    double hours;
};

inline constexpr DayPiece kBenchDay[] = {
    {"HoursWorked", "08:00:00", "12:00:00", 4.0},
    {"Lunch/Break", "12:00:00", "12:30:00", -0.5},
    {"HoursWorked", "12:30:00", "16:45:00", 4.25},
    {"HoursWorked", "18:00:00", "19:30:00", 1.5},
};

// Binds one piece of the day as the first five parameters of an insert (EmployeeId, SessionType,
// TimeIn, TimeOut, Hours).
inline void BindDayPiece(sqlite3_stmt* insert, qint64 EmployeeId, const QDate& day, const DayPiece& piece)
{
    const QByteArray date = day.toString(Qt::ISODate).toLatin1() + ' ';
    sqlite3_bind_int64(insert, 1, EmployeeId);
    sqlite3_bind_text(insert, 2, piece.type, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, (date + piece.in).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, (date + piece.out).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 5, piece.hours);
}

// Binds employee `id` of a staff of `employees` into the first three parameters of an Employees
// insert (EmployeeId, LastName, FirstName): last names scattered over the staff, so the list's
// order is not the order of the ids.
inline void BindBenchEmployee(sqlite3_stmt* insert, qint64 id, qint64 employees)
{
    const QByteArray last = QStringLiteral("Last%1").arg((id * 7919) % employees, 5, 10, QLatin1Char('0')).toLatin1();
    const QByteArray first = QStringLiteral("First%1").arg(id).toLatin1();
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_text(insert, 2, last.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, first.constData(), -1, SQLITE_TRANSIENT);
}
