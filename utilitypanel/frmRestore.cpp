/*
 * Lets a person pick entries from a zip backup and puts the database back from them. Form_Activate
 * or Browse leads to ListFiles, which fills the table and entries_ row for row. Buttons reach
 * cmdBkUp_Click by index, and RestoreFiles turns the selected rows back into entries, checks them
 * and calls RestoreDatabase. ZipBusy_ and AbortRequested_ tie a running restore to the buttons:
 * the first shuts out every button but Cancel, the second records that Cancel was pressed.
 */
#include "utilitypanel/frmRestore.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/Twips.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/UtilityProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace {

const QString Module = QStringLiteral("frmRestore");
const QString CrLf = QStringLiteral("\r\n");

void UnknownPathBox()
{
    dialogs::MsgBox(QStringLiteral("The path to the database is unknown"), dialogs::Critical | dialogs::OkOnly,
                    QStringLiteral("Unable to Backup"));
}

} // namespace

// Builds all the controls before it looks at the database path, so they exist even when it gives
// up. The caller must ask Loaded() before showing the window.
frmRestore::frmRestore(UtilityProgram& p, QWidget* parent) : ArchiveWindow(p, parent)
{
    trap::Guard g(Module, QStringLiteral("Form_Load"), {}, trap::OnError::Silent);
    setWindowTitle(QStringLiteral("Tempolark Restore Utility"));
    setObjectName(QStringLiteral("frmRestore"));
    setFixedSize(widgets::ToPixels(6555), widgets::ToPixels(3525));

    LayOut({QRect(90, 90, 1800, 3390), true,
            QStringLiteral("Enter the name of the Zip Archive from which you wish to restore, or browse for it by "
                           "clicking the browse button."),
            QRect(2040, 75, 3975, 540), QRect(2010, 615, 2985, 345), QRect(2040, 2735, 4230, 30),
            QRect(2055, 2880, 4200, 210), QRect(2025, 3180, 4260, 255)});
    FileArray_ = new widgets::StringTable(this);
    // The headings stand from the start, so an archive listed later shows them.
    FileArray_->ReDim(0, 2);
    FileArray_->SetColumnTitle(0, QStringLiteral("File"));
    FileArray_->SetColumnTitle(1, QStringLiteral("Date"));
    tdbFileList_ = new QTableView(this);
    tdbFileList_->setObjectName(QStringLiteral("tdbFileList"));
    tdbFileList_->setGeometry(widgets::TwipsRect(2010, 1035, 2985, 1560));
    tdbFileList_->setModel(FileArray_);
    tdbFileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // selectedRows() in RestoreFiles returns only rows selected in full, so a click has to take
    // both columns.
    tdbFileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tdbFileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tdbFileList_->verticalHeader()->hide();
    tdbFileList_->horizontalHeader()->setStretchLastSection(true);
    tdbFileList_->hide();
    // The first argument is the index cmdBkUp_Click switches on, not the position: Select All is 3
    // but stands second, at 1023, and Cancel is 2 but stands last, at 2250.
    AddButton(0, QStringLiteral("Browse"), 5160, 615);
    AddButton(3, QStringLiteral("Select All"), 5160, 1023);
    AddButton(4, QStringLiteral("UnSelect All"), 5160, 1431);
    AddButton(1, QStringLiteral("RestoreNow"), 5160, 1839);
    AddButton(2, QStringLiteral("Cancel"), 5160, 2250);
    for (int i = 0; i < 5; ++i)
        connect(cmdBkUp(i), &QPushButton::clicked, this, [this, i] { cmdBkUp_Click(i); });

    if (p_.DbFilePath.isEmpty()) {
        UnknownPathBox();
        loaded_ = false;
        return;
    }
    txtZipArchive_->setText(StoredArchive());
    ZipBusy_ = false;
    FirstActivation_ = true;
}

// Lists the archive named in the path box when the window comes up. FirstActivation_ is cleared
// once there is an answer: no path given, file missing, or listing tried. A missing folder alone,
// such as E:\backups with no E: drive, returns with the flag still set.
void frmRestore::Form_Activate()
{
    trap::Guard g(Module, QStringLiteral("Form_Activate"), {}, trap::OnError::Silent);
    const QString path = txtZipArchive_->text().trimmed();
    if (path.isEmpty()) {
        FirstActivation_ = false;
        return;
    }
    // The archive's folder is where a removable disk would be; its absence is the missing disk,
    // and the next activation looks again.
    if (!QFileInfo(path).absoluteDir().exists()) {
        dialogs::MsgBox(QStringLiteral("Make sure the disk is in the drive"), dialogs::Critical | dialogs::OkOnly,
                        path + QStringLiteral(" Not Found"));
        return;
    }
    if (!QFileInfo(path).isFile())
        dialogs::MsgBox(QStringLiteral("Make sure the correct disk is in the drive"),
                        dialogs::Information | dialogs::OkOnly, QStringLiteral("Zip Archive Not Found"));
    else
        ListFiles();
    FirstActivation_ = false;
}

