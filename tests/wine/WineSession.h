#pragma once

#include "e2e/XvfbDisplay.h"
#include "support/TestFolders.h"

#include <string>
#include <vector>

namespace wine {

// The Windows build's programs under wine, as a test runs them. scripts/test-windows makes the
// build's wine prefix once (font names mapped, a HOME of its own, wine's menu builder off) and
// exports TOLM_WINDOWS_BUILD and the WINE* variables; a session gives its test a prefix and a HOME
// of its own (the build's prefix hard-linked, as copying its 700 MB would cost seconds, but for the
// registry files that wine rewrites) and a private Xvfb display
// for the programs' windows, and ends every process of its prefix when it ends.
class WineSession {
public:
    WineSession();
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // Empty when the session can run programs; else what is missing.
    const std::string& problem() const { return problem_; }
    e2e::XvfbDisplay& display() { return display_; }

    // A file of the Windows build, and a program of it (bin/<name>), as Linux paths.
    std::string BuildFile(const std::string& relativePath) const;
    std::string Program(const std::string& name) const;
    // The command that runs a Windows program (a Linux path) with its arguments.
    std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& arguments) const;
    // The player's name in the prefix (the Linux user's).
    const std::string& user() const { return user_; }
    // The prefix's drive C: and the player's folders in it, as Linux paths ending in "/".
    std::string DriveC() const;
    std::string RoamingAppData() const;
    std::string LocalAppData() const;
    std::string Desktop() const;
    // Ends every process of the prefix and waits for the wine server to go.
    void StopAll() const;

    // A Linux path as Windows programs under wine name it: drive Z: is the Linux root.
    static std::string WindowsPath(const std::string& linuxPath);

private:
    bool MakePrefix(const std::string& buildPrefix, const std::string& buildHome);

    std::string problem_;
    std::string build_;
    std::string user_;
    testsupport::TempFolder folder_;  // prefix/ and home/
    testsupport::ScopedEnvironment environment_;
    e2e::XvfbDisplay display_;
};

}  // namespace wine
