#pragma once

#include "base/Minisign.h"
#include "download/DownloadTimings.h"

#include <cstdint>
#include <string>
#include <vector>

// Whether a fetched CDN config may be used. With no trusted key, every config may (as ever).
// With one or more, a config is used only when the signature file beside it
// (<config address>.minisig) verifies over its exact bytes with a trusted key, global signature
// included, and its trusted comment "serial=N" is not lower than the highest serial this game
// root accepted before (kept in config_serial.txt under the root). Since every fetched file must
// match its MD5 from the config, one signature covers the whole version; a lower serial is an
// old, signed version replayed (a rollback). The serial file is read as text (blanks and line ends
// around the number do not matter); one that holds no number refuses every config, with a reason
// that names the file to delete.
//
// Keys are added before the update check starts; the checks run on the download worker that
// fetched the config.
class ConfigTrust {
public:
    static constexpr const char* kSerialFileName = "config_serial.txt";
    static constexpr const char* kSignatureSuffix = ".minisig";

    // Trusts the keys built in (CMake TOLM_TRUSTED_KEYS). A built-in key that does not parse
    // matches no signature, so such a build fails closed instead of taking unsigned configs.
    ConfigTrust();

    // Adds a key; keys are only ever added, so nothing can switch the check off once one is trusted.
    void AddKey(const MinisignPublicKey& key);
    bool Required() const { return required_; }

    // Checks `config` against the signature file text, then its serial against the one recorded in
    // `serialPath`. True with the signed serial in `serial`, to be recorded once the config is
    // accepted as a whole (RecordSerial); nothing is written here. False with the check that
    // failed in `reason`.
    bool Check(const std::string& config,
               const std::string& signatureText,
               const std::string& serialPath,
               std::uint64_t& serial,
               std::string& reason) const;
    // Records `serial` in `serialPath` when it is higher than the one recorded (or none is),
    // through a synced temporary file and a rename, so a crash or a power cut leaves the old serial
    // or the new one, never an empty file. False with the reason.
    static bool RecordSerial(const std::string& serialPath, std::uint64_t serial, std::string& reason);
    // Check, then RecordSerial at once.
    bool Accept(const std::string& config,
                const std::string& signatureText,
                const std::string& serialPath,
                std::string& reason) const;

    // Fetches <configAddress>.minisig (a few attempts with the engine's waits) and decides with
    // Check, against the serial recorded below `root` (with its separator). Blocks the calling
    // thread.
    bool FetchAndCheck(const std::string& configAddress,
                       const std::string& config,
                       const std::string& root,
                       const DownloadTimings& timings,
                       std::uint64_t& serial,
                       std::string& reason) const;

    // The N of a trusted comment that is exactly "serial=N" (decimal, fits 64 bits).
    static bool ParseSerial(const std::string& trustedComment, std::uint64_t& serial);

private:
    std::vector<MinisignPublicKey> keys_;
    bool required_ = false;
};
