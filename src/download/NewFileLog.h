#pragma once

#include "platform/File.h"

#include <mutex>
#include <string>
#include <vector>

// The names of the game files a resource run writes where they belong because nothing stood
// there: such a file has no staged name to find after a kill. Each name reaches the system before
// its file is created, so the next start finds every one of them that no arrival line vouches for
// and removes it; a run killed mid-file leaves no part of a file in the game folder. The names are
// not synced: after a power cut the last of them may be gone while their files stay (unrecorded,
// fetched again when the next version still lists them).
//
// Thread-safe: Note from any worker; its lock is a leaf.
class NewFileLog {
public:
    // Starts an empty log at `path` (whatever stands there, a link too, is replaced).
    bool Open(const std::string& path);
    // Hands `name` to the system; false when it could not (nor any later name): the file must then
    // be staged.
    bool Note(const std::string& name);

    // The names in a log's text; a last line cut short was never noted.
    static std::vector<std::string> ReadNames(const std::string& text);

private:
    std::mutex lock_;
    platform::File file_;
    bool failed_ = false;
};
