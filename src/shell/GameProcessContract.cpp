/*
 * Builds the paths and parameter texts shared with the game executable and the entrance program by
 * plain concatenation. Only spaces in values are encoded, so that each value stays one
 * space-separated token.
 */
#include "shell/GameProcessContract.h"

#include "platform/Paths.h"

#include <algorithm>

std::string GameFolder(const std::string& root) {
    // `root` must end with its separator: "/opt/t/" gives "/opt/t/game/".
    return root + kGameFolderName + platform::kPathSeparator;
}

std::string GameExecutablePath(const std::string& root) {
    return GameFolder(root) + kGameExecutableName + platform::kExecutableSuffix;
}

std::string LauncherExecutablePath(const std::string& root) {
    return root + kLauncherExecutableName + platform::kExecutableSuffix;
}

std::string EncodeParameterValue(const std::string& value) {
    std::string encoded;
    for (char c : value)
        encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    return encoded;
}

std::string FormatRestartParameters(const std::string& entrancePath) {
    // An entrance path "/a b/e" gives "LAUNCHER_REBOOT=TRUE ENTRANCE=/a%20b/e".
    return std::string(kRebootParameter) + " " + kEntranceKey + "=" + EncodeParameterValue(entrancePath);
}

std::string FormatRestartFailedParameters(int errorCode) {
    return std::string(kRebootParameter) + " " + kRestartFailedKey + "=" + std::to_string(errorCode);
}

std::string FormatLoginText(const std::string& authKey, const std::string& uid, const std::string& extraInfo) {
    // Joined in this fixed order without escaping.
    return "auth_key=" + authKey + ",uid=" + uid + ",extraInfo=" + extraInfo;
}

std::string FormatLaunchParameters(const std::string& entrance,
                                   const std::string& deviceId,
                                   const std::string& resourceHash,
                                   const std::string& loginData,
                                   const std::string& platformNumber) {
    std::string forward = entrance;
    // Separators become "/" before encoding, so "C:\A B\x.exe" becomes "C:/A%20B/x.exe". The other
    // values are inserted as they are and must hold no space.
    std::replace(forward.begin(), forward.end(), platform::kPathSeparator, '/');
    return "ENTRANCE=" + EncodeParameterValue(forward) + " DEVICE_ID=" + deviceId + " RESOURCE_HASH=" + resourceHash +
           " LOGIN_DATA=" + loginData + " PLATFORM=" + platformNumber;
}
