/*
 * Ignores SIGXFSZ where the platform defines it, so the failing write returns an error instead.
 */
#include "platform/process/ProcessSetup.h"

#include <csignal>

namespace process {

void SetUpProcess()
{
#ifdef SIGXFSZ
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

}
