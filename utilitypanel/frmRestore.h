#pragma once

#include "platform/zip/ZipArchive.h"
#include "utilitypanel/ArchiveWindow.h"

#include <QDateTime>

#include <functional>
#include <vector>

class QTableView;
namespace widgets {
class StringTable;
}

// Lists a backup archive and restores the database from it.
class frmRestore : public ArchiveWindow {
    Q_OBJECT
public:
    frmRestore(UtilityProgram& p, QWidget* parent = nullptr);

    // False when the window closed itself while loading (no database path): it is not shown then.
    bool Loaded() const { return loaded_; }

    void cmdBkUp_Click(int Index);
    void Browse();
    void ListFiles();
    void RestoreFiles();

    QTableView* tdbFileList() const { return tdbFileList_; }
    const widgets::StringTable& FileArray() const { return *FileArray_; }
    int FileCount() const { return FileCount_; }
    // The clock a restore reads for the dated name of the database it keeps; tests set it.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

protected:
    void Form_Activate() override;

private:
    void ClearSelection();

    QTableView* tdbFileList_ = nullptr;
    widgets::StringTable* FileArray_ = nullptr;
    std::vector<zipfile::Entry> entries_;
    int FileCount_ = 0;
    // The archive of the last listing: a restore reads it even when the path box changed since.
    QString listedArchive_;
    bool loaded_ = true;
};
