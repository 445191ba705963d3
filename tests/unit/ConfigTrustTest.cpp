/*
 * Exercises ConfigTrust, which accepts a config only when a minisign signature from a trusted key
 * covers it and its trusted comment carries a serial no lower than the one recorded in a serial
 * file. Check decides and hands back the serial without writing, RecordSerial only ever raises the
 * record, and Accept decides and records in one call. A refusal must leave the serial file as it
 * was and give a reason that names the failed check. The fixture trusts one test key, and each
 * case signs with the matching secret key so it can choose its own comment.
 */
#include "resources/ConfigTrust.h"

#include "support/TestFolders.h"
#include "support/TestKeys.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace testsupport::keys;
using testsupport::PathExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A single config line ending in CR LF, the message the cases sign or alter.
const std::string kConfig = "readme.txt=0cc175b9c0f1b6a831c399e269772661=v1=0=21=game\r\n";

// Parses the secret key file and signs message with comment as the trusted comment; a failure
// shows as a test failure, and whatever text was produced is still returned.
std::string SignWith(const std::string& secretFile, const std::string& message, const std::string& comment) {
    MinisignSecretKey secret;
    bool encrypted = false;
    std::string error, text;
    EXPECT_TRUE(ParseMinisignSecretKey(secretFile, secret, encrypted, error)) << error;
    EXPECT_TRUE(MinisignSign(secret, message, comment, text));
    return text;
}

// Signs with the secret key matching the public key SetUp trusts.
std::string Sign(const std::string& message, const std::string& comment) {
    return SignWith(kSecretKeyFile, message, comment);
}

class ConfigTrustTest : public ::testing::Test {
protected:
    // Required is false with no key and true after AddKey, so every test here runs with the checks
    // in force.
    void SetUp() override {
        MinisignPublicKey key;
        std::string error;
        ASSERT_TRUE(ParseMinisignPublicKey(kPublicKeyFile, key, error)) << error;
        // The test build has no key built in.
        EXPECT_FALSE(trust.Required());
        trust.AddKey(key);
        EXPECT_TRUE(trust.Required());
    }

    ConfigTrust trust;
    testsupport::TempFolder work;
    // Declared after work, so work.path() is ready when this initializer runs; the file sits in a
    // root subfolder so that removing that folder clears it between cases.
    const std::string serialPath = work.path() + "root/" + ConfigTrust::kSerialFileName;
};

TEST_F(ConfigTrustTest, RefusesAndSaysWhichCheckFailedLeavingTheSerialAlone) {
    struct Case {
        const char* label;
        std::string config;
        std::string signature;
        std::string recorded;  // the serial file before; "" when there is none
        const char* reasonPart;
    };
    // Signs with serial=200, then rewrites the comment to serial=900 in place (10 is the length of
    // "serial=200"); the global signature, which also covers the comment, no longer matches.
    std::string retold = Sign(kConfig, "serial=200");
    retold.replace(retold.find("serial=200"), 10, "serial=900");
    const Case cases[] = {
        {"no signature", kConfig, "", "", "malformed"},
        {"an error page for a signature", kConfig, "<html>404</html>", "100\n", "malformed"},
        {"another publisher's key", kConfig, SignWith(kOtherSecretKeyFile, kConfig, "serial=200"), "100\n",
         "key 1D2D7B0E7B4D6944, which is not trusted"},
        {"a tampered config", kConfig + "evil=0cc175b9c0f1b6a831c399e269772661=v1=0=21=game\r\n",
         Sign(kConfig, "serial=200"), "100\n", "does not match"},
        {"a retold serial", kConfig, retold, "100\n", "global signature"},
        {"no serial in the comment", kConfig, Sign(kConfig, "timestamp:1700000000\tfile:v1.txt"), "", "serial=N"},
        {"a lower serial", kConfig, Sign(kConfig, "serial=99"), "100\n", "lower than serial 100"},
        {"a damaged serial file", kConfig, Sign(kConfig, "serial=200"), "1x0\n", "unreadable"},
    };
    // Each case starts with no root folder, and a serial file is written only when the case
    // records one.
    for (const Case& c : cases) {
        std::filesystem::remove_all(work.path() + "root");
        if (!c.recorded.empty())
            WriteFileBytes(serialPath, c.recorded);
        std::string reason;
        EXPECT_FALSE(trust.Accept(c.config, c.signature, serialPath, reason)) << c.label;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.label << ": " << reason;
        // A refusal without a record must not create one; with a record, the bytes must stay
        // exactly as written.
        if (c.recorded.empty()) {
            EXPECT_FALSE(PathExists(serialPath)) << c.label;
        } else {
            EXPECT_EQ(ReadFileBytes(serialPath), c.recorded) << c.label;
        }
    }
}

