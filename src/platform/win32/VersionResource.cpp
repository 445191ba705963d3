/*
 * Reads the four-part file version from a file's version resource. For example, dwFileVersionMS
 * 0x00020001 and dwFileVersionLS 0x00030004 give 2.1.3.4.
 */
#include "platform/VersionResource.h"

#include "platform/win32/WideText.h"

// The system header first: the others build on its types.
#include <windows.h>

#include <winver.h>

#include <vector>

namespace platform {

bool ReadVersionResource(const std::string& path, std::uint16_t (&parts)[4]) {
    std::wstring wide = WidePath(path);
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    // With no resource, a failed read or a bad fixed block, the result is false and `parts` is
    // left untouched.
    if (size == 0)
        return false;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(wide.c_str(), 0, size, block.data()))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query "\\" returns the root fixed block. The length and signature checks reject a
    // malformed block before any field is read.
    if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE)
        return false;
    parts[0] = HIWORD(fixed->dwFileVersionMS);
    parts[1] = LOWORD(fixed->dwFileVersionMS);
    parts[2] = HIWORD(fixed->dwFileVersionLS);
    parts[3] = LOWORD(fixed->dwFileVersionLS);
    return true;
}

}  // namespace platform
