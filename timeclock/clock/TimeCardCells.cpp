/*
 * Builds the query behind an employee's time card and turns the rows it yields into display text.
 * CardLinesOf walks the data control row by row and passes each raw value through CardCellText,
 * which chooses the formatting by column name and otherwise returns the plain text.
 */
#include "timeclock/clock/TimeCardCells.h"

#include "platform/ado/DataControl.h"
#include "platform/ado/JetSql.h"
#include "platform/format/DateText.h"
#include "shared/Currency.h"
#include "timeclock/startup/DbHelpers.h"

namespace {

bool Is(const QString& field, QLatin1String name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

}

QString CardRecordSource(qint64 EmployeeId, const QDate& today)
{
    // The bound is the last second of `today`, so a punch at 18:00 today is still on the card;
    // TrxId fixes the order of rows that share a TimeIn.
    return QStringLiteral("Select * From TimeClock Where EmployeeId = %1 and Posted = 0 AND TimeIn <= %2 Order By TimeIn, TrxId ")
        .arg(EmployeeId)
        .arg(tcQryDate(QDateTime(today, QTime(23, 59, 59))));
}

QString CardCellText(const QString& field, const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (Is(field, QLatin1String("TimeIn")) || Is(field, QLatin1String("TimeOut"))) {
        if (const auto date = ado::ParseStoredDate(value))
            return datetext::Format(*date, CardTimeFormat);
    } else if (Is(field, QLatin1String("Hours"))) {
        if (const auto hours = Currency::FromStored(value))
            return hours->Fixed(2);
    }
    return value.toString();
}

std::vector<CardLine> CardLinesOf(const ado::DataControl& Adodc1)
{
    std::vector<CardLine> lines;
    // A control that is not open counts as zero rows, so the loop reads nothing from it.
    const int count = Adodc1.IsOpen() ? Adodc1.rowCount() : 0;
    lines.reserve(static_cast<size_t>(count));
    const auto cell = [&](int row, const QString& field) { return CardCellText(field, Adodc1.Value(row, field)); };
    for (int row = 0; row < count; ++row) {
        lines.push_back({cell(row, QStringLiteral("TimeIn")), cell(row, QStringLiteral("TimeOut")),
                         cell(row, QStringLiteral("Hours")), cell(row, QStringLiteral("SessionType"))});
    }
    return lines;
}
