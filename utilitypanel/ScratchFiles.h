#pragma once

#include "shared/FileIdentity.h"

#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

// Scratch files and folders of the panel carry a tag naming the machine and the process that made
// them, so a later run recognises what a killed run left behind and removes only that.

// The tag of this run: ".tlscratch-<process id>-<machine>".
QString ScratchTag();

// `base` with this run's tag, in `folder`.
QString ScratchPath(const QString& folder, const QString& base);

// A template for QTemporaryDir in the system's temporary folder, carrying this run's tag.
QString ScratchFolderTemplate();

// A leftover of an ended run of this machine that this run cannot remove: another user's (only its
// maker's next run removes it), or one that would not go.
struct KeptLeftover {
    QString Path;
    QString Owner;
    // The bytes of its files; nullopt where this user may not look inside.
    std::optional<qint64> Size;
};

// Removes from `folder` the tagged files, links and folders (with the files in them) that runs of
// this machine left behind and no live process holds; never another user's, never one of a run
// on another machine sharing the folder. The number removed; `kept`, when given, receives the
// leftovers of ended runs that stay.
int RemoveScratchLeftovers(const QString& folder, std::vector<KeptLeftover>* kept = nullptr);

// A folder of this run's own for work files, made beside what they belong to (0700, under a tagged
// name with a random end, so nobody can foresee it or have put anything there). Nobody else can
// plant a link or a file in it; but whoever may write the folder around it may rename it and put a
// link to a folder of theirs in its place, so its files are reached only through its descriptor
// (Reach), and whatever SQLite and libzip leave beside them (journals, -wal, -shm) goes with the
// folder. Removed, with everything in it, when the object ends; a killed run's folder is a leftover
// RemoveScratchLeftovers knows.
class WorkFolder {
public:
    explicit WorkFolder(const QString& parent);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    // Why the folder could not be made, naming the parent folder.
    QString ErrorString() const { return error_; }
    QString Path() const { return path_; }
    // `name` in the folder by its name, for messages.
    QString FilePath(const QString& name) const;
    // `name` in the folder by a path that leads through the folder's open descriptor: whatever is
    // renamed or put at the folder's name meanwhile, it reaches this very folder.
    QString Reach(const QString& name) const;
    // A new empty file of the folder, made exclusively (never an entry that is already there), with
    // the mode a new file gets; the folder keeps it private. `made`, when given, is what it is; it is
    // held open, like Pin's files, so no other file can take its inode while the folder lives.
    bool MakeFile(const QString& name, QString* why, FileNode* made = nullptr);
    // What the folder's own entry `name` is (never through a link), held open as MakeFile's files
    // are; nullopt when it is no plain file.
    std::optional<FileNode> Pin(const QString& name);
    // True while the folder's name still leads to this very folder.
    bool InPlace() const;

private:
    int fd_ = -1;
    QString path_;
    QString through_;
    QString error_;
    std::vector<int> held_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
