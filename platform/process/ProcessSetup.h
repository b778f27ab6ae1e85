#pragma once

// What every program of the system sets up for its own process before anything else, so the
// three behave alike whatever their start.
namespace process {

// A file-size limit (`ulimit -f`) reached while writing a report, an export, an archive or a log
// would otherwise end the program at once through SIGXFSZ, without a word and with the file half
// written. Ignored, the write fails with "File too large" and the writer reports it as it reports a
// full disk. A program this one starts (the unpacker, the clock) inherits the same treatment.
void SetUpProcess();

}
