#pragma once

#include "platform/zip/ZipArchive.h"
#include "utilitypanel/ArchiveWindow.h"
#include "utilitypanel/BackupRestore.h"

// Backs the database up into a zip archive, tests the archive and remembers where it is.
class frmBackup : public ArchiveWindow {
    Q_OBJECT
public:
    frmBackup(UtilityProgram& p, QWidget* parent = nullptr);

    void cmdBkUp_Click(int Index);
    void Browse();
    void CompressFiles();
    zipfile::Result TestArchive(const RunHooks& hooks = {});

protected:
    void Form_Activate() override;

private:
    QString DecodeSaxZipError(const zipfile::Result& error);

    QString StatusPrefix_;
};
