// tolm-update: the update check without windows, for dedicated servers, CI and operators.
#include "HeadlessUpdate.h"
#include "ToolArguments.h"

#include "base/FileUtilities.h"
#include "base/Minisign.h"
#include "base/TextConversions.h"
#include "notice/UpdateServers.h"
#include "platform/DebugOutput.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "resources/CResourceManager.h"
#include "shell/InstallLocations.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Printed after every usage error (exit 64) and by the help answer; the exit statuses it lists
// match the values of HeadlessUpdateExit.
const char kUsage[] =
    "Usage: tolm-update [--root DIR] [--cdn CONFIG_URL... | --notice-url URL] [--verify] [--retry-pause MS]\n"
    "                   [--limit-rate SIZE] [--trusted-key PUBLIC_KEY_FILE]... [--trace]\n"
    "\n"
    "Brings the game below DIR (default: the launcher's game root) up to date: asks the\n"
    "update-address service (--notice-url, else $TOLM_NOTICE_URL, else the built-in address) where\n"
    "the CDN is, or uses the resource config at CONFIG_URL directly, fetches the launcher's own\n"
    "files first and then every changed game file. --verify first hashes every installed file the\n"
    "config lists and fetches again the ones that are missing or differ (a repair). Progress goes\n"
    "to standard error; --trace also writes the debug trace to standard output. --retry-pause\n"
    "sets the pause between two attempts of a request (default 5000 ms).\n"
    "\n"
    "--cdn given several times names CDNs that serve the same files: the first is asked first,\n"
    "the others are its mirrors (as the service's other \"pkg\" entries are). --limit-rate keeps\n"
    "everything the update receives together under SIZE bytes per second, in curl's syntax\n"
    "(K, M, G suffixes, 1024 based: 5M).\n"
    "\n"
    "--trusted-key trusts a publisher's minisign public key (.pub file) besides those built in. With\n"
    "any key trusted, the config is used only when CONFIG_URL.minisig is that key's signature of it\n"
    "and its serial is not lower than the last one accepted for DIR.\n"
    "\n"
    "Exit status: 0 all game resources are current; 10 launcher files fetched and the journal is\n"
    "complete (run the entrance program to restart); 2 the update-address request failed; 3 the\n"
    "CDN config failed or was refused; 4 a download failed; 5 not enough disk space; 6 another\n"
    "update of DIR is running.\n";

}  // namespace

// Checks the options, fills HeadlessUpdateOptions, registers any extra signing keys, reserves the
// game root and then runs the headless update, ending the process with its status.
int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::ShareHeapBetweenThreads();
    ToolArguments args({"--root", "--cdn", "--notice-url", "--retry-pause", "--trusted-key", "--limit-rate"},
                       {"--trace", "--verify"});
    std::string error;
    // Parse fails with a message in error; leftover positional words fail with error still empty,
    // which is why the printout falls back to "unexpected argument".
    if (!args.Parse(argc, argv, error) || !args.Positional().empty()) {
        std::fprintf(stderr, "tolm-update: %s\n%s", error.empty() ? "unexpected argument" : error.c_str(), kUsage);
        // 64 is the conventional usage-error status, kept apart from the update's own 0, 2 to 6
        // and 10.
        return 64;
    }
    if (args.AnswerHelpOrVersion("tolm-update", kUsage))
        return 0;
    // A config address skips the update-address service, so a service URL given with it would be
    // ignored silently; the pair is refused instead.
    if (args.Has("--cdn") && args.Has("--notice-url")) {
        std::fprintf(stderr, "tolm-update: --cdn and --notice-url exclude each other\n");
        return 64;
    }
    // The debug trace goes to standard output only when asked for.
    platform::SetDebugOutputEnabled(args.Has("--trace"));
    HeadlessUpdateOptions options;
    // A given root gets its trailing separator here because the options expect the root with its
    // separator.
    options.root = args.Value("--root");
    if (options.root.empty())
        options.root = GetGameRoot();
    else
        options.root = WithTrailingSeparator(options.root);
    // Example: --cdn A --cdn B --cdn C gives configUrl A and mirrorUrls {B, C}; a single --cdn
    // leaves the mirror list empty.
    std::vector<std::string> cdns = args.Values("--cdn");
    if (!cdns.empty()) {
        options.configUrl = cdns.front();
        options.mirrorUrls.assign(cdns.begin() + 1, cdns.end());
    }
    if (args.Has("--limit-rate") && !ParseByteSize(args.Value("--limit-rate"), options.rateLimit)) {
        std::fprintf(stderr, "tolm-update: --limit-rate takes a size such as 500K or 5M\n");
        return 64;
    }
    options.checkFiles = args.Has("--verify");
    // Without --notice-url the value comes from NoticeServiceUrl().
    options.noticeUrl = args.Value("--notice-url", NoticeServiceUrl());
    if (args.Has("--retry-pause")) {
        char* end = nullptr;
        std::string text = args.Value("--retry-pause");
        long pause = std::strtol(text.c_str(), &end, 10);
        // The empty check is needed because strtol on "" returns 0 with end already at the
        // terminator. "5000" passes; "5s" stops at 's' and fails; an overflowing number comes back
        // above 600000 and fails.
        if (text.empty() || *end != '\0' || pause < 0 || pause > 600000) {
            std::fprintf(stderr, "tolm-update: --retry-pause takes 0 to 600000 milliseconds\n");
            return 64;
        }
        options.timings.retryPause = std::chrono::milliseconds(pause);
    }
    // Keys are added one by one to the resource manager's single instance before the update
    // starts; the first unreadable or malformed file ends the run with 64.
    for (const std::string& file : args.Values("--trusted-key")) {
        std::string text, keyError;
        MinisignPublicKey key;
        if (!ReadRawFile(file, text) || !ParseMinisignPublicKey(text, key, keyError)) {
            std::fprintf(stderr, "tolm-update: %s is not a minisign public key%s%s\n", file.c_str(),
                         keyError.empty() ? "" : ": ", keyError.c_str());
            return 64;
        }
        CResourceManager::GetInstance().AddTrustedKey(key);
    }
    // Two updaters below one root would clean up each other's staged files.
    CreateFolderChain(options.root);
    // The folder chain is created first so a root that does not exist yet can still be reserved;
    // failure exits with kUpdateRootBusy (6).
    if (!platform::ReserveFolder(options.root)) {
        std::fprintf(stderr, "tolm-update: another update of %s is running\n", options.root.c_str());
        return kUpdateRootBusy;
    }
    // The status goes to TerminateCurrentProcess instead of being returned from main.
    int status = HeadlessUpdate(options, stderr).Run();
    // Worker threads may still be winding down; nothing of theirs is needed any more.
    platform::TerminateCurrentProcess(status);
}
