/*
 * Lets the administrator change the password and its hint, and holds the database statements
 * behind that. The free functions check and store the values or read the hint, reporting failures
 * through a result and an optional error; the panel wraps them in trap::Attempt and shows messages
 * for input that was refused. Typed keys pass through eventFilter before a box sees them, and
 * HoldHintLength cuts a hint that grew too long by another way. Closing refreshes the password
 * flag, hides the panel and then hands over to the window through Closed.
 */
#include "timeclock/window/PwPanel.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "timeclock/window/Looks.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/startup/Program.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

}

// Equality is checked before length, so two different passwords that are both too long report
// Mismatch. Hint length is not checked here; the panel's hint box keeps it within AdminHintLength.
AdminPwApply ApplyAdminPassword(ado::Connection& VmAdoCn, const QString& password, const QString& confirm,
                                const QString& hint, ado::Error* error)
{
    if (password != confirm)
        return AdminPwApply::Mismatch;
    // The panel's boxes stop at 10 characters, so this limit matters to callers that take the text
    // from elsewhere: 15 characters pass, 16 do not.
    if (confirm.size() > AdminPwMaxLength)
        return AdminPwApply::TooLong;
    if (!VmAdoCn.Execute(QStringLiteral("Update Passwords set PasWrd = ?, Hint = ? where Type = 'Admin' and UserName = 'Admin'"),
                         {confirm, hint.trimmed()})) {
        if (error)
            *error = VmAdoCn.LastError();
        return AdminPwApply::Failed;
    }
    return AdminPwApply::Stored;
}

// A caller can tell three cases apart: nullopt with the error set is a failed read, nullopt with
// the error untouched is a missing row, and an empty string is a row whose hint is null or blank.
std::optional<QString> ReadAdminHint(ado::Connection& VmAdoCn, ado::Error* error)
{
    ado::Recordset rs;
    if (!rs.Open(QStringLiteral("SELECT Hint FROM PassWords WHERE Type = 'Admin'"), VmAdoCn)) {
        if (error)
            *error = rs.LastError();
        return std::nullopt;
    }
    if (rs.Eof())
        return std::nullopt;
    const QVariant hint = rs.Field(QStringLiteral("Hint"));
    return hint.isNull() ? QString() : hint.toString().trimmed();
}

// The ranges are spelled out to admit ASCII only; QChar::isLetter would also accept accented and
// non-Latin letters.
bool IsPwPanelChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ';
}

PwPanel::PwPanel(Program& p, QWidget* parent)
    : widgets::Panel3D(QStringLiteral("Change Admin Password"), parent)
    , p_(p)
{
    setObjectName(QStringLiteral("PwPanel"));
    SetPanelCaptionFont(*this);
    cmdPw[1] = AddCloseButton(*this, QString());

    // The controls keep their designed places below the caption row.
    auto* canvas = new QWidget(this);
    // Only the size of the place is used: the design height of 4350 less the part above the
    // canvas.
    canvas->setMinimumSize(PanelPlace(0, 0, 2400, 4350 - PanelCanvasTop).size());
    Body()->addWidget(canvas);
    // The stretch takes the spare height, so the canvas stays at the top of a taller pane.
    Body()->addStretch();

    const QString captions[] = {QStringLiteral("Enter New Password ..."), QStringLiteral("Confirm New Password ..."),
                                QStringLiteral("Password Hint ...")};
    const QRect labelAt[] = {PanelPlace(105, 855, 1965, 225), PanelPlace(105, 1620, 2190, 225), PanelPlace(105, 2370, 1425, 225)};
    for (int i = 0; i < 3; ++i) {
        lblpw[i] = new QLabel(captions[i], canvas);
        lblpw[i]->setObjectName(QStringLiteral("lblpw_%1").arg(i));
        lblpw[i]->setGeometry(labelAt[i]);
        // A caption is never cut short where the screen's font is wider than the design's.
        lblpw[i]->resize(std::max(lblpw[i]->width(), lblpw[i]->sizeHint().width()), lblpw[i]->height());
    }

    const QRect boxAt[] = {PanelPlace(285, 1125, 1965, 330), PanelPlace(285, 1920, 1965, 330)};
    // Boxes 0 and 1 must be QLineEdit and box 2 QPlainTextEdit: PasswordBox and HintBox cast to
    // these types without checking.
    for (int i = 0; i < 2; ++i) {
        auto* box = new QLineEdit(canvas);
        box->setObjectName(QStringLiteral("nwpw_%1").arg(i));
        box->setGeometry(boxAt[i]);
        box->setEchoMode(QLineEdit::Password);
        box->setMaxLength(AdminPwBoxLength);
        box->setToolTip(QStringLiteral("0 - 15 letters or numbers - Case matters"));
        nwpw[i] = box;
    }
    auto* hint = new QPlainTextEdit(canvas);
    hint->setObjectName(QStringLiteral("nwpw_2"));
    hint->setGeometry(PanelPlace(285, 2655, 1965, 1215));
    hint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    hint->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of entering a tab character into the hint.
    hint->setTabChangesFocus(true);
    hint->setToolTip(QStringLiteral("A phrase or question that will remind you of the password"));
    nwpw[2] = hint;
    // QPlainTextEdit has no maximum length of its own, so the limit is applied after each change.
    connect(hint, &QPlainTextEdit::textChanged, this, &PwPanel::HoldHintLength);
    for (QWidget* box : nwpw)
        box->installEventFilter(this);

    cmdPw[0] = new QPushButton(QStringLiteral("Apply"), canvas);
    cmdPw[0]->setGeometry(PanelPlace(285, 3960, 1965, 375));
    // The loop can treat both buttons alike because AddCloseButton already supplied cmdPw[1] at
    // the start.
    for (int i = 0; i < 2; ++i) {
        cmdPw[i]->setObjectName(QStringLiteral("cmdPw_%1").arg(i));
        cmdPw[i]->setAutoDefault(false);
        connect(cmdPw[i], &QPushButton::clicked, this, [this, i] { cmdPw_Click(i); });
    }
}