// Cancelling the dialog leaves the path box as it was, yet a path in the box is still listed
// again. So a path typed by hand can be listed this way, and an earlier selection is lost with the
// rebuilt table.
void frmRestore::Browse()
{
    trap::Guard g(Module, QStringLiteral("Browse"));
    const auto chosen = dialogs::OpenFileName(QStringLiteral("Restore"), txtZipArchive_->text().trimmed(),
                                              QStringLiteral("Zip archives (*.zip)"));
    if (chosen && !chosen->isEmpty())
        txtZipArchive_->setText(WithZipExtension(*chosen));
    if (!txtZipArchive_->text().isEmpty())
        ListFiles();
}

// Throws the old listing away before reading the new one, so a failed or empty read leaves a
// hidden table, a count of 0 and no entries, and nothing old can be selected for restoring.
void frmRestore::ListFiles()
{
    trap::Guard g(Module, QStringLiteral("ListFiles"));
    FileCount_ = 0;
    tdbFileList_->hide();
    FileArray_->Clear();
    entries_.clear();
    listedArchive_ = txtZipArchive_->text();
    std::vector<zipfile::Entry> listed;
    const zipfile::Result read = zipfile::List(listedArchive_, &listed);
    // A damaged archive is not an empty one: the person is told which it is.
    if (!read.Succeeded()) {
        dialogs::MsgBox(read.Text + CrLf + CrLf + QStringLiteral("Nothing can be restored from it."),
                        dialogs::Critical | dialogs::OkOnly, QStringLiteral("Archive Cannot Be Read"));
        return;
    }
    FileCount_ = static_cast<int>(listed.size());
    if (FileCount_ < 1) {
        dialogs::MsgBox(QStringLiteral("Archive is empty"), dialogs::Information | dialogs::OkOnly,
                        QStringLiteral("No Files Found"));
        return;
    }
    // Plain QString order goes by character code, so B.mdb comes before a.mdb. Entries with the
    // same name keep their archive order.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const zipfile::Entry& a, const zipfile::Entry& b) { return a.Name < b.Name; });
    // From here table row n and entries_[n] are the same entry. RestoreFiles looks entries up by
    // row, so neither may be sorted or filtered alone.
    entries_ = std::move(listed);
    FileArray_->ReDim(FileCount_, 2);
    for (int row = 0; row < FileCount_; ++row) {
        const zipfile::Entry& e = entries_[static_cast<size_t>(row)];
        FileArray_->SetValue(row, 0, e.Name);
        const QDate d = e.Modified.date();
        FileArray_->SetValue(row, 1, d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString());
    }
    tdbFileList_->show();
}

// Handles pending events before it returns, so clicks can arrive inside this call. A caller that
// must not be re-entered keeps ZipBusy_ set around it, as RestoreFiles does.
void frmRestore::ClearSelection()
{
    tdbFileList_->clearSelection();
    QCoreApplication::processEvents();
}

void frmRestore::cmdBkUp_Click(int Index)
{
    trap::Guard g(Module, QStringLiteral("cmdBkUp_Click"), {Index}, trap::OnError::Silent);
    // A finished restore leaves this button reading Done; the next click on any button puts Cancel
    // back first.
    cmdBkUp(2)->setText(QStringLiteral("Cancel"));
    if (ZipBusy_ && Index != 2)
        return; // the list is never rebuilt nor a second extraction started under a running one
    switch (Index) {
    case 0:
        Browse();
        cmdBkUp(2)->setText(QStringLiteral("Cancel"));
        break;
    case 1:
        RestoreFiles();
        break;
    case 2:
        // During a run this only leaves a mark, since closing here would pull the window from
        // under RestoreFiles, which sees to the closing once the run has ended. With no run going
        // the window closes at once.
        AbortRequested_ = true;
        if (!ZipBusy_)
            OutaHere();
        break;
    case 3:
        if (FileCount_ >= 1)
            tdbFileList_->selectAll();
        break;
    case 4:
        ClearSelection();
        break;
    default:
        break;
    }
}

