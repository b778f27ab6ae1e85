#pragma once

#include "timeclock/clock/Hours.h"

#include <QString>

#include <optional>

// The week line of the status bar's "Msg" panel for the selected employee.
struct StatusLine {
    // nullopt leaves the panel's tool tip as it was.
    std::optional<QString> ToolTip;
    QString Text;
};

// The line for an overtime method; a method outside 0 to 3 gives an empty text and keeps the tip.
StatusLine StatusLineFor(int OvertimeMethod, const HoursResult& hours);
