#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace ado {
class DataControl;
}

// How the time card shows its cells: times "mm/dd/yyyy hh:mm:ss AMPM", hours "0.00".
inline const QString CardTimeFormat = QStringLiteral("mm/dd/yyyy hh:mm:ss AMPM");
inline const QString CardHoursFormat = QStringLiteral("0.00");

// The card of an employee: their unposted rows of every type that begin by the end of `today`,
// oldest first. Rows with no TimeIn, and leave booked for later days, are not on it.
QString CardRecordSource(qint64 EmployeeId, const QDate& today);
// The empty card: no employee has the key 0, so it has the table's columns and no row.
inline const QString EmptyCardRecordSource =
    QStringLiteral("Select * From TimeClock Where EmployeeId = 0 and Posted = 0 Order By TimeIn ");

// The text of a stored value in the card's column `field`; Null shows as empty text, a value that
// is not what its column holds shows as stored.
QString CardCellText(const QString& field, const QVariant& value);

// One row of the card as the grid shows it.
struct CardLine {
    QString TimeIn;
    QString TimeOut;
    QString Hours;
    QString SessionType;
};

// The rows of the card's data control, in the grid's order, as the grid shows them.
std::vector<CardLine> CardLinesOf(const ado::DataControl& Adodc1);
