#pragma once

#include <QString>

// The panel's string table: 201 names the highest tip in its first three characters, 202 and up
// are the tips. An id outside the table gives an empty text.
QString TipString(int id);
