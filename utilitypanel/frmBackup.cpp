/*
 * Drives the backup window: an archive name is chosen, the database is compressed into it, the
 * archive is tested, and only then is its name remembered. Button presses arrive in cmdBkUp_Click,
 * which starts Browse or CompressFiles or leaves the window. The buttons stay live during a run,
 * so cmdBkUp_Click can be entered again while CompressFiles is still working. ZipBusy_ tells it
 * that a run is under way, and AbortRequested_ carries a Cancel back to CompressFiles, which then
 * leaves the window itself.
 */
#include "utilitypanel/frmBackup.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/Twips.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/Launcher.h"
#include "utilitypanel/UtilityProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString Module = QStringLiteral("frmBackup");

} // namespace

frmBackup::frmBackup(UtilityProgram& p, QWidget* parent) : ArchiveWindow(p, parent)
{
    trap::Guard g(Module, QStringLiteral("Form_Load"), {}, trap::OnError::Silent);
    setWindowTitle(QStringLiteral("Tempolark Backup Utility"));
    setObjectName(QStringLiteral("frmBackup"));
    setFixedSize(widgets::ToPixels(6555), widgets::ToPixels(3555));

    LayOut({QRect(105, 75, 1800, 3390), false,
            QStringLiteral("Enter the name of the Zip Archive to which you wish to backup, or browse for it by "
                           "clicking the browse button."),
            QRect(2040, 135, 3975, 600), QRect(2070, 810, 2985, 345), QRect(2100, 2690, 4230, 30),
            QRect(2055, 2850, 4395, 225), QRect(2085, 3180, 4260, 255)});
    // The first argument is the index that cmdBkUp_Click switches on, so button order and cases
    // must stay in step.
    AddButton(0, QStringLiteral("Browse"), 5220, 810);
    AddButton(1, QStringLiteral("Backup Now"), 5220, 1507);
    AddButton(2, QStringLiteral("Cancel"), 5220, 2205);
    for (int i = 0; i < 3; ++i)
        connect(cmdBkUp(i), &QPushButton::clicked, this, [this, i] { cmdBkUp_Click(i); });

    // Offers the archive remembered from earlier, so a repeated backup needs no browsing.
    txtZipArchive_->setText(StoredArchive());
    ZipBusy_ = false;
    FirstActivation_ = true;
}

void frmBackup::Form_Activate()
{
    trap::Guard g(Module, QStringLiteral("Form_Activate"), {}, trap::OnError::Silent);
    FirstActivation_ = false;
    // For "/media/disk/pay.zip" only "/media/disk" is looked for; a missing archive is normal
    // before the first backup. An empty field raises no warning, and the warning does not prevent
    // a backup.
    const QString path = txtZipArchive_->text().trimmed();
    // The archive's folder is where a removable disk would be; its absence is the missing disk.
    if (!path.isEmpty() && !QFileInfo(path).absoluteDir().exists())
        dialogs::MsgBox(QStringLiteral("Make sure the disk is in the drive"), dialogs::Critical | dialogs::OkOnly,
                        QStringLiteral("File Not Found"));
}

void frmBackup::Browse()
{
    trap::Guard g(Module, QStringLiteral("Browse"));
    const auto chosen = dialogs::SaveFileName(QStringLiteral("Backup"), txtZipArchive_->text().trimmed(),
                                              QStringLiteral("Zip archives (*.zip)"), dialogs::ExistingFile::AskToReplace);
    // A cancelled dialog or an empty name leaves the field as it was.
    if (chosen && !chosen->isEmpty())
        txtZipArchive_->setText(WithZipExtension(*chosen));
}

void frmBackup::cmdBkUp_Click(int Index)
{
    trap::Guard g(Module, QStringLiteral("cmdBkUp_Click"), {Index});
    switch (Index) {
    case 0:
        cmdBkUp(2)->setText(QStringLiteral("Done"));
        // A compression under way keeps its archive name: no new path is taken meanwhile.
        if (!ZipBusy_)
            Browse();
        break;
    case 1:
        CompressFiles();
        // Set however CompressFiles ended, also after a failure or when it returned at once
        // because a run was under way.
        cmdBkUp(2)->setText(QStringLiteral("Done"));
        break;
    case 2:
        // When idle this leaves at once. During a run it only raises the flag, because
        // CompressFiles is still using the window and must finish first.
        if (!ZipBusy_)
            OutaHere();
        AbortRequested_ = true;
        break;
    default:
        break;
    }
}