// Works in three stages: sort the selected rows into wanted and refused, stop if even one is
// refused, then run RestoreDatabase for the wanted names. The database is not touched until the
// whole selection has passed.
void frmRestore::RestoreFiles()
{
    trap::Guard g(Module, QStringLiteral("RestoreFiles"));
    QModelIndexList rows = tdbFileList_->selectionModel() ? tdbFileList_->selectionModel()->selectedRows()
                                                          : QModelIndexList();
    if (rows.isEmpty()) {
        dialogs::MsgBox(QStringLiteral("First you must select the files you wish to restore."),
                        dialogs::Information | dialogs::OkOnly, QStringLiteral("Restore which files?"));
        return;
    }
    if (p_.DbFilePath.isEmpty()) {
        UnknownPathBox();
        OutaHere();
        return;
    }
    const QString dbName = QFileInfo(p_.DbFilePath).fileName();
    QStringList refused;
    QStringList wanted;
    for (const QModelIndex& row : rows) {
        const zipfile::Entry& e = entries_.at(static_cast<size_t>(row.row()));
        // The link test comes before the folder test, so a refused entry that is both is named as
        // a link. One refused entry is enough to stop the wanted ones too.
        if (IsRestorableEntry(e.Name, e.IsLink, e.IsFolder, dbName))
            wanted << e.Name;
        else if (e.IsLink)
            refused << e.Name + QStringLiteral(": a link, not a file");
        else if (e.IsFolder)
            refused << e.Name + QStringLiteral(": a folder, not a file");
        else
            refused << e.Name;
    }
    // An archive that carries anything a backup never writes is not one of ours: none of it is taken.
    if (!refused.isEmpty()) {
        lblStatus_->setText(QStringLiteral("Nothing was restored."));
        dialogs::MsgBox(QStringLiteral("Only the database file ") + dbName
                            + QStringLiteral(" can be restored. Nothing was restored, because the selection holds:")
                            + CrLf + refused.join(CrLf),
                        dialogs::Critical | dialogs::OkOnly, QStringLiteral("Unable to Restore"));
        return;
    }

    // The hook below holds a reference to this and reads it when a step starts, so the loop must
    // set it before each RestoreDatabase call.
    QString current;
    RunHooks hooks;
    hooks.StepStarted = [this, &dbName, &current](RunStep step) {
        switch (step) {
        case RunStep::Extraction: StartStep(PlainName(current), true); break;
        case RunStep::DatabaseCheck: StartStep(QStringLiteral("Checking: ") + dbName, false); break;
        case RunStep::Replacement: StartStep(QStringLiteral("Replacing: ") + dbName, false); break;
        case RunStep::Snapshot:
        case RunStep::Compression:
        case RunStep::ArchiveTest: break;
        }
    };
    hooks.FileStarted = [this](const QString& name) { lblStatus_->setText(PlainName(name)); };
    hooks.Statistics = [this](double percent) { Statistics(percent); };
    hooks.ProcessMessages = [this] { return ProcessMessages(); };
    ZipBusy_ = true;
    RestoreOutcome outcome;
    // There is at least one name here: some row was selected and none was refused. The first
    // failure ends the loop, so outcome is that failure or the last success.
    for (const QString& entry : wanted) {
        current = entry;
        outcome = RestoreDatabase(listedArchive_, entry, p_.DbFilePath, hooks,
                                  [this] { return LockStillHeld(p_, QStringLiteral("Restored")); }, Now(), p_.Steps);
        if (!outcome.Restored)
            break;
    }
    EndProgress();
    lblStatus_->setText(outcome.Restored ? QStringLiteral("Finished") : QStringLiteral("Nothing was restored."));
    // Still busy while the selection is cleared: that lets the window's events run, and no click
    // may start another run before this one has said how it ended.
    ClearSelection();
    ZipBusy_ = false;
    // A Cancel pressed during the run takes effect here. The method goes on after OutaHere: a
    // restore that had already succeeded is still reported, while a stopped one ends without an
    // error box.
    if (AbortRequested_)
        OutaHere();
    if (!outcome.Restored) {
        if (!outcome.Cancelled && !AbortRequested_)
            dialogs::MsgBox(QStringLiteral("The database was not restored; it is as it was.") + CrLf + CrLf + outcome.Why,
                            dialogs::Critical | dialogs::OkOnly, QStringLiteral("Unable to Restore"));
        return;
    }
    cmdBkUp(2)->setText(QStringLiteral("Done"));
    QString text = QStringLiteral("The database has been restored from ") + QDir::toNativeSeparators(listedArchive_);
    if (!outcome.KeptAs.isEmpty())
        text += CrLf + CrLf + QStringLiteral("The database it replaced is kept as") + CrLf + QDir::toNativeSeparators(outcome.KeptAs);
    if (p_.LockTakenAgain)
        text += CrLf + CrLf + LockTakenAgainText(p_.DbFilePath);
    dialogs::MsgBox(text, dialogs::Information | dialogs::OkOnly, QStringLiteral("Finished"));
}
