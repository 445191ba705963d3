#pragma once

// How an update run ends. The flow names it; each face turns it into its exit code (the window
// ends with 0 whatever happened, tolm-update with a status an operator's script can test).
enum class UpdateOutcome {
    Current,            // every game resource is current (the face does not start the game)
    GameStarted,        // the game was started: the launcher hands over to it
    LauncherUpdated,    // new launcher files are in place and the launcher must restart
    LauncherRestarted,  // the entrance program was started to restart the launcher
    NoticeFailed,       // the update-address service gave no address, and no retry was wanted
    ConfigFailed,       // the CDN config could not be fetched, read or trusted
    DownloadFailed,     // a download run failed, or could not start
    NoDiskSpace,        // not enough free space, or it could not be measured
    GameStartFailed,    // the game could not be started
    RestartFailed,      // no entrance program could be started
    Quit,               // the player closed the window and confirmed
};

// True when the launcher ends because another program takes over (the game, or the entrance
// program that restarts it): its windows then close without asking.
constexpr bool IsHandOver(UpdateOutcome outcome) {
    return outcome == UpdateOutcome::GameStarted || outcome == UpdateOutcome::LauncherRestarted;
}