void frmBackup::CompressFiles()
{
    trap::Guard g(Module, QStringLiteral("CompressFiles"), {}, trap::OnError::OwnBox,
                  QStringLiteral("An Error Occured while backing up"));
    // Cancel, Browse and Backup Now stay clickable during a run; a second run never starts on top.
    if (ZipBusy_)
        return;
    if (p_.DbFilePath.isEmpty()) {
        dialogs::MsgBox(QStringLiteral("The path to the database is unknown"), dialogs::Critical | dialogs::OkOnly,
                        QStringLiteral("Unable to Backup"));
        OutaHere();
        return;
    }
    // Checked before the run is marked busy, so a refusal leaves the window ready for another try.
    if (!LockStillHeld(p_, QStringLiteral("Backed Up")))
        return;
    // The name is read once, so the archive written and the location remembered at the end are the
    // same text.
    const QString archive = txtZipArchive_->text();
    const QString dbName = QFileInfo(p_.DbFilePath).fileName();
    // The whole run, test included, counts as busy: Cancel only asks it to stop, and neither Browse nor
    // Backup Now starts anything until it is over.
    ZipBusy_ = true;
    RunHooks hooks;
    // `dbName` is captured by reference, so these hooks must not outlive this call.
    hooks.StepStarted = [this, &dbName](RunStep step) {
        switch (step) {
        case RunStep::Snapshot: StartStep(QStringLiteral("Copying: ") + dbName, true); break;
        case RunStep::Compression: StatusPrefix_ = QStringLiteral("Compressing: "); StartStep(StatusPrefix_ + dbName, true); break;
        case RunStep::ArchiveTest: StartStep(QStringLiteral("Verifying Zipfile Integrity"), true); break;
        case RunStep::DatabaseCheck:
            StatusPrefix_ = QStringLiteral("Verifying Integrity: ");
            StartStep(StatusPrefix_ + dbName, false);
            break;
        // These steps have no display in a backup.
        case RunStep::Extraction:
        case RunStep::Replacement: break;
        }
    };
    hooks.FileStarted = [this](const QString& name) { lblStatus_->setText(StatusPrefix_ + PlainName(name)); };
    hooks.Statistics = [this](double percent) { Statistics(percent); };
    hooks.ProcessMessages = [this] { return ProcessMessages(); };
    const zipfile::Result compressed = BackupDatabase(p_.DbFilePath, archive, hooks, ProgramFiles(p_.ThisDir));
    // The test is skipped after a failure or a Cancel, and `tested` then merely repeats the
    // compression result. The checks below therefore have to keep their order: abort, compression,
    // test. With Cancel pressed during compression, the window goes away without an error box.
    const zipfile::Result tested = compressed.Succeeded() && !AbortRequested_ ? TestArchive(hooks) : compressed;
    // Cleared before any message or OutaHere, so that from here on the buttons act as they do when
    // idle.
    ZipBusy_ = false;
    EndProgress();

    // A run stopped on the way has nothing to show: an earlier archive of that name stays as it was
    // when nothing was written, and an archive not tested to its end is not remembered.
    if (AbortRequested_) {
        lblStatus_->setText(QString());
        OutaHere();
        return;
    }
    if (!compressed.Succeeded()) {
        lblStatus_->setText(QStringLiteral("Files cannot be compressed."));
        // The result's own text follows after a blank line, so the box also gives the reason.
        dialogs::MsgBox(QStringLiteral("Files cannot be compressed.") + QStringLiteral("\r\n\r\n") + compressed.Text,
                        dialogs::Critical | dialogs::OkOnly, UtilityPanelTitle);
        return;
    }
    if (!tested.Succeeded()) {
        lblStatus_->setText(QStringLiteral("Integrity Test Failed."));
        DecodeSaxZipError(tested);
        return;
    }
    lblStatus_->setText(QStringLiteral("Integrity Test Passed; Backup Completed"));
    cmdBkUp(2)->setText(QStringLiteral("Done"));
    // Only an archive that was written and tested becomes the remembered location.
    SaveLocalMachineSetting(QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("ZipArchive"),
                            archive);
    SaveCurrentUserSetting(QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("ZipArchive"),
                           archive);
}

zipfile::Result frmBackup::TestArchive(const RunHooks& hooks)
{
    trap::Guard g(Module, QStringLiteral("TestArchive"));
    // Reads the archive name from the field again, so the field must still hold the name that
    // CompressFiles wrote to.
    return TestBackup(txtZipArchive_->text(), QFileInfo(p_.DbFilePath).fileName(), hooks);
}

QString frmBackup::DecodeSaxZipError(const zipfile::Result& error)
{
    trap::Guard g(Module, QStringLiteral("DecodeSaxZipError"), {error.Code});
    // The result's own text is preferred; the general text for the code is used only when there is
    // none.
    const QString text = error.Text.isEmpty() ? zipfile::ErrorText(error.Code) : error.Text;
    dialogs::MsgBox(text, dialogs::Critical | dialogs::OkOnly, QStringLiteral("Error"));
    return text;
}
