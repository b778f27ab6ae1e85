#include "timeclock/clock/TimeCardColors.h"

#include <array>
#include <utility>

std::optional<QColor> SessionTextColor(const QString& SessionType)
{
    // The first colour of each session's pair in the window's colour table, which also marks the
    // days of the year calendar.
    static const std::array<std::pair<QLatin1String, QColor>, 5> colours{{
        {QLatin1String("HoursWorked"), QColor(0, 0, 0)},
        {QLatin1String("VacationHrs"), QColor(139, 0, 0)},
        {QLatin1String("SickHours"), QColor(100, 160, 0)},
        {QLatin1String("HolidayHours"), QColor(255, 120, 0)},
        {QLatin1String("Lunch/Break"), QColor(150, 150, 200)},
    }};
    // Stored words compare without regard to letter case, as the database compares them.
    for (const auto& [word, colour] : colours) {
        if (SessionType.compare(word, Qt::CaseInsensitive) == 0)
            return colour;
    }
    return std::nullopt;
}

std::optional<QColor> CardCellTextColor(bool TimeCardLocked, const QString& field, const QString& SessionType)
{
    if (!TimeCardLocked)
        return std::nullopt;
    if (field.compare(QLatin1String("Hours"), Qt::CaseInsensitive) != 0
        && field.compare(QLatin1String("SessionType"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return SessionTextColor(SessionType);
}
