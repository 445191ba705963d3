#pragma once

// Virus scanners, indexers and backup programs open a file the launcher is about to replace or
// remove, for a moment and often without letting anyone delete or rename it. Internal to the
// Windows backend.
#include <functional>
#include <string>

namespace platform {

// Runs `attempt` (one W call on `path`, true on success) and, while it fails because another
// program holds the file (a sharing, lock or access violation), runs it again after a short,
// growing pause, for about three seconds in all. The first such failure writes a trace line naming
// the path and the system error. The thread's last error is that of the final attempt.
bool RetryWhileHeld(const std::string& path, const std::function<bool()>& attempt);

}  // namespace platform
