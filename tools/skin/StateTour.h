#pragma once

#include "ui/Image.h"

#include <string>
#include <vector>

// Every state a player meets in the launcher's window, pictured: the real edition window and its
// group, walked through the states with the world beyond it scripted (no network, no disk, no
// process is started), on whichever toolkit the window layer was built with. The window tests
// check what each state shows; tolm-skin-demo --states draws the contact sheet from it, on Linux
// and under wine.

struct StateShot {
    std::string caption;
    ui::Image picture;     // the group as the screen shows it, a question over it when one is open
    std::string stage;     // the stage line at that moment (behind the question, when one is open)
    std::string status;    // the status line at that moment
    std::string question;  // the question's text; empty when none is open
};

// Waiting for the game to end, checking against the CDN, the disk-space question, downloading at
// 30 %, the quit question, a failed download and the launcher's restart notice, in that order.
// User-interface thread, with the toolkit's session started; empty when the window group could not
// be built.
std::vector<StateShot> TourLauncherStates();

// The shots in two columns, each picture over its caption.
ui::Image ContactSheet(const std::vector<StateShot>& shots);
