#pragma once

#include <QString>

// Number texts in the program's one fixed (United States) form, whatever the machine's locale.
namespace numbertext {

// Digits grouped in threes with commas, e.g. "1234567" -> "1,234,567".
QString GroupThousands(const QString& digits);

}
