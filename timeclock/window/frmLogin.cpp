/*
 * Asks for a password and reports the outcome both in PasswordOk and as the dialog result. The
 * caller must set LoginMode, and for an employee also the name and password, before showing the
 * dialog, because the show event chooses its labels from them. OK compares the typed text with the
 * value handed in or with one read from the Passwords table; a match leads to Leave, a mismatch to
 * Retry, which keeps the dialog open. An unknown mode is reported and ends as a refusal. Each hook
 * may be left unset.
 */
#include "timeclock/window/frmLogin.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/ScreenFit.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/startup/Program.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// %1 is the text colour and %2 the font weight. The template is filled anew for each change of
// look, so the button's whole style is replaced and nothing of the former look stays behind.
const QString kButtonStyle = QStringLiteral(
    "QPushButton { background-color: rgb(232,227,169); color: %1; font-weight: %2; min-width: 80px; min-height: 26px; }");

}

frmLogin::frmLogin(Program& p, const LoginHooks& hooks, QWidget* parent)
    : QDialog(parent)
    , p_(p)
    , hooks_(hooks)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblLabels[0] = new QLabel(QStringLiteral("&User Name:"), this);
    lblLabels[1] = new QLabel(QStringLiteral("&Password:"), this);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    // Nobody types here: ShowWho fills the box. In Admin mode its text is also the user name that
    // the password query looks for.
    txtUserName->setEnabled(false);
    txtUserName->setStyleSheet(QStringLiteral(
        "QLineEdit { background-color: rgb(224,224,224); color: black; font-family: Arial; font-size: 9pt; font-weight: bold; }"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    // At most 10 characters can be entered, so a password has to stay within that length to be
    // matched here.
    txtPassword->setMaxLength(10);
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    for (QPushButton* b : {cmdOk, cmdCancel}) {
        b->setStyleSheet(kButtonStyle.arg(QStringLiteral("palette(button-text)"), QStringLiteral("normal")));
        // Sends both buttons' events through eventFilter, which switches their look and plays the
        // hover sound.
        b->installEventFilter(this);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblLabels[0], 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblLabels[1], 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setLayout(grid);
    // The dialog takes the size its layout asks for and cannot be resized by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtPassword, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    txtPassword->setFocus();

    connect(cmdOk, &QPushButton::clicked, this, &frmLogin::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    // Closing the window counts as Cancel: PasswordOk stays False.
    connect(this, &QDialog::rejected, this, [this] { PasswordOk = false; });
}

// Centres the dialog over the rectangle the hook gives, then moves it back within the available
// screen area if needed. Without a hook, or with an empty rectangle, the position is left as it
// was. The labels are filled last.
void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (hooks_.OpenOver) {
        if (const QRect over = hooks_.OpenOver(); !over.isEmpty()) {
            const QMargins frame = widgets::FrameMargins(*this);
            // size() covers the inside only, so the frame is added to let the title bar count in
            // the centring. An inside of 300 by 120 with margins of 8 left, right and bottom and
            // 31 on top gives 316 by 159.
            QRect placed(QPoint(), size().grownBy(frame));
            placed.moveCenter(over.center());
            const QRect available = widgets::AvailableArea(*this);
            if (!available.isEmpty())
                placed = widgets::KeepWithin(placed, available);
            widgets::PlaceFrameAt(*this, placed.topLeft());
        }
    }
    Form_Activate();
}

void frmLogin::Form_Activate()
{
    if (LoginMode == QLatin1String("Employee") || LoginMode == QLatin1String("Admin")) {
        ShowWho();
        txtPassword->setFocus();
    } else {
        WhyMe();
    }
}

// Any mode other than Employee gets the administrator's labels, so callers check the mode first.
void frmLogin::ShowWho()
{
    if (LoginMode == QLatin1String("Employee")) {
        lblLabels[0]->setText(QStringLiteral("Employee:"));
        txtUserName->setText(LoginEmpName);
    } else {
        lblLabels[0]->setText(QStringLiteral("Administrator:"));
        txtUserName->setText(QStringLiteral("Admin"));
    }
    // A box shows the text around its cursor, which setText leaves at the end: a long name would
    // show its end ("ewellyn, Alexandra H"). People read a name from its beginning.
    txtUserName->setCursorPosition(0);
    txtUserName->setToolTip(txtUserName->text());
}

void frmLogin::WhyMe()
{
    dialogs::MsgBox(QStringLiteral("frmLogin was called for an unknown purpose"), dialogs::Critical,
                    QStringLiteral("Why Me?"));
    PasswordOk = false;
    Leave();
}

// PasswordOk alone decides between accept and reject, so it must be settled before this is called.
void frmLogin::Leave()
{
    if (PasswordOk)
        accept();
    else
        reject();
    hide();
}

// Selecting the whole entry lets the next keystroke replace the rejected password.
void frmLogin::Retry()
{
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::cmdOk_Click()
{
    trap::Guard guard(QStringLiteral("frmLogin"), QStringLiteral("cmdOk_Click"), {}, trap::OnError::Silent);
    if (hooks_.SoundMenuTicked && hooks_.SoundMenuTicked())
        p_.PlaySound(p_.ClickSound);

    QString typed;
    QString stored;
    if (LoginMode == QLatin1String("Employee")) {
        ShowWho();
        // Both sides alike: blanks around a stored password could never be typed past the trim.
        stored = LoginEmpPwd.trimmed();
        typed = txtPassword->text().trimmed();
        if (typed == stored) {
            PasswordOk = true;
        } else {
            dialogs::MsgBox(QStringLiteral("Invalid Password, Please try again!"), dialogs::OkOnly, QStringLiteral("Login"));
            Retry();
        }
    } else if (LoginMode == QLatin1String("Admin")) {
        ado::Recordset rs;
        // The mode and user name are bound to the two markers in this order, so they reach the
        // database as values and not as part of the SQL text.
        const bool opened = rs.Open(QStringLiteral("Select * from Passwords where Type = ? and UserName = ?"),
                                    *p_.VmAdoCn, ado::Recordset::adOpenStatic, ado::Recordset::adLockReadOnly,
                                    {LoginMode, txtUserName->text()});
        if (!opened) {
            const ado::Error& e = rs.LastError();
            // This error gets its own message with the database path and ends the login at once,
            // since typing another password would not help.
            if (e.Number == 3044) {
                dialogs::MsgBox(p_.DbFilePath
                                    + QStringLiteral(" Isn't a valid path, make sure you are logged onto the server, then try again."),
                                dialogs::Critical, QStringLiteral("Unable to Connect to Database"));
                PasswordOk = false;
                Leave();
                return;
            }
            dialogs::MsgBox(QStringLiteral("Login Error: %1 %2").arg(e.Number).arg(e.Description), dialogs::Critical,
                            QStringLiteral("Unable to login"));
        }
        if (!IsRsEmpty(rs)) {
            stored = rs.Field(QStringLiteral("PasWrd")).toString();
            // Unlike the employee branch, nothing is trimmed here: a blank at either end counts,
            // and so does upper or lower case, which is why the failure message mentions Caps
            // Lock.
            typed = txtPassword->text();
            if (typed == stored) {
                PasswordOk = true;
                // The hook receives the accepted password while the dialog is still open; Leave
                // follows further down.
                if (hooks_.AdminPasswordAccepted)
                    hooks_.AdminPasswordAccepted(typed);
            } else {
                // A hint never set is said so, not left as a label with nothing after it.
                const QString hint = rs.Field(QStringLiteral("Hint")).toString().trimmed();
                dialogs::MsgBox(QStringLiteral("Hint: ") + (hint.isEmpty() ? QStringLiteral("(none set)") : hint)
                                    + QStringLiteral("\r\n\r\nIs your Caps Lock key on?"),
                                dialogs::Information, QStringLiteral("Invalid Password, try again!"));
                Retry();
            }
        } else {
            dialogs::MsgBox(QStringLiteral("Invalid UserName, try again!"), dialogs::OkOnly, QStringLiteral("Login"));
            Retry();
        }
        rs.Close();
    } else {
        WhyMe();
        return;
    }

    // Reached after a mismatch as well, and then the dialog stays open for another try. Pending
    // window events are handled before the click handler returns.
    if (PasswordOk)
        Leave();
    QCoreApplication::processEvents();
}

// PasswordOk is cleared first so that Leave takes the reject path.
void frmLogin::cmdCancel_Click()
{
    if (p_.ClickSoundOn)
        p_.PlaySound(p_.ClickSound);
    PasswordOk = false;
    Leave();
}

void frmLogin::SetHoverLook(QPushButton* button, bool hovered)
{
    button->setStyleSheet(kButtonStyle.arg(hovered ? QStringLiteral("rgb(119,139,0)") : QStringLiteral("rgb(139,0,0)"),
                                           hovered ? QStringLiteral("bold") : QStringLiteral("normal")));
}

// Entering and leaving both change the look, but only entering plays a sound. The event is then
// passed to the base class instead of being swallowed, so the button can still react to it.
bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool entering = event->type() == QEvent::Enter;
        if (entering) {
            // OK follows the window's sound menu, Cancel the settings read at start.
            const bool sound = button == cmdOk ? (hooks_.SoundMenuTicked && hooks_.SoundMenuTicked()) : p_.HoverSoundOn;
            if (sound)
                p_.PlaySound(p_.HoverSound);
        }
        SetHoverLook(button, entering);
    }
    return QDialog::eventFilter(watched, event);
}
