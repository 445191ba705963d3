/*
 * Collects the full executable path of each running process that this one may query, appending to
 * `paths`. Processes that cannot be opened or queried are skipped, and false comes back only when
 * the snapshot itself fails.
 */
#include "platform/Process.h"

#include "platform/win32/WideText.h"

// The system header first: the others build on its types.
#include <windows.h>

#include <tlhelp32.h>

namespace platform {

bool ListProcessImagePaths(std::vector<std::string>& paths) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue;  // another user's or a protected process
        // Here `size` counts characters. On success it comes back as the written length without
        // the terminator, so exactly that many characters are kept.
        wchar_t image[32768];
        DWORD size = sizeof(image) / sizeof(image[0]);
        if (::QueryFullProcessImageNameW(process, 0, image, &size))
            paths.push_back(Narrow(std::wstring(image, size)));
        ::CloseHandle(process);
    }
    ::CloseHandle(snapshot);
    return true;
}

}  // namespace platform
