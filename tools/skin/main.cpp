// The skinned window layer on its own:
//   tolm-skin-demo                      the window group with a stand-in foreground
//   tolm-skin-demo --screenshots DIR    render the windows to PNG files in DIR
//   tolm-skin-demo --states DIR         every state of the launcher's window, one contact sheet
//                                       (DIR/launcher_states.png)
#include "DemoForeground.h"
#include "Screenshots.h"
#include "StateTour.h"
#include "ui/CFlashDialog.h"
#include "ui/Toolkit.h"

#include <cstring>
#include <memory>

namespace {

int DrawStates(const std::string& folder) {
    return SavePicture(ContactSheet(TourLauncherStates()), folder, "launcher_states.png") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<toolkit::Session> session = toolkit::StartSession(argc, argv, "tolm-skin-demo");
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0)
        return RenderScreenshots(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--states") == 0)
        return DrawStates(argv[2]);
    CFlashDialog host([](CDialogBase* owner) { return std::make_unique<DemoForeground>(owner); });
    return host.DoModal();
}
