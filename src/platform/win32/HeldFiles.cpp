#include "platform/win32/HeldFiles.h"

#include "platform/CodePage.h"
#include "platform/DebugOutput.h"

#include <windows.h>

namespace platform {
namespace {

constexpr ULONGLONG kGiveUpAfterMs = 3000;
constexpr DWORD kFirstPauseMs = 10;
constexpr DWORD kLongestPauseMs = 250;

// A file open elsewhere without delete sharing makes MoveFileExW fail with ERROR_ACCESS_DENIED
// rather than a sharing violation, so that counts as held too.
bool HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

}  // namespace

bool RetryWhileHeld(const std::string& path, const std::function<bool()>& attempt) {
    const ULONGLONG start = ::GetTickCount64();
    DWORD pause = kFirstPauseMs;
    for (;;) {
        if (attempt())
            return true;
        const DWORD error = ::GetLastError();
        if (!HeldByAnother(error) || ::GetTickCount64() - start >= kGiveUpAfterMs)
            return false;
        if (pause == kFirstPauseMs)
            WriteDebugOutput(
                TextToAnsi("文件被其他程序占用，稍后重试\t" + path + "\t错误代码:" + std::to_string(error) + "\r\n"));
        ::Sleep(pause);
        pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
    }
}

}  // namespace platform
