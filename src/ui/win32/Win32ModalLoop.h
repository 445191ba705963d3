#pragma once

#include "ui/Toolkit.h"

// A nested message loop of the launcher's own: it runs until End, keeping timers and posted
// messages flowing; windows it asks for are disabled by their owners, not by the loop.
class Win32ModalLoop : public toolkit::ModalLoop {
public:
    int Run() override;
    void End(int result) override;

private:
    int result_ = 0;
    bool ended_ = false;
};
