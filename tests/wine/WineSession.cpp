/*
 * Sets up a private wine environment for one test from a prepared build prefix. The constructor
 * checks the exported variables, MakePrefix gives the session its own linked prefix and HOME, and
 * DISPLAY is pointed at the Xvfb display. Any failure records a message in problem_ and ends setup
 * early. DriveC and the folders under it read WINEPREFIX, so they follow the session's copy once
 * setup succeeds.
 */
#include "wine/WineSession.h"

#include "support/ChildProcess.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace wine {

WineSession::WineSession() {
    const char* build = std::getenv("TOLM_WINDOWS_BUILD");
    const char* prefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("TOLM_WINE_HOME");  // the prefix's HOME; a fixture may have set HOME
    // A non-empty build path, WINEPREFIX, TOLM_WINE_HOME and a tolm-prefix file inside the prefix
    // must all be present; otherwise setup stops with problem_ set.
    if (!build || !*build || !prefix || !home || !testsupport::PathExists(std::string(prefix) + "/tolm-prefix")) {
        problem_ = "no prepared wine prefix: run these tests through scripts/test-windows";
        return;
    }
    build_ = build;
    const passwd* user = ::getpwuid(::getuid());
    // Without a password entry, root names the user's folder under drive_c/users.
    user_ = user ? user->pw_name : "root";
    if (!MakePrefix(prefix, home))
        return;
    // display_ is constructed with the other members before this body runs, so only its state is
    // checked. StopAll runs here because the destructor skips it once problem_ is set.
    if (!display_.running()) {
        problem_ = "Xvfb did not start";
        StopAll();
        return;
    }
    environment_.Set("DISPLAY", display_.name());
}

WineSession::~WineSession() {
    if (problem_.empty())
        StopAll();
}

bool WineSession::MakePrefix(const std::string& buildPrefix, const std::string& buildHome) {
    const std::string prefix = folder_.path() + "prefix";
    const std::string home = folder_.path() + "home";
    std::string output;
    // cp -a --link hard-links each file, so the copy is fast but shares file contents with the
    // build's prefix.
    if (testsupport::RunChild({"/bin/cp", "-a", "--link", buildPrefix, prefix}, &output) != 0) {
        problem_ = "the build's wine prefix could not be linked: " + output;
        return false;
    }
    std::error_code error;
    // The registry files, which wine rewrites, are copies, not links.
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
        // The link must go first: copy_file with default options fails on an existing target, and
        // writing through the link would change the build's prefix.
        fs::remove(prefix + "/" + name, error);
        if (!fs::copy_file(buildPrefix + "/" + name, prefix + "/" + name, error)) {
            problem_ = std::string("the prefix's ") + name + " could not be copied: " + error.message();
            return false;
        }
    }
    fs::create_directories(home + "/Desktop", error);
    // The player's Desktop, Documents and the like are links into HOME: into this test's.
    const std::string oldHome = fs::path(buildHome).lexically_normal().string();
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix + "/drive_c/users/" + user_, error)) {
        if (!entry.is_symlink(error))
            continue;
        std::string target = fs::read_symlink(entry.path(), error).string();
        // Keeps only targets equal to the build's HOME or under it. With oldHome /h/old,
        // /h/old/Documents becomes home + /Documents, while /h/older fails the test because the
        // compared prefix includes the slash.
        if (target != oldHome && target.compare(0, oldHome.size() + 1, oldHome + "/") != 0)
            continue;
        fs::remove(entry.path(), error);
        fs::create_directory_symlink(home + target.substr(oldHome.size()), entry.path(), error);
        if (error) {
            problem_ = "the prefix's link " + entry.path().string() + " could not be made: " + error.message();
            return false;
        }
    }
    // Set only after the prefix is complete, so wine is never pointed at a partial copy.
    environment_.Set("WINEPREFIX", prefix);
    environment_.Set("HOME", home);
    return true;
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
    // -k ends every process of the server and -w waits for it to exit. Exit codes are ignored.
    testsupport::RunChild({"/usr/bin/wineserver", "-k"}, &output);
    testsupport::RunChild({"/usr/bin/wineserver", "-w"}, &output);
}

std::string WineSession::WindowsPath(const std::string& linuxPath) {
    // Example: /tmp/a/b.txt becomes Z:\tmp\a\b.txt.
    std::string path = "Z:" + linuxPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace wine
