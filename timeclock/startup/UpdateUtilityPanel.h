#pragma once

#include "shared/ProgramFiles.h"

struct Program;

// Copies the utility panel program from the install folder when the program folder's copy is
// missing or older; settles the install folder first when no location file names it.
void UpdateUtilityPanel(Program& p);
