#pragma once

#include "timeclock/window/Gates.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
struct Program;

// The login dialog of both gates: an administrator password checked against the database, or an
// employee's clock password handed in by the caller. Made anew for each use.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    frmLogin(Program& p, const LoginHooks& hooks, QWidget* parent = nullptr);

    QString LoginMode;
    bool PasswordOk = false;
    QString LoginEmpName;
    QString LoginEmpPwd;

    std::array<QLabel*, 2> lblLabels{};
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOk_Click();
    void cmdCancel_Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    void ShowWho();
    void WhyMe();
    void Retry();
    void Leave();
    static void SetHoverLook(QPushButton* button, bool hovered);

    Program& p_;
    LoginHooks hooks_;
};
