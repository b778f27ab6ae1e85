#pragma once

#include <QDialog>
#include <QRect>

#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct UtilityProgram;

// What the backup and restore windows share: the archive path box, the status line, the progress
// bar, the button array with its hover look, and the running-work flags.
class ArchiveWindow : public QDialog {
    Q_OBJECT
public:
    ArchiveWindow(UtilityProgram& p, QWidget* parent);

    QLineEdit* txtZipArchive() const { return txtZipArchive_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QProgressBar* ProgressBar() const { return ProgressBar_; }
    QPushButton* cmdBkUp(int index) const { return cmdBkUp_.at(static_cast<size_t>(index)); }
    bool ZipBusy() const { return ZipBusy_; }
    bool AbortRequested() const { return AbortRequested_; }

    // Hides the window, which ends its modal showing.
    void OutaHere();

protected:
    // Where the controls the two windows share sit, in twips.
    struct Layout {
        QRect SidePanel;
        bool Restore = false; // which side picture
        QString Prompt;
        QRect PromptBox;
        QRect ArchiveBox;
        QRect Separator;
        QRect Status;
        QRect Progress;
    };
    void LayOut(const Layout& layout);
    void AddButton(int index, const QString& caption, int left, int top);
    // The stored archive location: machine store, else per-user store, else the default.
    static QString StoredArchive();
    // The archive path a file dialog gave, trimmed, with ".zip" added when it does not end so.
    static QString WithZipExtension(const QString& chosen);
    // The part of a name after its last separator.
    static QString PlainName(const QString& name);
    // Lets queued window events run (so Cancel is seen) and answers whether to stop.
    bool ProcessMessages();
    void Statistics(double totalPercent);
    // A long step begins: its text in the status line and its bar from the start, or a bar that
    // only moves to show the work goes on where the step cannot tell how far it is.
    void StartStep(const QString& text, bool measured);
    // No bar is left standing once the work is over.
    void EndProgress();
    void showEvent(QShowEvent* event) override;
    virtual void Form_Activate() = 0;
    // The instruction takes the lines its text needs in the fonts at hand; what stands below it
    // moves down and the window grows by as much.
    void FitPrompt();

    UtilityProgram& p_;
    QLineEdit* txtZipArchive_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    std::vector<QPushButton*> cmdBkUp_;
    QLabel* prompt_ = nullptr;
    QLabel* side_ = nullptr;
    bool promptFitted_ = false;
    bool AbortRequested_ = false;
    bool ZipBusy_ = false;
    bool FirstActivation_ = true;
};
