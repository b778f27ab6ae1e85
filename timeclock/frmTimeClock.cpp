/*
 * Builds the main window with its object name and title; loading it does nothing more.
 */
#include "timeclock/frmTimeClock.h"

#include "timeclock/Program.h"

frmTimeClock::frmTimeClock(Program& p, QWidget* parent)
    : QMainWindow(parent)
    , p_(p)
{
    setObjectName(QStringLiteral("frmTimeClock"));
    setWindowTitle(QStringLiteral("Tempolark"));
}

void frmTimeClock::Form_Load()
{
}
