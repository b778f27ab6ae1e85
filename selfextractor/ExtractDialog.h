#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace sfx {

inline const QString DialogCaption = QStringLiteral("Self-extracting zip archive");
inline const QString ResultTitle = QStringLiteral("Self-extracting archive");
inline const QString BrowseTitle = QStringLiteral("Please select the directory your want to extract files to.");
// The longest target folder the front end takes; a longer one is refused, never cut.
inline constexpr int TargetFolderLimit = 255;

// Asks for the folder to extract into. Accepted only with a target folder that exists (made here when
// missing); `TargetFolder` is then its absolute path. The folder offered at first is a new one of this
// user's own inside their temporary folder, so nobody else can have planted anything in it.
class ExtractDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExtractDialog(QWidget* parent = nullptr);
    // The offered folder goes again when it was not used and is still empty.
    ~ExtractDialog() override;

    QString TargetFolder() const { return target_; }
    // The folder made for this run; empty when none could be made.
    QString OfferedFolder() const { return offered_; }

    QLineEdit* FolderEdit() const { return txtFolder_; }
    QPushButton* BrowseButton() const { return cmdBrowse_; }
    QPushButton* UnzipButton() const { return cmdUnzip_; }
    QPushButton* CancelButton() const { return cmdCancel_; }

private:
    void LayOut();
    void Browse();
    void Unzip();
    // Makes the typed folder ready to take the archive (creating it when missing); the reason it cannot
    // be used, empty when it can.
    QString PrepareTarget(const QString& text) const;

    QLabel* icon_ = nullptr;
    QLabel* lblIntro_ = nullptr;
    QLabel* lblFolder_ = nullptr;
    QLineEdit* txtFolder_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdUnzip_ = nullptr;
    QString offered_;
    QString target_;
};

} // namespace sfx
