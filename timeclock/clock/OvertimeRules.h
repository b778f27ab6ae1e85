#pragma once

#include <QString>

#include <optional>

struct Program;

// The choices of the overtime panel, by the values of OvertimeMethod (0 to 3).
inline constexpr int OvertimeMethodCount = 4;

// The option caption of a method; empty outside 0 to 3.
QString OvtMethodCaption(int method);
// What the panel's text box says about a method; nullopt outside 0 to 3 (the box keeps its text).
std::optional<QString> OvtCalcDescription(int method);

// Stores the method in the database, then makes it the method in force. When the write fails (the
// failure goes to the error-trap guard in force) or finds no row to hold it, the running program
// keeps the method the database still has, and the result is false. A method outside 0 to 3 is
// refused without a write.
bool ChooseOvertimeMethod(Program& p, int method);
