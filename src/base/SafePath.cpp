/*
 * Checks a backslash- or slash-separated resource name one component at a time. When the name
 * passes, it appends it to a root and rewrites every separator after the root to the platform's
 * own.
 */
#include "base/SafePath.h"

#include "platform/Paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsDriveLetterStart(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || IsSeparator(name.front()) || IsDriveLetterStart(name) ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The loop runs once past the last separator, so a trailing separator yields an empty last
    // component and fails. For example, "a\b\" splits into "a", "b", "" and is refused.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        std::string_view component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool ResolveResourcePath(const std::string& root, std::string_view name, std::string& path) {
    if (!IsSafeResourceName(name))
        return false;
    // Built where it lands: called for every file of a run, often with a path left from the last.
    path.reserve(root.size() + name.size());
    path.assign(root).append(name);
    // Starts at root.size(), so the root's own separators are left as they are.
    for (std::size_t i = root.size(); i < path.size(); ++i) {
        if (IsSeparator(path[i]))
            path[i] = platform::kPathSeparator;
    }
    return true;
}
