#pragma once

#include "platform/widgets/Panel3D.h"
#include "timeclock/reports/ReportPage.h"
#include "timeclock/reports/YtdSummary.h"

#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct PrintContext;
struct Program;

inline const QString BadYearTitle = QStringLiteral("Bad Year");
inline const QString BadYearText = QStringLiteral("Enter the year as four digits");
inline const QString DeleteWarningTitle = QStringLiteral("Warning: you are about to permanently delete data");
inline const QString PurgeQuestionTitle = QStringLiteral("Delete This Year's Data");

// The annual summary panel that the main window puts into its first pane: the year, the tick
// that deletes the year's rows once the summary has printed, and the two reports.
class YtdRptPan : public widgets::Panel3D {
    Q_OBJECT
public:
    explicit YtdRptPan(Program& p, QWidget* parent = nullptr);

    QLabel* lblAsOf = nullptr;
    QLineEdit* txtAsOfDate = nullptr;
    QCheckBox* cbxDeleteWhenDone = nullptr;
    // 0 "Month By Month", 1 "Qtr By Qtr", 2 the close button.
    std::array<QPushButton*, 3> cmdYtdRpt{};

    // Step of the opening: this year in the year box and the tick cleared, so a routine summary
    // never deletes a year by a tick left from last time.
    void Open();
    void cmdYtdRpt_Click(int Index);
    void cbxDeleteWhenDone_Click(bool Value);
    // Prints the summary of the year; with the tick, and once the report has printed whole, asks
    // whether to delete the year's rows. A text for the status line when there is something to tell.
    QString RptYtdSummary(YtdReportType RptType, int year);

    // Set by the window: the print layer, the progress display, the looks of a clicked button and
    // of the tick box at rest, the window's part of closing, and the status line.
    PrintContext* Printing = nullptr;
    std::function<ReportProgress()> Progress;
    std::function<void(QAbstractButton*)> ButtonClick;
    std::function<void(QAbstractButton*)> ButtonExit;
    std::function<void()> Closed;
    std::function<void(const QString&)> StatusMsg;

private:
    QString Purge(int year, const YtdSummary& summary);
    void Close();

    Program& p_;
    bool running_ = false;
};
