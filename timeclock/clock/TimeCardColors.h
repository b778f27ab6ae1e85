#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The text colour of a row's session type on the time card, so leave and breaks stand out from
// worked hours; nullopt for a type without one (the cell keeps the column's own colours).
std::optional<QColor> SessionTextColor(const QString& SessionType);

// The colour a time card cell is drawn in: only the Hours and SessionType cells, and only while
// the card is locked (an unlocked card is being edited and shows no session colours).
std::optional<QColor> CardCellTextColor(bool TimeCardLocked, const QString& field, const QString& SessionType);
