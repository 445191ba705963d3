/*
 * Sends debug bytes to descriptor 1 through the backend writer, which retries short and
 * interrupted writes; isatty answers IsTerminal.
 */
#include "platform/Backend.h"

#include <unistd.h>

namespace platform::backend {

void SendDebugOutput(const std::string& bytes) {
    WriteDescriptor(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform::backend

namespace platform {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

}  // namespace platform
