/*
 * Reads KEY=value tokens and bare flags from a space-separated command line, given or taken from
 * this process; the process-wide helpers derive the repair flag, the restart marker and the rate
 * limit from it, and WithCarriedKeys passes the rate limit on.
 */
#include "shell/CommandLine.h"

#include "base/TextConversions.h"
#include "platform/CodePage.h"
#include "platform/Process.h"
#include "shell/GameProcessContract.h"

#include <algorithm>
#include <vector>

bool FindCommandLineValue(const std::string& commandLine, const std::string& key, std::string& value) {
    std::vector<std::string> tokens;
    SplitText(TrimText(commandLine), " ", &tokens);
    for (const std::string& token : tokens) {
        std::size_t equals = token.find('=');
        // Example: "limit_rate=5M" gives "5M" for kLimitRateKey; a later token with the same key
        // is never read.
        if (equals == std::string::npos || !EqualsIgnoringAsciiCase(token.substr(0, equals), key))
            continue;
        value = platform::AnsiToText(UrlDecode(platform::TextToAnsi(token.substr(equals + 1))));
        return true;
    }
    return false;
}

bool HasCommandLineFlag(const std::string& commandLine, const std::string& flag) {
    std::vector<std::string> tokens;
    SplitText(TrimText(commandLine), " ", &tokens);
    // The comparison is exact and case-sensitive: "--REPAIR" or "--repair=1" is not the flag.
    return std::find(tokens.begin(), tokens.end(), flag) != tokens.end();
}

bool IsRepairRequested() {
    return HasCommandLineFlag(platform::CommandLineText(), kRepairFlag);
}

bool GetCommandLineValue(const std::string& key, std::string& value) {
    return FindCommandLineValue(platform::CommandLineText(), key, value);
}

bool IsLauncherReboot() {
    std::string value;
    return GetCommandLineValue(kRebootKey, value) && EqualsIgnoringAsciiCase(value, "TRUE");
}

std::uint64_t CommandLineRateLimit() {
    std::string value;
    std::uint64_t bytesPerSecond = 0;
    // Reset so that a value ParseByteSize rejects means no limit, whatever it left in
    // bytesPerSecond.
    if (GetCommandLineValue(kLimitRateKey, value) && !ParseByteSize(value, bytesPerSecond))
        bytesPerSecond = 0;
    return bytesPerSecond;
}

std::string WithCarriedKeys(const std::string& parameters) {
    std::string value;
    // The decoded value is encoded again, so a space travels as %20; an empty value carries
    // nothing.
    if (!GetCommandLineValue(kLimitRateKey, value) || value.empty())
        return parameters;
    return parameters + " " + kLimitRateKey + "=" + EncodeParameterValue(value);
}
