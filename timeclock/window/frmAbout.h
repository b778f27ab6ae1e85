#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class frmTimeClock;

namespace ado {
class Connection;
}

// The two columns of the about box's status tab: names on the left, values on the right, line
// for line, each line ended by CR LF; the schema version is followed by an empty line.
struct AboutStatistics {
    QString Names;
    QString Values;
};

// Schema version, employees, pay periods and work sessions of the open database. A count that
// cannot be read, or a query that gives no row, leaves its line out.
AboutStatistics CollectAboutStatistics(ado::Connection& VmAdoCn);

// The about box: version, agreement, and where the database and install folder are with what the
// database holds. Made afresh for each showing; the status is filled when it is shown.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(frmTimeClock& tc, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblVersion = nullptr;
    QTabWidget* SSIndexTab1 = nullptr;
    QLabel* lblDbPath = nullptr;
    QLabel* lblInstallFolder = nullptr;
    std::array<QLabel*, 2> lblStats{};
    QPlainTextEdit* txtVmLicense = nullptr;
    QPushButton* cmdOk = nullptr;

    void Form_Activate();
    void cmdOk_Click();

    // The end-user agreement shown on the second tab.
    static QString LicenseText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    frmTimeClock& tc_;
};
