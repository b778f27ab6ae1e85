#pragma once

#include <sys/resource.h>

// Caps the size of every file this process writes, as a full disk stops a writer part-way: the
// system takes a write up to the cap and refuses the rest with "File too large". The signal the
// system sends then is left as the test program's start set it, the programs' own way
// (process::SetUpProcess), so a program that did not set it up would end here as it would for a
// person. The previous limit comes back when this one goes out of scope.
class FileSizeLimit {
public:
    FileSizeLimit() { ::getrlimit(RLIMIT_FSIZE, &previous_); }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Cap(rlim_t bytes)
    {
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_ {};
};
