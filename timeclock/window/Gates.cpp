/*
 * Puts the login dialog in front of protected actions. Each gate that has to ask fills a new
 * frmLogin with its mode and data, and RunLogin shows it modally and returns the verdict left in
 * it.
 */
#include "timeclock/window/Gates.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmLogin.h"

namespace {

bool RunLogin(frmLogin& login)
{
    dialogs::Modal(login.windowTitle(), login);
    return login.PasswordOk;
}

}

bool Allowed(Program& p, const QString& mode, const LoginHooks& hooks)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("Allowed"), {mode});
    // Called for its effect on `p`: the flag tested next must be read after it.
    IsAdminPasswordSet(p);
    if (!p.AdminPasswordIsSet)
        return true;
    frmLogin login(p, hooks);
    login.LoginMode = mode;
    return RunLogin(login);
}

bool IsEmpPwdOk(Program& p, const QString& EmpPwd, const QString& EmployeeName, const LoginHooks& hooks)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("IsEmpPwdOk"), {trap::Secret(EmpPwd), EmployeeName});
    frmLogin login(p, hooks);
    login.LoginMode = QStringLiteral("Employee");
    login.LoginEmpName = EmployeeName;
    login.LoginEmpPwd = EmpPwd;
    return RunLogin(login);
}
