#pragma once

#include "platform/process/DiskWrites.h"
#include "platform/process/PlainFile.h"

#include <QString>
#include <QStringList>

#include <functional>

// Readers of the three settings stores, and the writer of the location files, used by both programs.
// The registry readers never fail: anything unusable gives the default. The location files are
// one-line text files named after the setting plus ".txt" in the program folder; callers pass
// "Zip" as the default, so "Zip" means "not found".

// The value of the per-user store, or DefltValue when it is missing, empty, 255 characters or
// longer, or the store is read-only.
QString GetCurrentUserSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                              const QString& DefltValue);
// Several values of one section, each as GetCurrentUserSetting gives it, read at once: a window
// that reads a group of settings at every fill reads the store once. `DefltValues` holds one
// default per name.
QStringList GetCurrentUserSettings(const QString& AppProductName, const QString& sSection, const QStringList& sValueNames,
                                   const QStringList& DefltValues);
// The same from the machine store. That store is looked at only where this user may also write
// it; anyone else gets DefltValue.
QString GetLocalMachineSetting(const QString& AppProductName, const QString& sSection, const QString& sValueName,
                               const QString& DefltValue);

// The value kept in `fName`.txt of `appFolder`, less its closing line break; DfltWrd when there is
// no such file, and after the "GetFromFolder Error:" box when it cannot be read.
QString GetFromLocalFolder(const QString& appFolder, const QString& fName, const QString& DfltWrd);
// The steps of a location file's replacement that a test may replace: the look at what stands under
// the name, and the writing of the new copy.
struct LocationFileSteps {
    std::function<QString(const QString& path)> LookAt = process::OddEntryAt;
    process::WriteCall Write;
};

// Replaces `fName`.txt of `appFolder` with `wrd` and a CR LF; "1" when written, "0" when not.
// A location file that cannot be replaced (read-only, or its folder refuses changes) is left as it
// was, after the permission message. The new copy is made whole beside the old file under a name of
// its own and then renamed over it, so the name is replaced itself and never followed: whatever
// stands there by then (a link, a FIFO) goes, and what a link led to stays as it was. The new copy
// takes the old file's group and mode (and owner where this process may give it); where it cannot,
// the old file stays and the box says why. Where the folder refuses changes but the file itself may
// be written, it is written in place, as the plain file it is, and flushed.
QString SaveToLocalFolder(const QString& appFolder, const QString& fName, const QString& wrd,
                          const LocationFileSteps& steps = {});

// How a location file's replacement ended, for a caller that tells the person itself.
struct LocationFileResult {
    enum Kind {
        Written,
        ReadOnly, // the file is read-only, or its folder refuses the new copy: the permission message
        Refused,  // anything else: Number and Why, as the "SaveToFolder Error:" box words it
    };
    Kind Outcome = Written;
    int Number = 0;
    QString Why;
    // This user may not change the file or make one in its folder.
    bool NotAllowed = false;
};
// SaveToLocalFolder without its boxes.
LocationFileResult WriteLocationFile(const QString& appFolder, const QString& fName, const QString& wrd,
                                     const LocationFileSteps& steps = {});
// The box SaveToLocalFolder shows for a write that did not end Written.
void ShowLocationFileFailure(const QString& appFolder, const QString& fName, const LocationFileResult& result);
// Writes a copy of a value the settings keep already (a location chosen before, found at start): a
// folder that refuses it is only logged, since every start would show the same box about a file
// nobody asked for then. True when written.
bool SaveCopyToLocalFolder(const QString& appFolder, const QString& fName, const QString& wrd);
