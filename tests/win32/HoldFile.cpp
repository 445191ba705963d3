// Holds a file open without any sharing, as a virus scanner does while it looks at it, for the
// tests under wine:  tolm-hold-file PATH RELEASE
// Prints "held" once the file is open and lets go when the file RELEASE appears (or after two
// minutes, so a broken test leaves nothing running).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 3) {
        std::fprintf(stderr, "usage: tolm-hold-file PATH RELEASE\n");
        return 2;
    }
    HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "tolm-hold-file: cannot open the file: error %lu\n", ::GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (int waited = 0; waited < 120000 && ::GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; waited += 20)
        ::Sleep(20);
    ::CloseHandle(file);
    std::printf("released\n");
    return 0;
}
