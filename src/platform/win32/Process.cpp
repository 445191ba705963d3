#include "platform/Process.h"
#include "platform/Backend.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace platform {
namespace {

// The system's command line after the program's own path (quoted or not) and the blanks after it.
std::string SystemParameterText() {
    const wchar_t* line = ::GetCommandLineW();
    if (!line)
        return std::string();
    const wchar_t* at = line;
    if (*at == L'"') {
        ++at;
        while (*at && *at != L'"')
            ++at;
        if (*at)
            ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t')
            ++at;
    }
    while (*at == L' ' || *at == L'\t')
        ++at;
    return Narrow(at);
}

// One argument as the C runtime's command-line reader gives it back: quoted when it holds a
// blank or a quote, backslashes doubled only before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// This process's environment with `added` ("NAME=value") replacing variables of the same name
// (compared without regard to case, as Windows does), as CreateProcessW takes it.
std::wstring EnvironmentBlock(const std::vector<std::string>& added) {
    std::vector<std::wstring> entries;
    for (const std::string& entry : added)
        entries.push_back(Widen(entry));
    auto sameName = [](const std::wstring& a, const std::wstring& b) {
        std::size_t equals = a.find(L'=', 1);
        return equals != std::wstring::npos && b.size() > equals && b[equals] == L'=' &&
               ::CompareStringOrdinal(a.c_str(), static_cast<int>(equals), b.c_str(), static_cast<int>(equals), TRUE) ==
                   CSTR_EQUAL;
    };
    std::wstring block;
    if (wchar_t* current = ::GetEnvironmentStringsW()) {
        for (const wchar_t* at = current; *at; at += wcslen(at) + 1) {
            std::wstring entry = at;
            bool replaced = false;
            for (const std::wstring& mine : entries)
                replaced = replaced || sameName(mine, entry);
            if (!replaced)
                block += entry + L'\0';
        }
        ::FreeEnvironmentStringsW(current);
    }
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    block += L'\0';
    return block;
}

}  // namespace

void TerminateCurrentProcess(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    std::_Exit(code);  // not reached: the call above does not return for the current process
}

long CurrentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

void ShareHeapBetweenThreads() {
    // The process heap is one pool already.
}

bool SpawnDetachedProcess(const std::string& executable,
                          const std::vector<std::string>& arguments,
                          const std::string& workingFolder,
                          int& errorCode,
                          const std::vector<std::string>& environment) {
    std::wstring program = Widen(executable);
    std::wstring line = QuoteArgument(program);
    for (const std::string& argument : arguments)
        line += L" " + QuoteArgument(Widen(argument));
    std::wstring folder = Widen(workingFolder);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // No console for a console program started from a windowed one, its own process group, and
    // no handles inherited: the child outlives us untied.
    DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    std::wstring block = EnvironmentBlock(environment);
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                          environment.empty() ? nullptr : block.data(), folder.empty() ? nullptr : folder.c_str(),
                          &startup, &process)) {
        errorCode = static_cast<int>(::GetLastError());
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    errorCode = 0;
    return true;
}

namespace backend {

bool SystemArgumentText(int argc, char** argv, std::string& text) {
    // main()'s own arguments: their text is in the code page, so it is taken from the system's
    // wide command line instead, where nothing was lost.
    if (argv == nullptr || argc != __argc || argv != __argv)
        return false;
    text = SystemParameterText();
    return true;
}

}  // namespace backend
}  // namespace platform
