#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// A second user of a shared folder, played by running the current test again in a process of its
// own: as the unprivileged user `nobody` when this process is root (through setpriv), else as this
// user. The second run sees `variable` set to `value`; the first waits for it and fails with its output
// when it does not pass. Where no second user can be played the test is skipped, saying why.
bool IsSecondUserRun(const char* variable);
// `alsoIn`, where given, is a group the second user belongs to besides their own primary group.
void RunThisTestAsSecondUser(const char* variable, const QString& value, std::optional<gid_t> alsoIn = std::nullopt);
