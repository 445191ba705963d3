#pragma once

#include <cstdint>
#include <string>

// KEY=value tokens of a command line. Keys compare without regard to ASCII letter case; the
// value is everything after the first "=" of the first matching token, percent-decoded ("+" and
// %20 are spaces). Tokens without "=" are ignored, except as flags.

// From `commandLine` (the arguments after the program path, separated by spaces).
bool FindCommandLineValue(const std::string& commandLine, const std::string& key, std::string& value);
// From this process's own command line.
bool GetCommandLineValue(const std::string& key, std::string& value);
// True when `commandLine` holds the token `flag` exactly (as "--repair").
bool HasCommandLineFlag(const std::string& commandLine, const std::string& flag);
// --repair: the player asked to check the installed files and fetch the damaged ones again.
bool IsRepairRequested();
// LAUNCHER_REBOOT=TRUE in any letter case: this start is a launcher restart.
bool IsLauncherReboot();
// LIMIT_RATE=<size> (curl's size syntax, 5M for 5 MiB/s): the bytes per second this process may
// receive over all its transfers together; 0 (no limit) when the key is absent or not a size.
std::uint64_t CommandLineRateLimit();
// `parameters` followed by this process's own KEY=value tokens that a restarted launcher keeps
// (LIMIT_RATE): what the launcher passes to the entrance program, and the entrance program to the
// launcher it starts.
std::string WithCarriedKeys(const std::string& parameters);
