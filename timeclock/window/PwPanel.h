#pragma once

#include "platform/ado/Error.h"
#include "platform/widgets/Panel3D.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Program;

namespace ado {
class Connection;
}

// The administrator's password and hint: the Passwords row whose Type and UserName are "Admin".

inline constexpr int AdminPwBoxLength = 10;
inline constexpr int AdminHintLength = 50;
// The longest password the row may take; the boxes hold fewer.
inline constexpr int AdminPwMaxLength = 15;

enum class AdminPwApply {
    Stored,
    Mismatch, // the two password boxes differ; nothing stored
    TooLong,  // 16 characters or more; nothing stored
    Failed,   // the database refused; error says why
};

// Stores the password (as typed, letter case and blanks kept) and the hint (trimmed) with bound
// parameters, once the two boxes agree exactly.
AdminPwApply ApplyAdminPassword(ado::Connection& VmAdoCn, const QString& password, const QString& confirm,
                                const QString& hint, ado::Error* error = nullptr);

// The trimmed Hint of the administrator's row; nullopt when there is no such row or the read
// failed (error says which).
std::optional<QString> ReadAdminHint(ado::Connection& VmAdoCn, ado::Error* error = nullptr);

// The characters the three boxes take as typed: letters, digits and the blank.
bool IsPwPanelChar(QChar c);

inline const QString PwMismatchTitle = QStringLiteral("Oops!");
inline const QString PwMismatchText = QStringLiteral("The passwords do not match, try again or cancel");

// The password panel that the main window puts into its first pane. Boxes 0 and 1 keep whatever
// they were last given (the login dialog fills them); opening fills only the hint.
class PwPanel : public widgets::Panel3D {
    Q_OBJECT
public:
    explicit PwPanel(Program& p, QWidget* parent = nullptr);

    std::array<QLabel*, 3> lblpw{};
    // nwpw(0) and nwpw(1) are password boxes, nwpw(2) the hint box of several lines.
    std::array<QWidget*, 3> nwpw{};
    std::array<QPushButton*, 2> cmdPw{};

    QLineEdit* PasswordBox(int Index) const;
    QPlainTextEdit* HintBox() const;
    QString Text(int Index) const;
    void SetText(int Index, const QString& text);

    // Step of the opening: the hint box gets the stored hint; without an administrator row it
    // keeps what it held.
    void LoadHint();

    // 0 "Apply", 1 "X" (close).
    void cmdPw_Click(int Index);

    // The window's look at rest, given to a pressed button.
    std::function<void(QAbstractButton*)> ButtonExit;
    // The window's part of closing, after the password flag has been refreshed: menus enabled
    // and the time clock view back.
    std::function<void()> Closed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void Close();
    void HoldHintLength();

    Program& p_;
};
