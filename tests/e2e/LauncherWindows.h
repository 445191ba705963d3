#pragma once

#include "XvfbDisplay.h"

#include <string>
#include <vector>

// What the end-to-end tests look for among a launcher's windows, and how they answer its questions
// as a player does: the message box's content window found by its design size, its buttons clicked
// where the skin draws them.
namespace e2e {

// The scale of a launcher's windows, from the widest of them (the background, 987 design pixels).
double WindowScale(const std::vector<WindowRect>& windows);
// The content window of an open question among `windows` at `scale`; false when none shows.
bool FindQuestion(const std::vector<WindowRect>& windows, double scale, WindowRect& content);
// Clicks button 1 or 2 of a question's content window: the first at (12, 91)-(149, 138), the
// second at (172, 91)-(309, 138), a lone first button (`alone`) centred.
bool ClickButton(const XvfbDisplay& display, const WindowRect& content, double scale, int button, bool alone);
// The payloads of the launch log's "[YYYY-MM-DD HH:MM:SS] payload" lines, CR LF ended.
std::vector<std::string> LogPayloads(const std::string& path);

}  // namespace e2e
