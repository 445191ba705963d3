/*
 * Both directions are the same repair, since the system code page is UTF-8 here.
 */
#include "platform/CodePage.h"

#include "platform/Utf8Repair.h"

#include <utility>

namespace platform {

std::string AnsiToText(std::string bytes) {
    return ReplaceInvalidUtf8(std::move(bytes));
}

std::string TextToAnsi(std::string text) {
    return ReplaceInvalidUtf8(std::move(text));
}

}  // namespace platform
