#pragma once

#include <string>

// The system code page. It is UTF-8 here, so conversions are the identity for valid text and turn
// every byte that is not part of a well-formed UTF-8 sequence into "?". A Windows backend puts
// the ANSI code page behind the same names.
namespace platform {

// Taken by value: a caller done with a large text moves it in, and where nothing must change it
// comes back without a copy.
std::string AnsiToText(std::string bytes);
std::string TextToAnsi(std::string text);

}  // namespace platform
