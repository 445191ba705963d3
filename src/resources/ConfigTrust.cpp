/*
 * Decides whether a config may be used by verifying its minisign signature with the trusted keys
 * and comparing the signed serial with the one recorded in a text file. Check verifies and reads
 * the recorded serial without writing. RecordSerial writes a serial only when it is higher or none
 * is recorded. Accept runs the two in that order, and FetchAndCheck downloads the signature text
 * before calling Check. ReadRecordedSerial serves both Check and RecordSerial, so an unreadable
 * serial file refuses both.
 */
#include "resources/ConfigTrust.h"

#include "TrustedKeys.h"
#include "base/FileUtilities.h"
#include "download/DownloadTextProcessor.h"
#include "download/HttpTransfer.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {

// A signature file is four short lines; anything much longer is not one.
constexpr std::size_t kSignatureSizeLimit = 16 * 1024;
constexpr int kSignatureAttempts = 3;
constexpr const char kUtf8Bom[] = "\xEF\xBB\xBF";

// The serial recorded below the root: 0 when there is no file yet (a link in its place is not
// ours and counts as none; the rename that records a serial replaces it). False, with the reason,
// when a file is there but holds no serial: it is then not overwritten on the strength of a guess.
bool ReadRecordedSerial(const std::string& path, std::uint64_t& serial, bool& present, std::string& reason) {
    std::string text;
    serial = 0;
    present = ReadRawFile(path, text, platform::Links::Refuse);
    if (!present && platform::KindOfEntry(path) != platform::EntryKind::File)
        return true;
    const char* blanks = " \t\r\n\v\f";
    // A leading byte-order mark is skipped before the blanks, so text that begins with one still
    // parses.
    std::size_t first = text.compare(0, 3, kUtf8Bom) == 0 ? 3 : 0;
    first = text.find_first_not_of(blanks, first);
    std::size_t last = text.find_last_not_of(blanks);
    // With only blanks, first is npos and number stays empty; otherwise " 7\n" gives "7".
    std::string number = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // The number goes through ParseSerial with its prefix added, so the file follows the same
    // digit and overflow rules as the signature; a sign, an inner line break or text after the
    // number fails.
    if (present && ConfigTrust::ParseSerial("serial=" + number, serial))
        return true;
    reason = "the recorded serial in " + path + " is unreadable (" +
             (present ? number.empty() ? std::string("empty") : "\"" + number.substr(0, 40) + "\"" : "cannot be read") +
             "); delete " + path + " to accept the newest signed version again";
    return false;
}

}  // namespace