// An index other than 0 or 1 gives null, which Text turns into an empty string and SetText
// ignores.
QLineEdit* PwPanel::PasswordBox(int Index) const
{
    return Index == 0 || Index == 1 ? static_cast<QLineEdit*>(nwpw[Index]) : nullptr;
}

QPlainTextEdit* PwPanel::HintBox() const
{
    return static_cast<QPlainTextEdit*>(nwpw[2]);
}

QString PwPanel::Text(int Index) const
{
    if (Index == 2)
        return HintBox()->toPlainText();
    return PasswordBox(Index) ? PasswordBox(Index)->text() : QString();
}

void PwPanel::SetText(int Index, const QString& text)
{
    if (Index == 2)
        HintBox()->setPlainText(text);
    else if (QLineEdit* box = PasswordBox(Index))
        box->setText(text);
}

void PwPanel::HoldHintLength()
{
    QPlainTextEdit* hint = HintBox();
    const QString text = hint->toPlainText();
    if (text.size() <= AdminHintLength)
        return;
    // Without the blocker, setPlainText would emit textChanged and call this method again from
    // within. A pasted text of 60 characters keeps its first 50; the cursor then goes to the end,
    // as setPlainText moves it to the start.
    const QSignalBlocker blocker(hint);
    hint->setPlainText(text.left(AdminHintLength));
    hint->moveCursor(QTextCursor::End);
}

void PwPanel::LoadHint()
{
    trap::Guard guard(kModule, QStringLiteral("LoadHint"));
    std::optional<QString> hint;
    ado::Error error;
    // A missing row counts as a successful read, since no error is set, and leaves the box alone.
    // The error is cleared at the start of the attempt so that an older one cannot make a missing
    // row look like a failure.
    const bool read = trap::Attempt(
        [&] {
            error = {};
            hint = ReadAdminHint(*p_.VmAdoCn, &error);
            return hint.has_value() || !error.IsSet();
        },
        [&] { return error; });
    if (read && hint)
        SetText(2, *hint);
}

void PwPanel::cmdPw_Click(int Index)
{
    if (ButtonExit)
        ButtonExit(cmdPw[Index]);
    if (Index == 0)
        Apply();
    else if (Index == 1)
        Close();
}

void PwPanel::Apply()
{
    trap::Guard guard(kModule, QStringLiteral("cmdPw_Click"), {0});
    ado::Error error;
    AdminPwApply result = AdminPwApply::Failed;
    // Only a refusal by the database counts as a failed attempt. Mismatch and TooLong end it
    // normally and are answered below. The result starts as Failed, so an attempt that ends
    // without an answer shows neither message.
    trap::Attempt(
        [&] {
            result = ApplyAdminPassword(*p_.VmAdoCn, Text(0), Text(1), Text(2), &error);
            return result != AdminPwApply::Failed;
        },
        [&] { return error; });
    if (result == AdminPwApply::Mismatch)
        dialogs::MsgBox(PwMismatchText, dialogs::Information, PwMismatchTitle);
    else if (result == AdminPwApply::TooLong)
        dialogs::MsgBox(QStringLiteral("The password may hold at most %1 letters or numbers.").arg(AdminPwMaxLength),
                        dialogs::Information, PwMismatchTitle);
}

void PwPanel::Close()
{
    trap::Guard guard(kModule, QStringLiteral("cmdPw_Click"), {1});
    IsAdminPasswordSet(p_);
    hide();
    if (Closed)
        Closed();
}

bool PwPanel::eventFilter(QObject* watched, QEvent* event)
{
    // For an object that is not one of the three boxes, find returns the end, which makes the
    // index 3.
    const int index = static_cast<int>(std::find(nwpw.begin(), nwpw.end(), watched) - nwpw.begin());
    if (index > 2)
        return widgets::Panel3D::eventFilter(watched, event);

    // Entering a box trims its text and selects all of it, so the first character typed replaces
    // the old content.
    if (event->type() == QEvent::FocusIn) {
        SetText(index, Text(index).trimmed());
        if (index == 2)
            HintBox()->selectAll();
        else
            PasswordBox(index)->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Edit shortcuts (copy, paste, select all) are no typed characters.
        if (typed.isEmpty() || key->modifiers().testFlag(Qt::ControlModifier) || key->key() == Qt::Key_Backspace
            || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return widgets::Panel3D::eventFilter(watched, event);
        // One refused character rejects the whole key press: returning true keeps the event from
        // the box. Enter is refused too, as its text is a carriage return.
        for (const QChar c : typed) {
            if (!IsPwPanelChar(c)) {
                dialogs::Beep();
                return true;
            }
        }
        // A full hint refuses the key here, before HoldHintLength would cut it: a letter typed in
        // the middle would otherwise push the last one off the end. With a selection the key goes
        // through, because it replaces text.
        if (index == 2 && !HintBox()->textCursor().hasSelection()
            && HintBox()->toPlainText().size() + typed.size() > AdminHintLength)
            return true;
    }
    return widgets::Panel3D::eventFilter(watched, event);
}
