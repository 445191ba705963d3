/*
 * Collects the program path of each running process by reading the exe link of every numeric /proc
 * entry; processes whose link cannot be read, such as ones that exited meanwhile, are skipped.
 */
#include "platform/Process.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>

namespace platform {

bool ListProcessImagePaths(std::vector<std::string>& paths) {
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    while (struct dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        std::string link = std::string("/proc/") + entry->d_name + "/exe";
        char buffer[4096];
        // readlink writes no terminating zero, so the returned length bounds the copy.
        ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
        if (length > 0)
            paths.emplace_back(buffer, static_cast<std::size_t>(length));
    }
    ::closedir(proc);
    return true;
}

}  // namespace platform
