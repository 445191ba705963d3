#include "wine/WineSession.h"

#include "support/ChildProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace wine {

WineSession::WineSession() {
    const char* build = std::getenv("TOLM_WINDOWS_BUILD");
    const char* prefix = std::getenv("WINEPREFIX");
    if (!build || !*build || !prefix || !testsupport::PathExists(std::string(prefix) + "/tolm-prefix")) {
        problem_ = "no prepared wine prefix: run these tests through scripts/test-windows";
        return;
    }
    build_ = build;
    const passwd* user = ::getpwuid(::getuid());
    user_ = user ? user->pw_name : "root";
    if (!display_.running()) {
        problem_ = "Xvfb did not start";
        return;
    }
    environment_.Set("DISPLAY", display_.name());
    StopAll();
}

WineSession::~WineSession() {
    if (problem_.empty())
        StopAll();
}

std::string WineSession::BuildFile(const std::string& relativePath) const {
    return build_ + "/" + relativePath;
}

std::string WineSession::Program(const std::string& name) const {
    return BuildFile("bin/" + name);
}

std::vector<std::string> WineSession::Command(const std::string& program,
                                              const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"/usr/bin/wine", program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::string WineSession::DriveC() const {
    return std::string(std::getenv("WINEPREFIX")) + "/drive_c/";
}

std::string WineSession::RoamingAppData() const {
    return DriveC() + "users/" + user_ + "/AppData/Roaming/";
}

std::string WineSession::LocalAppData() const {
    return DriveC() + "users/" + user_ + "/AppData/Local/";
}

std::string WineSession::Desktop() const {
    return DriveC() + "users/" + user_ + "/Desktop/";
}

void WineSession::StopAll() const {
    std::string output;  // "no server running" is no news
    testsupport::RunChild({"/usr/bin/wineserver", "-k"}, &output);
    testsupport::RunChild({"/usr/bin/wineserver", "-w"}, &output);
}

std::string WineSession::WindowsPath(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace wine
