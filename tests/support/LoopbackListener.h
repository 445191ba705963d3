#pragma once

namespace testsupport {

// A listening socket on 127.0.0.1 and a free port (stored in `port`); throws when none can be
// made. The caller closes it.
int ListenOnLoopback(int& port);

}  // namespace testsupport
