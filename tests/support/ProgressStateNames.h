#pragma once

#include <string>

namespace testsupport {

// The name of a report state as the enumeration writes it ("LocalCheckBegin"), or "Unknown<n>" for
// a number the enumeration does not have; for the names of table-driven tests.
std::string ProgressStateName(int state);

}  // namespace testsupport
