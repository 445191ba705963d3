#pragma once

#include "support/NginxServer.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

// A publisher and a player on one machine: a private home, a scratch folder `base` holding what
// tolm-pack reads (game/, launcher/) and writes (cdn/), the game root `root` (base/root/ unless a
// test puts it elsewhere), and a loopback port kept for nginx for the whole test.
class ReleaseFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // tolm-pack publishing base/game and base/launcher as `version` into base/cdn, its addresses
    // on nginx's port.
    std::vector<std::string> PackCommand(const std::string& version) const;
    // version.txt below `root` names every game file once, each with the MD5 of what is on disk.
    static void ExpectVersionFileMatches(const std::string& root);

    testsupport::IsolatedHome home;
    testsupport::TempFolder work;
    testsupport::ReservedPort reserved;
    int port = 0;
    std::string base;
    std::string root;
};

}  // namespace e2e
