#pragma once

#include <QRect>
#include <QString>

#include <functional>

struct Program;

// What the login dialog needs from the main window it serves.
struct LoginHooks {
    // The tick of the window's "Sound Effects On" entry; the OK button follows it.
    std::function<bool()> SoundMenuTicked;
    // Receives an accepted administrator password (the password panel's two boxes).
    std::function<void(const QString&)> AdminPasswordAccepted;
    // Where on the screen the dialog opens, centred: the clock's card, so the box never hides the
    // week line of the status bar nor the list. Unset or empty: where the window system puts it.
    std::function<QRect()> OpenOver;
};

// The administrator gate: true at once when no administrator password is set, else the login
// dialog's verdict.
bool Allowed(Program& p, const QString& mode, const LoginHooks& hooks = {});
// The employee gate: asks for the employee's own clock password.
bool IsEmpPwdOk(Program& p, const QString& EmpPwd, const QString& EmployeeName, const LoginHooks& hooks = {});
