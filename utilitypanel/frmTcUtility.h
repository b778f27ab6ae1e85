/*
 * Declares the panel window, whose buttons, labels and tip state are set up in the constructor and
 * then driven by clicks or by calls from outside.
 */
#pragma once

#include <QWidget>

#include <array>
#include <random>

class QLabel;
class QPushButton;
struct UtilityProgram;

// The utility panel's one window: five start buttons, a tip and a comment line.
class frmTcUtility : public QWidget {
    Q_OBJECT
public:
    explicit frmTcUtility(UtilityProgram& p, QWidget* parent = nullptr);

    void TurnOnStartButtons(const QString& btn);
    void TurnOffStartButtons(const QString& btn);
    void DoNextTip();
    void SetComment(const QString& text);
    QString Comment() const;

    void cmdStarter_Click(int Index);
    void lblTipText_Click() { DoNextTip(); }
    void lbComment_Click();
    void CompactDb();

    // Throws std::out_of_range for an index outside 0 to 4.
    QPushButton* cmdStarter(int index) const { return cmdStarter_.at(static_cast<size_t>(index)); }
    QLabel* lblTipText() const { return lblTipText_; }
    QLabel* lbComment() const { return lbComment_; }
    int LastTip() const { return LastTip_; }

private:
    void SetStartButton(const QString& btn, bool enabled);
    void ShowModalWindow(const QString& operation, bool backup);

    // Held by reference, so the program object must outlive the window.
    UtilityProgram& p_;
    std::array<QPushButton*, 5> cmdStarter_{};
    QLabel* lblTipText_ = nullptr;
    QLabel* lbComment_ = nullptr;
    // Number of the tip on show; 201 stands for none yet.
    int LastTip_ = 201;
    std::mt19937 random_;
};
