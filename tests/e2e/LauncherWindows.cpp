/*
 * Measures launcher windows against design sizes to find a question box and click its buttons, and
 * reads payloads from the launch log. WindowScale's result feeds FindQuestion and ClickButton, so
 * compute it first from the same window list.
 */
#include "LauncherWindows.h"

#include "support/TestFolders.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace e2e {
namespace {

constexpr int kBackgroundWidth = 987;
constexpr int kBoxContentWidth = 326;
constexpr int kBoxContentHeight = 148;

}  // namespace

// The widest window is taken as the background; with no windows it falls back to 1.0, e.g. a
// widest of 1974 gives 2.0.
double WindowScale(const std::vector<WindowRect>& windows) {
    int widest = 0;
    for (const WindowRect& w : windows)
        widest = std::max(widest, w.width);
    return widest > 0 ? static_cast<double>(widest) / kBackgroundWidth : 1.0;
}

bool FindQuestion(const std::vector<WindowRect>& windows, double scale, WindowRect& content) {
    for (const WindowRect& w : windows) {
        // A two-pixel tolerance absorbs rounding; at scale 2 a 652 by 296 window matches.
        if (std::abs(w.width - kBoxContentWidth * scale) <= 2 && std::abs(w.height - kBoxContentHeight * scale) <= 2) {
            content = w;
            return true;
        }
    }
    return false;
}

bool ClickButton(const XvfbDisplay& display, const WindowRect& content, double scale, int button, bool alone) {
    // 114.5, 80.5 and 240.5 are the design-space centres of the button rectangles, e.g.
    // (91+138)/2; at scale 2, button 2 is clicked 481 pixels right.
    const int y = content.y + static_cast<int>(114.5 * scale);
    int x = content.x + static_cast<int>((button == 1 ? 80.5 : 240.5) * scale);
    if (alone)
        x = content.x + content.width / 2;
    return display.Click(x, y);
}

std::vector<std::string> LogPayloads(const std::string& path) {
    std::vector<std::string> payloads;
    const std::string text = testsupport::ReadFileBytes(path);
    // Only lines ending in CR LF match, so a last line without one is dropped.
    const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ([^\r\n]*)\r\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        payloads.push_back((*it)[1].str());
    return payloads;
}

}  // namespace e2e
