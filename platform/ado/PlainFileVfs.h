#pragma once

#include <QString>

namespace ado {

// The SQLite layer every database file of the programs is opened through: the database, its journal,
// -wal and every other file SQLite opens by a name. Where someone who may write the folder put
// something else than a plain file under such a name (a link, a FIFO, a folder, a device), it is not
// opened: SQLite would wait for ever on a FIFO, and the statement that needed the file fails instead
// with SQLITE_CANTOPEN, before anything is written. A name nothing stands under is left to SQLite,
// which makes the file without following a link.
// Made on the first call and made SQLite's default then, so every connection of the process takes it,
// also one opened by a plain sqlite3_open; null when SQLite has no layer of its own to build on.
const char* PlainFileVfs();

// What the layer last refused on this thread ("<path> is a FIFO, ..."), once: empty when it has
// refused nothing since the last open it was asked for or the last call. What SQLite then reports
// (it could not open "the database file", or could not play a journal back, or read it) is this.
QString TakeRefusedFile();
// True for the failures SQLite reports for a file it could not open (SQLITE_CANTOPEN, _READONLY, _IOERR).
bool IsOpenFailure(int code);

}
