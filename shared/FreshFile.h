#pragma once

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// A work file made anew in a folder that others may write: created exclusively (never an entry that
// is already there, never through a link) under a name nobody could foresee, readable and writable by
// its maker alone unless `mode` (less the process's umask) opens it to others. The descriptor is
// closed with the object; the file stays unless Remove is called.
class FreshFile {
public:
    // Makes "<folder>/<stem>.<random>"; IsOpen says whether it worked, Error why not.
    FreshFile(const QString& folder, const QString& stem, mode_t mode = 0600);
    ~FreshFile();
    FreshFile(const FreshFile&) = delete;
    FreshFile& operator=(const FreshFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    QString Path() const { return path_; }
    QString Error() const { return error_; }
    // The system's error number of the failed make; 0 while it worked.
    int ErrorNumber() const { return errorNumber_; }

    // See GiveRightsOf.
    bool TakeRightsOf(const struct stat& old) const;

    // True while the name still leads to the file this object made: whatever else was put under
    // the name since is somebody else's and is never removed or renamed in its place.
    bool StillNamed() const;
    // Removes the file when the name still leads to it.
    void Remove();

private:
    int fd_ = -1;
    QString path_;
    QString error_;
    int errorNumber_ = 0;
};

// Gives the file open as `fd` the owner (where this process may give it away), the group and the mode
// of the file `old` describes, which it is to replace, so everybody who shares the folder keeps the
// access they had. False when the group or the mode cannot be given (not a member of that group).
bool GiveRightsOf(int fd, const struct stat& old);
