/*
 * Maps a report state number to the spelling of its enumerator, so that table-driven tests can
 * name their cases readably.
 */
#include "support/ProgressStateNames.h"

#include "resources/ResourceManagerProgressInfo.h"

namespace testsupport {

// Each case returns the enumerator's name verbatim, so a state added to the enumeration without a
// case here is named by the default branch instead.
std::string ProgressStateName(int state) {
    switch (state) {
        case LocalCheckBegin:
            return "LocalCheckBegin";
        case LocalCheckEnd:
            return "LocalCheckEnd";
        case LauncherManifestBegin:
            return "LauncherManifestBegin";
        case LauncherManifestEnd:
            return "LauncherManifestEnd";
        case CdnCheckBegin:
            return "CdnCheckBegin";
        case CdnCheckEnd:
            return "CdnCheckEnd";
        case DownloadSizeNotice:
            return "DownloadSizeNotice";
        case CdnCheckFailed:
            return "CdnCheckFailed";
        case ResourceDownloadBegin:
            return "ResourceDownloadBegin";
        case ResourceDownloadFailed:
            return "ResourceDownloadFailed";
        case LauncherDownloadBegin:
            return "LauncherDownloadBegin";
        case LauncherDownloadFailed:
            return "LauncherDownloadFailed";
        case DownloadProgress:
            return "DownloadProgress";
        case LauncherUpdateDone:
            return "LauncherUpdateDone";
        case ResourceUpdateDone:
            return "ResourceUpdateDone";
        case NoticeResultArrived:
            return "NoticeResultArrived";
        case FileCheckBegin:
            return "FileCheckBegin";
        case FileCheckProgress:
            return "FileCheckProgress";
        case FileCheckEnd:
            return "FileCheckEnd";
        case NoticeAttemptBegin:
            return "NoticeAttemptBegin";
        case DownloadNoDiskSpace:
            return "DownloadNoDiskSpace";
        default:
            // A number with no case, such as 99, yields "Unknown99", so an unlisted state still
            // gives a distinct test name instead of colliding with another.
            return "Unknown" + std::to_string(state);
    }
}

}  // namespace testsupport
