#pragma once

#include <QString>

// Scratch files and folders of the panel carry a tag naming the machine and the process that made
// them, so a later run recognises what a killed run left behind and removes only that.

// The tag of this run: ".tlscratch-<process id>-<machine>".
QString ScratchTag();

// `base` with this run's tag, in `folder`.
QString ScratchPath(const QString& folder, const QString& base);

// A template for QTemporaryDir in the system's temporary folder, carrying this run's tag.
QString ScratchFolderTemplate();

// Removes from `folder` the tagged files, links and folders (with the files in them) that runs of
// this machine left behind and no live process holds; never another user's, never one of a run
// on another machine sharing the folder. The number removed.
int RemoveScratchLeftovers(const QString& folder);
