/*
 * Builds the time clock window's menu bar and handles its sound, help and about entries.
 * BuildMenus creates named actions through small helpers, keeps them in window members and ties
 * some of them to window methods through ConnectMenuEntry. A click there first has its tick put
 * back, then the time card's edits saved, and only then reaches the handler, so a handler works
 * from the tick as it stood before the click. The manual and the website both open through
 * OpenInBrowser, which falls back to a message box.
 */
#include "timeclock/window/frmTimeClock.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "timeclock/startup/Deployment.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/UpdateUtilityPanel.h"
#include "timeclock/window/frmAbout.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

// The menu owns the action that addAction creates, so the returned pointer must not be deleted by
// the caller.
QAction* Entry(QMenu* menu, const char* name, const char* caption, bool checkable = false)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
}

// Qt separators are actions too, so each one can be named, kept in a member and shown or hidden
// like an entry.
QAction* Bar(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A menu of the menu bar, or a submenu of a menu.
template <typename Parent>
QMenu* Menu(Parent* parent, const char* name, const char* caption)
{
    QMenu* m = parent->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    // A menu's line in its parent is a separate QAction. It carries the same object name, so a
    // search by name finds it either as a QMenu or as a QAction.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

} // namespace

// Runs the handler when the entry is triggered, for as long as context lives: Qt drops the
// connection when that object is destroyed. With a context that is not a frmTimeClock the cast
// gives null, no card is saved and the handler runs at once.
void ConnectMenuEntry(QAction* entry, QObject* context, std::function<void()> handler)
{
    QObject::connect(entry, &QAction::triggered, context, [entry, context, handler = std::move(handler)](bool checked) {
        // Qt flips a checkable entry before it emits triggered, so checked is already the new
        // state and its opposite is restored. If the save below fails, the tick therefore stays as
        // it was. setChecked does not emit triggered, so this cannot call itself again.
        if (entry->isCheckable())
            entry->setChecked(!checked);
        // Whatever the entry does, an edit accepted on the time card is saved first.
        if (auto* w = qobject_cast<frmTimeClock*>(context); w && !w->SaveCardEdits())
            return;
        handler();
    });
}

void frmTimeClock::BuildMenus()
{
    QMenuBar* bar = menuBar();

    // Qt shows entries in the order they are added, so the order of these statements is the order
    // on screen.
    mnuFile = Menu(bar, "mnuFile", "File");
    mnuPrintToScreen = Entry(mnuFile, "mnuPrintToScreen", "Print To Screen", true);
    mnuResetDb = Entry(mnuFile, "mnuResetDb", "Reset DataBase");
    mnuFileDbSchema = Entry(mnuFile, "mnuFileDbSchema", "Database Schema");
    mnuFileDbProps = Entry(mnuFile, "mnuFileDbProps", "Database Properties");
    mnuFileQueryDb = Entry(mnuFile, "mnuFileQueryDb", "Query Databases");
    mnuFileTestFunction = Entry(mnuFile, "mnuFileTestFunction", "Test Function");
    mnuFileShowPws = Entry(mnuFile, "mnuFileShowPws", "Show Passwords");
    mnuFileBar1 = Bar(mnuFile, "mnuFileBar1");
    mnuFileSelectServer = Entry(mnuFile, "mnuFileSelectServer", "Select Network Database");
    mnuFileInstallFolder = Entry(mnuFile, "mnuFileInstallFolder", "Select Network Install Folder");
    mnuFileBar2 = Bar(mnuFile, "mnuFileBar2");
    mnuFileImpQbLists = Entry(mnuFile, "mnuFileImpQbLists", "Import Employees From QuickBooks");
    mnuFileBar3 = Bar(mnuFile, "mnuFileBar3");
    mnuFileExit = Entry(mnuFile, "mnuFileExit", "Exit");

    mnuAdmin = Menu(bar, "mnuAdmin", "Administration");
    mnuAdminEmployee = Entry(mnuAdmin, "mnuAdminEmployee", "Add/Edit Employee Info");
    mnuAdminOvtCal = Entry(mnuAdmin, "mnuAdminOvtCal", "Change how overtime is calculated");
    mnuAdminPassword = Entry(mnuAdmin, "mnuAdminPassword", "Change Admin Password");
    mnuReOpenPP = Entry(mnuAdmin, "mnuReOpenPP", "Re-Open a previously closed pay period");
    mnuAdminWhosPunchedIn = Entry(mnuAdmin, "mnuAdminWhosPunchedIn", "Who's Punched In Now", true);
    mnuAdminBar2 = Bar(mnuAdmin, "mnuAdminBar2");
    mnuSoundOn = Entry(mnuAdmin, "mnuSoundOn", "Sound Effects On", true);
    // Ticked as the starting state only. No setting is read or written here, since the saving is
    // done in mnuSoundOn_Click.
    mnuSoundOn->setChecked(true);
    mnuAdminBar3 = Bar(mnuAdmin, "mnuAdminBar3");
    mnuAdjRowHeight = Menu(mnuAdmin, "mnuAdjRowHeight", "Adjust Employee Button Size");
    // The three sizes are in no QActionGroup, so ticking one does not untick the others.
    // ConnectMenuEntry also undoes Qt's own flip, which leaves it to the click handlers to move
    // the tick.
    mnuAdjRowHeightSmall = Entry(mnuAdjRowHeight, "mnuAdjRowHeightSmall", "Small", true);
    mnuAdjRowHeightMedium = Entry(mnuAdjRowHeight, "mnuAdjRowHeightMedium", "Medium", true);
    mnuAdjRowHeightLarge = Entry(mnuAdjRowHeight, "mnuAdjRowHeightLarge", "Large", true);
    mnuAdminBar4 = Bar(mnuAdmin, "mnuAdminBar4");
    mnuSelGrdTitleFont = Entry(mnuAdmin, "mnuSelGrdTitleFont", "Select Grid Title Font");
    mnuSelGridBodyFont = Entry(mnuAdmin, "mnuSelGridBodyFont", "Select Grid Body Font");

    mnuReports = Menu(bar, "mnuReports", "Reports");
    mnuAdminProcessPayPeriod = Entry(mnuReports, "mnuAdminProcessPayPeriod", "Process Pay Period");
    mnuReportsBar0 = Bar(mnuReports, "mnuReportsBar0");
    mnuPrintEmpList = Entry(mnuReports, "mnuPrintEmpList", "Print Employee Phone List");
    mnuRptBirthdayList = Entry(mnuReports, "mnuRptBirthdayList", "Print Employee Birthday List");
    mnuReportAnnualSummary = Entry(mnuReports, "mnuReportAnnualSummary", "Print Annual Summary");
    mnuReportsBar1 = Bar(mnuReports, "mnuReportsBar1");
    mnuRptTitleFonts = Entry(mnuReports, "mnuRptTitleFonts", "Select Report Title Fonts");
    mnuRptBodyFont = Entry(mnuReports, "mnuRptBodyFont", "Select Report Body Font");
    mnuReportsBar2 = Bar(mnuReports, "mnuReportsBar2");
    mnuReportsDspVacSckStatus = Entry(mnuReports, "mnuReportsDspVacSckStatus", "Display Vacation/Sick Status");
    // Only while an employee is selected.
    mnuReportsDspVacSckStatus->setEnabled(false);

    mnuHelp = Menu(bar, "mnuHelp", "Help");
    mnuHelpContents = Entry(mnuHelp, "mnuHelpContents", "Tempolark Manual");
    mnuHelpContactUs = Entry(mnuHelp, "mnuHelpContactUs", "Contact Us");
    mnuHelpWebSite = Entry(mnuHelp, "mnuHelpWebSite", "Check our website for updates");
    mnuHelpBar1 = Bar(mnuHelp, "mnuHelpBar1");
    mnuHelpAbout = Entry(mnuHelp, "mnuHelpAbout", "About Tempolark");

    // The inner lambda copies the window pointer and the method pointer, so the connections stay
    // valid after this local helper is gone. An entry not passed to it below gets no handler from
    // this function.
    auto click = [this](QAction* entry, void (frmTimeClock::*handler)()) {
        ConnectMenuEntry(entry, this, [this, handler] { (this->*handler)(); });
    };
    click(mnuFileExit, &frmTimeClock::mnuFileExit_Click);
    click(mnuFileSelectServer, &frmTimeClock::mnuFileSelectServer_Click);
    click(mnuFileInstallFolder, &frmTimeClock::mnuFileInstallFolder_Click);
    click(mnuFileImpQbLists, &frmTimeClock::mnuFileImpQbLists_Click);
    click(mnuSoundOn, &frmTimeClock::mnuSoundOn_Click);
    click(mnuAdjRowHeightSmall, &frmTimeClock::mnuAdjRowHeightSmall_Click);
    click(mnuAdjRowHeightMedium, &frmTimeClock::mnuAdjRowHeightMedium_Click);
    click(mnuAdjRowHeightLarge, &frmTimeClock::mnuAdjRowHeightLarge_Click);
    click(mnuSelGrdTitleFont, &frmTimeClock::mnuSelGrdTitleFont_Click);
    click(mnuSelGridBodyFont, &frmTimeClock::mnuSelGridBodyFont_Click);
    click(mnuHelpContents, &frmTimeClock::mnuHelpContents_Click);
    click(mnuHelpContactUs, &frmTimeClock::mnuHelpContactUs_Click);
    click(mnuHelpWebSite, &frmTimeClock::mnuHelpWebSite_Click);
    click(mnuHelpAbout, &frmTimeClock::mnuHelpAbout_Click);
}

void frmTimeClock::mnuSoundOn_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuSoundOn_Click"));
    // The tick still shows the state before the click, so its opposite is what the person chose.
    // With sound on, Qt unticks the entry, ConnectMenuEntry ticks it again, and here ticked
    // becomes false, the entry is unticked and "False" is saved. Connected without
    // ConnectMenuEntry, this would undo the click.
    const bool ticked = !mnuSoundOn->isChecked();
    mnuSoundOn->setChecked(ticked);
    registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("SoundOn"),
                          ticked ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmTimeClock::mnuHelpContents_Click()
{
    // The manual opens the way F1 opens it anywhere in the window.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event may
    // live on the stack. postEvent would need one allocated on the heap.
    QCoreApplication::sendEvent(this, &f1);
}

void frmTimeClock::ShowHelpFile()
{
    trap::Guard guard(kModule, QStringLiteral("ShowHelpFile"), {p_.HelpFile});
    OpenInBrowser(QUrl::fromLocalFile(p_.HelpFile), QStringLiteral("The Tempolark Manual"),
                  QStringLiteral("file"), QDir::toNativeSeparators(QFileInfo(p_.HelpFile).absoluteFilePath()),
                  QStringLiteral("Tempolark Manual"));
}

// OpenUrl may be unset or may return false, and both lead to the message. The texts form one
// sentence: what begins it and kind names the thing to open, as in "Our website could not be
// opened here. Open this address in a web browser:", followed by shown.
void frmTimeClock::OpenInBrowser(const QUrl& url, const QString& what, const QString& kind, const QString& shown,
                                 const QString& title)
{
    // Without a browser to show it, the person still learns where the page is to open it by hand.
    if (OpenUrl && OpenUrl(url))
        return;
    dialogs::MsgBox(what + QStringLiteral(" could not be opened here.\r\nOpen this ") + kind
                        + QStringLiteral(" in a web browser:\r\n\r\n") + shown,
                    dialogs::Information, title);
}

void frmTimeClock::mnuHelpContactUs_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuHelpContactUs_Click"));
    dialogs::MsgBox(ContactUsText(ReadSupportContact()), dialogs::Information, QStringLiteral("How to get help"));
}

void frmTimeClock::mnuHelpWebSite_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuHelpWebSite_Click"));
    // Read once per click, so the message, the check and the page opened all use the same address.
    const QString address = ReadUpdatePageAddress();
    dialogs::MsgBox(UpdateCheckText(ProgramVersionText(), address), dialogs::Information,
                    QStringLiteral("Check for Tempolark Update"));
    // Whatever the setting holds, only a web page goes to the browser, never a program or a file.
    if (IsWebAddress(address))
        OpenInBrowser(QUrl(address.trimmed()), QStringLiteral("Our website"), QStringLiteral("address"), address.trimmed(),
                      QStringLiteral("Tempolark Website"));
}

void frmTimeClock::mnuHelpAbout_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuHelpAbout_Click"));
    // Runs each time the dialog is asked for, before frmAbout is constructed, so the dialog is
    // built from the program state this call leaves behind.
    UpdateUtilityPanel(p_);
    frmAbout about(*this, this);
    dialogs::Modal(about.windowTitle(), about);
}
