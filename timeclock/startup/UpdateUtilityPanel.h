#pragma once

#include <QString>

struct Program;

// The utility panel's program file: it cannot replace itself, so the time clock refreshes it.
QString UtilityPanelFileName();

// Copies the utility panel program from the install folder when the program folder's copy is
// missing or older; settles the install folder first when no location file names it.
void UpdateUtilityPanel(Program& p);