ConfigTrust::ConfigTrust() {
    // The built-in keys come as one string, separated by ';'.
    std::string keys = build_config::kTrustedKeys;
    std::size_t start = 0;
    while (start < keys.size()) {
        std::size_t end = keys.find(';', start);
        std::string line = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Empty pieces, from ";;" or a trailing ';', are skipped; required_ is set before parsing,
        // so a key that does not parse still demands a signature.
        if (!line.empty()) {
            required_ = true;
            MinisignPublicKey key;
            std::string error;
            if (ParseMinisignPublicKey(line, key, error))
                keys_.push_back(key);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void ConfigTrust::AddKey(const MinisignPublicKey& key) {
    keys_.push_back(key);
    required_ = true;
}

bool ConfigTrust::ParseSerial(const std::string& trustedComment, std::uint64_t& serial) {
    const std::string prefix = "serial=";
    // Needs the exact prefix and at least one digit: "serial=" alone and "Serial=1" are false.
    if (trustedComment.compare(0, prefix.size(), prefix) != 0 || trustedComment.size() == prefix.size())
        return false;
    std::uint64_t value = 0;
    for (std::size_t i = prefix.size(); i < trustedComment.size(); ++i) {
        char c = trustedComment[i];
        if (c < '0' || c > '9')
            return false;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Refuses overflow before the multiply-add: with value 1844674407370955161 and digit 6 the
        // bound is (UINT64_MAX - 6) / 10 = 1844674407370955160, so the value is refused; with
        // digit 5 the bound is not exceeded and the result is UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    serial = value;
    return true;
}

bool ConfigTrust::Check(const std::string& config,
                        const std::string& signatureText,
                        const std::string& serialPath,
                        std::uint64_t& serial,
                        std::string& reason) const {
    MinisignSignature signature;
    std::string error;
    if (!ParseMinisignSignature(signatureText, signature, error)) {
        reason = "the signature file is malformed: " + error;
        return false;
    }
    // Every trusted key with the signature's key id is tried: a second key that happens to carry
    // the same id (a forged or colliding one) must not hide the first.
    bool trustedId = false;
    MinisignVerdict verdict = kMinisignBadSignature;
    for (const MinisignPublicKey& key : keys_) {
        if (key.keyId != signature.keyId)
            continue;
        trustedId = true;
        MinisignVerdict tried = MinisignVerify(key, signature, config);
        // The config reaches this check without a leading byte-order mark; a config published
        // with one was signed with it.
        if (tried == kMinisignBadSignature)
            tried = MinisignVerify(key, signature, kUtf8Bom + config);
        // verdict keeps the first result that is not a plain bad signature, unless a later key
        // gives a valid one: results bad, other failure, valid move verdict from bad to that
        // failure to valid.
        if (tried == kMinisignValid || verdict == kMinisignBadSignature)
            verdict = tried;
        if (verdict == kMinisignValid)
            break;
    }
    if (!trustedId) {
        reason = "signed by key " + MinisignKeyIdText(signature.keyId) + ", which is not trusted";
        return false;
    }
    if (verdict == kMinisignBadSignature) {
        reason = "the signature by key " + MinisignKeyIdText(signature.keyId) + " does not match the config's bytes";
        return false;
    }
    // Any verdict that is neither valid nor a bad signature is reported as a failing global
    // signature.
    if (verdict != kMinisignValid) {
        reason = "the trusted comment is not the one signed (global signature fails)";
        return false;
    }
    if (!ParseSerial(signature.trustedComment, serial)) {
        reason = "the trusted comment is not \"serial=N\": " + signature.trustedComment;
        return false;
    }
    std::uint64_t recorded = 0;
    bool present = false;
    // A serial file that exists but holds no number fails the check, with the reason set there.
    if (!ReadRecordedSerial(serialPath, recorded, present, reason))
        return false;
    // An equal serial passes, so the version accepted before is accepted again; only a lower one
    // is refused.
    if (serial < recorded) {
        reason = "serial " + std::to_string(serial) + " is lower than serial " + std::to_string(recorded) +
                 " accepted before (an older version replayed)";
        return false;
    }
    return true;
}

bool ConfigTrust::RecordSerial(const std::string& serialPath, std::uint64_t serial, std::string& reason) {
    std::uint64_t recorded = 0;
    bool present = false;
    if (!ReadRecordedSerial(serialPath, recorded, present, reason))
        return false;
    // A present file with an equal serial is not rewritten; an absent one is written even for
    // serial 0.
    if ((serial > recorded || !present) && !ReplaceFileContent(serialPath, std::to_string(serial) + "\n")) {
        reason = "serial " + std::to_string(serial) + " cannot be recorded in " + serialPath;
        return false;
    }
    return true;
}

bool ConfigTrust::Accept(const std::string& config,
                         const std::string& signatureText,
                         const std::string& serialPath,
                         std::string& reason) const {
    std::uint64_t serial = 0;
    // RecordSerial runs only when Check passed, with the serial Check found.
    return Check(config, signatureText, serialPath, serial, reason) && RecordSerial(serialPath, serial, reason);
}

bool ConfigTrust::FetchAndCheck(const std::string& configAddress,
                                const std::string& config,
                                const std::string& root,
                                const DownloadTimings& timings,
                                std::uint64_t& serial,
                                std::string& reason) const {
    // The query carries the local time to the second, so fetches in different seconds use
    // different addresses.
    std::string url = configAddress + kSignatureSuffix + "?r=" + platform::FormatLocalTimeNow("%Y%m%d%H%M%S");
    DownloadTaskInfo task;
    task.url = url;
    DownloadTextProcessor processor(task);
    processor.SetSizeLimit(kSignatureSizeLimit);
    HttpTransfer transfer;
    transfer.UseFormHeaders();
    transfer.SetMaxAttempts(kSignatureAttempts);
    transfer.SetTimings(timings);
    int result = transfer.Transfer(url, &processor, kVerbGet, std::string(), -1, 0);
    std::string signatureText;
    // A failed transfer and a processor that yields no text both end here, with the transfer
    // result in the reason.
    if (result != kTransferOk || !processor.GetContent(signatureText)) {
        reason = "no signature at " + url + " (result " + std::to_string(result) + ")";
        return false;
    }
    // root is joined to the file name directly, so it must end with its separator.
    return Check(config, signatureText, root + kSerialFileName, serial, reason);
}
