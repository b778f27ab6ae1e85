#pragma once

#include <csignal>
#include <sys/resource.h>

// Caps the size of every file this process writes, as a full disk stops a writer part-way: the
// system takes a write up to the cap and refuses the rest with "File too large". SIGXFSZ is
// ignored meanwhile, so the write fails instead of ending the process. Everything is put back
// when the limit goes out of scope.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &previousAction_);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
    }
    ~FileSizeLimit()
    {
        Lift();
        ::sigaction(SIGXFSZ, &previousAction_, nullptr);
    }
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
    struct sigaction previousAction_ {};
    rlimit previous_ {};
};