TEST_F(ConfigTrustTest, AcceptsTheSameOrAHigherSerialAndRecordsTheHighest) {
    std::string reason;
    // The first accepted config records its serial; minisign's legacy form counts the same.
    EXPECT_TRUE(trust.Accept(kMessage, kLegacySignature, serialPath, reason)) << reason;
    // The record is the number and a single newline.
    EXPECT_EQ(ReadFileBytes(serialPath), "6\n");
    // An equal serial passes and the file keeps 6.
    EXPECT_TRUE(trust.Accept(kConfig, Sign(kConfig, "serial=6"), serialPath, reason)) << reason;
    EXPECT_EQ(ReadFileBytes(serialPath), "6\n");
    EXPECT_TRUE(trust.Accept(kConfig, Sign(kConfig, "serial=1700000000"), serialPath, reason)) << reason;
    EXPECT_EQ(ReadFileBytes(serialPath), "1700000000\n");
    EXPECT_FALSE(trust.Accept(kMessage, kPrehashedSignature, serialPath, reason));
    // A config published with a byte-order mark reaches the check without it.
    EXPECT_TRUE(trust.Accept(kConfig, Sign("\xEF\xBB\xBF" + kConfig, "serial=1700000001"), serialPath, reason))
        << reason;
}

// A serial file written by hand or by another editor still counts; one that holds no number
// refuses every config, and the reason names the file to delete, so a player is not locked out for
// good.
TEST_F(ConfigTrustTest, TheRecordedSerialIsReadAsTextAndAnUnreadableOneSaysWhatToDelete) {
    // Readable records allow surrounding spaces, tabs, CR LF, blank lines and a leading byte-order
    // mark; an empty or blank file, a space between digits or a minus sign is unreadable.
    const struct {
        const char* recorded;
        bool readable;
    } cases[] = {
        {"100\n", true},
        {"100", true},
        {"100\r\n", true},
        {" \t100 \r\n\r\n", true},
        {"\xEF\xBB\xBF"
         "100\r\n",
         true},
        {"", false},
        {" \r\n", false},
        {"1 00\n", false},
        {"-100\n", false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(work.path() + "root");
        WriteFileBytes(serialPath, c.recorded);
        std::string reason;
        // The same serial and a higher one pass a readable record; a lower one never does.
        EXPECT_EQ(trust.Accept(kConfig, Sign(kConfig, "serial=100"), serialPath, reason), c.readable)
            << c.recorded << ": " << reason;
        // Serial 99 fails in both kinds of case: as lower than 100, or because the record cannot
        // be read.
        EXPECT_FALSE(trust.Accept(kConfig, Sign(kConfig, "serial=99"), serialPath, reason)) << c.recorded;
        if (c.readable) {
            EXPECT_NE(reason.find("lower than serial 100"), std::string::npos) << c.recorded << ": " << reason;
            // A higher serial replaces any readable form with the plain "101\n" form.
            EXPECT_TRUE(trust.Accept(kConfig, Sign(kConfig, "serial=101"), serialPath, reason)) << reason;
            EXPECT_EQ(ReadFileBytes(serialPath), "101\n");
        } else {
            EXPECT_NE(reason.find("delete " + serialPath), std::string::npos) << c.recorded << ": " << reason;
            EXPECT_EQ(ReadFileBytes(serialPath), c.recorded) << "a guess never replaces the record";
        }
    }
}

// Check decides without writing; the serial is recorded only when the caller accepted the whole
// version.
TEST_F(ConfigTrustTest, CheckRecordsNothingUntilTheSerialIsRecorded) {
    WriteFileBytes(serialPath, "300\n");
    std::uint64_t serial = 0;
    std::string reason;
    // Record 300 on disk; Check passes serial 400 back through serial, yet the file still says
    // 300.
    ASSERT_TRUE(trust.Check(kConfig, Sign(kConfig, "serial=400"), serialPath, serial, reason)) << reason;
    EXPECT_EQ(serial, 400u);
    EXPECT_EQ(ReadFileBytes(serialPath), "300\n");
    // The version with serial 400 was refused later on: serial 300 still passes.
    EXPECT_TRUE(trust.Accept(kConfig, Sign(kConfig, "serial=300"), serialPath, reason)) << reason;
    // A later lower value still returns true but leaves 400 in place.
    ASSERT_TRUE(ConfigTrust::RecordSerial(serialPath, 400, reason)) << reason;
    EXPECT_EQ(ReadFileBytes(serialPath), "400\n");
    ASSERT_TRUE(ConfigTrust::RecordSerial(serialPath, 350, reason)) << reason;
    EXPECT_EQ(ReadFileBytes(serialPath), "400\n") << "a lower serial never replaces a higher one";
}

// A second trusted key that carries the first's key id, trusted before or after it, leaves the
// first's genuine signatures valid; a changed config still fails under both.
TEST(ConfigTrustKeyIdTest, AKeyWithAnotherKeysIdCannotBreakItsSignatures) {
    // impostor has the other key's bytes under the genuine key's id; the ASSERT_NE confirms the
    // bytes differ, so trust holds two keys sharing one id.
    MinisignPublicKey genuine, other;
    std::string error;
    ASSERT_TRUE(ParseMinisignPublicKey(kPublicKeyFile, genuine, error)) << error;
    ASSERT_TRUE(ParseMinisignPublicKey(kOtherPublicKey, other, error)) << error;
    MinisignPublicKey impostor = other;
    impostor.keyId = genuine.keyId;
    ASSERT_NE(impostor.key, genuine.key);
    // Both orders of AddKey, each with a fresh folder and ConfigTrust, so the serial file starts
    // absent.
    for (bool impostorFirst : {true, false}) {
        testsupport::TempFolder work;
        const std::string serialPath = work.path() + ConfigTrust::kSerialFileName;
        ConfigTrust trust;
        trust.AddKey(impostorFirst ? impostor : genuine);
        trust.AddKey(impostorFirst ? genuine : impostor);
        std::string reason;
        EXPECT_TRUE(trust.Accept(kConfig, Sign(kConfig, "serial=5"), serialPath, reason))
            << impostorFirst << ": " << reason;
        // The config gained a byte after signing, so it fails under both keys and serial 6 is not
        // recorded.
        EXPECT_FALSE(trust.Accept(kConfig + "x", Sign(kConfig, "serial=6"), serialPath, reason)) << impostorFirst;
        EXPECT_EQ(ReadFileBytes(serialPath), "5\n") << impostorFirst;
    }
}

// Only the exact lowercase text serial= followed by decimal digits that fit in 64 bits passes:
// 18446744073709551615 is the largest, one more overflows, and signs, spaces, a hex prefix or
// trailing text refuse.
TEST(ConfigTrustSerialTest, OnlyExactlySerialEqualsADecimalNumber) {
    const std::pair<const char*, bool> cases[] = {
        {"serial=0", true},
        {"serial=18446744073709551615", true},
        {"serial=18446744073709551616", false},
        {"serial=", false},
        {"serial=-1", false},
        {"serial=+1", false},
        {"serial=1 ", false},
        {" serial=1", false},
        {"Serial=1", false},
        {"serial=1\tx", false},
        {"serial=0x10", false},
        {"timestamp:1", false},
    };
    for (const auto& [comment, accepted] : cases) {
        // 77 marks untouched: a refused comment must leave serial as it was.
        std::uint64_t serial = 77;
        EXPECT_EQ(ConfigTrust::ParseSerial(comment, serial), accepted) << comment;
        if (!accepted) {
            EXPECT_EQ(serial, 77u) << comment;
        }
    }
    std::uint64_t serial = 0;
    ASSERT_TRUE(ConfigTrust::ParseSerial("serial=1700000000", serial));
    EXPECT_EQ(serial, 1700000000u);
}

}  // namespace
