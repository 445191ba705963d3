// The skinned window layer on its own:
//   tolm-skin-demo                      the window group with a stand-in foreground
//   tolm-skin-demo --screenshots DIR    render the windows to PNG files in DIR
#include "DemoForeground.h"
#include "Screenshots.h"
#include "ui/CFlashDialog.h"
#include "ui/Toolkit.h"

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    const std::unique_ptr<toolkit::Session> session = toolkit::StartSession(argc, argv, "tolm-skin-demo");
    if (argc == 3 && std::strcmp(argv[1], "--screenshots") == 0)
        return RenderScreenshots(argv[2]) ? 0 : 1;
    CFlashDialog host([](CDialogBase* owner) { return std::make_unique<DemoForeground>(owner); });
    return host.DoModal();
}
