#pragma once

#include "platform/widgets/Panel3D.h"

#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The pay-period panel the main window puts into its first pane: the period's ending date, the
// detail and export switches, the export format, and the proof, final and close buttons. What
// the buttons run belongs to the window (cmdRpts_Click).
class RptPanel : public widgets::Panel3D {
    Q_OBJECT
public:
    explicit RptPanel(QWidget* parent = nullptr);

    // 0 proof, 1 close ("X"), 2 final.
    std::array<QPushButton*, 3> cmdRpts{};
    QLabel* lblRpts = nullptr;
    QLineEdit* txtPpEnding = nullptr;
    QCheckBox* cbxIncludeDetail = nullptr;
    QCheckBox* cbxExport = nullptr;
    QComboBox* cmboExportTo = nullptr;

    // The format list is shown exactly while the export box is ticked.
    void cbxExport_Click(int Value);

    // "ExportTo" and "Exportcbx" of the per-user settings, into the boxes and back.
    void LoadExportSettings();
    void SaveExportSettings() const;

    // False, after the "Bad Date" box, when the date box holds no date (or a time of day).
    bool DateCheck() const;

    // Holds the buttons while a run works, so a second run cannot start inside the first.
    void SetRunning(bool running);
};

inline const QString BadDateTitle = QStringLiteral("Bad Date");
inline const QString BadDateText = QStringLiteral("Pay Perioid Ending Date is invalid");
inline const QString ClosePeriodTitle = QStringLiteral("WARNING: This will close the Pay Period");
