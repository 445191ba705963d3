// Tolmqrvo: the launcher.
#include "CTolmLauncherApp.h"

#include "platform/Process.h"
#include "shell/LauncherDesktopEntry.h"
#include "ui/Toolkit.h"

#include <memory>

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::ShareHeapBetweenThreads();
    // The window class desktops match to the desktop entry, whatever the executable is called.
    const std::unique_ptr<toolkit::Session> session = toolkit::StartSession(argc, argv, kLauncherWindowClass);
    CTolmLauncherApp launcher;
    launcher.InitInstance();
    return 0;
}
