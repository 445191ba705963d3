/*
 * Tests HttpTransfer's requests and answer handling against local servers: a raw server that
 * records the exact bytes received, a test server whose routes can fail, cut, stall, drip or
 * misstate ranges, and mirror sets. Each test calls Transfer with a RecordingProcessor or a text
 * processor, then checks the returned code, the processor's call log and body, and what the
 * servers recorded. The fixture's transfer keeps its settings across the cases of a test, so
 * timings, attempts, mirrors and cancellation set once apply to each later call of that test.
 */
#include "download/DownloadTextProcessor.h"
#include "download/HttpTransfer.h"
#include "download/MirrorSet.h"
#include "support/CapturedOutput.h"
#include "support/GzipData.h"
#include "support/NginxServer.h"
#include "support/RawHttpServer.h"
#include "support/RecordingProcessor.h"
#include "support/TestFolders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <string>
#include <vector>

using testsupport::RawHttpServer;
using testsupport::RecordingProcessor;
using testsupport::Route;
using testsupport::TestHttpServer;

namespace {

// The user-agent line is expected verbatim, with no space after its colon.
const char kUserAgent[] =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/45.0.2454.101 Safari/537.36";
// A minimal HTTP/1.0 answer with a two-byte body, returned by the raw server to each request.
const char kOkResponse[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";

// A 10 ms retry pause keeps multi-attempt tests quick; the 5 s idle limit still ends a stalled
// answer well within a test's time.
DownloadTimings FastTimings() {
    DownloadTimings timings;
    timings.retryPause = std::chrono::milliseconds(10);
    timings.receiveIdle = std::chrono::milliseconds(5000);
    return timings;
}

class HttpTransferTest : public ::testing::Test {
protected:
    // One attempt by default, so a test sees exactly one request per call unless it raises the
    // count.
    HttpTransferTest() {
        transfer.SetTimings(FastTimings());
        transfer.SetMaxAttempts(1);
    }

    // A negative offset means no Range line, as RangeLineFollowsTheHeaderSet shows for -1 and -7.
    int Get(const std::string& url,
            DownloadDataProcessor& processor,
            std::int64_t offset = -1,
            std::uint32_t length = 0) {
        return transfer.Transfer(url, &processor, kVerbGet, "", offset, length);
    }

    testsupport::IsolatedHome home;
    HttpTransfer transfer;
};

// ---- what the server sees ------------------------------------------------------------------

TEST_F(HttpTransferTest, GetSendsHttp10WithExactlyTheFormHeaderSetAndNoBody) {
    RawHttpServer server(kOkResponse);
    RecordingProcessor processor;
    // Backslashes are separators; the query travels unchanged; a GET body is never sent.
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "\\dir\\file.bin?r=20240305180709";
    // A body is passed on purpose to show that a GET drops it.
    EXPECT_EQ(transfer.Transfer(url, &processor, kVerbGet, "ignored body", -1, 0), 200);

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string raw = server.Requests()[0];
    // The header lines come in this order, with Content-Type last when no range is asked.
    std::vector<std::string> expected = {
        "GET /dir/file.bin?r=20240305180709 HTTP/1.0",
        "Host: 127.0.0.1:" + std::to_string(server.port()),
        "Accept: */*",
        kUserAgent,
        "Content-Type:application/x-www-form-urlencoded;charset=UTF-8",
    };
    EXPECT_EQ(RawHttpServer::HeadLines(raw), expected);
    EXPECT_EQ(RawHttpServer::Body(raw), "");
    EXPECT_EQ(processor.Body(), "ok");
}

TEST_F(HttpTransferTest, PostSendsTheJsonHeaderSetAndTheBodyBytes) {
    RawHttpServer server(kOkResponse);
    RecordingProcessor processor;
    // UseJsonHeaders changes only the Content-Type line; the rest of the header order stays as for
    // GET.
    transfer.UseJsonHeaders();
    // The non-ASCII characters take several bytes each in UTF-8, so Content-Length, counted in
    // bytes, exceeds the character count.
    std::string body = "{\"name\":\"舰队\",\"t\":\"1700000000\"}";
    EXPECT_EQ(transfer.Transfer(server.Url("/"), &processor, kVerbPost, body, -1, 0), 200);

    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string raw = server.Requests()[0];
    std::vector<std::string> expected = {
        "POST / HTTP/1.0",
        "Host: 127.0.0.1:" + std::to_string(server.port()),
        "Accept: */*",
        kUserAgent,
        "Content-Type:application/json;charset=UTF-8",
        "Content-Length: " + std::to_string(body.size()),
    };
    EXPECT_EQ(RawHttpServer::HeadLines(raw), expected);
    EXPECT_EQ(RawHttpServer::Body(raw), body);
}

TEST_F(HttpTransferTest, RangeLineFollowsTheHeaderSet) {
    struct Case {
        std::int64_t offset;
        std::uint32_t length;
        const char* rangeLine;  // null: no Range line
    };
    // The range end is offset + length - 1: offset 0 and length 100 give 0-99, and 5000000000 with
    // 4294967295 gives 9294967294, past the 32-bit range.
    const Case cases[] = {
        {-1, 0, nullptr},
        {-7, 50, nullptr},
        {0, 100, "Range: bytes=0-99"},
        {100, 0, "Range: bytes=100-99"},
        {5000000000LL, 4294967295u, "Range: bytes=5000000000-9294967294"},
    };
    RawHttpServer server(kOkResponse);
    for (const Case& c : cases) {
        RecordingProcessor processor;
        Get(server.Url("/pkg"), processor, c.offset, c.length);
        // The raw server keeps earlier requests, so back() is the one just made.
        ASSERT_TRUE(server.WaitForRequests(1));
        std::vector<std::string> lines = RawHttpServer::HeadLines(server.Requests().back());
        SCOPED_TRACE(c.offset);
        // A Range line makes a sixth header line and comes last, after Content-Type.
        ASSERT_EQ(lines.size(), c.rangeLine ? 6u : 5u);
        if (c.rangeLine)
            EXPECT_EQ(lines.back(), c.rangeLine);
        else
            EXPECT_EQ(lines.back().rfind("Content-Type:", 0), 0u);
    }
}

TEST_F(HttpTransferTest, ProxyFromTheEnvironmentIsUsed) {
    RawHttpServer proxy(kOkResponse);
    home.environment().Set("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    // Both spellings of the proxy exclusion list are cleared so nothing exempts the host from the
    // proxy.
    home.environment().Unset("no_proxy");
    home.environment().Unset("NO_PROXY");
    RecordingProcessor processor;
    // A .invalid host never resolves, so an answer can only come through the proxy.
    EXPECT_EQ(Get("http://cdn.tolm.invalid/p01/kx_game.kxpkg", processor), 200);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A request sent through the proxy carries the absolute URL in its request line.
    EXPECT_EQ(RawHttpServer::HeadLines(proxy.Requests()[0]).front(),
              "GET http://cdn.tolm.invalid/p01/kx_game.kxpkg HTTP/1.0");
}

TEST_F(HttpTransferTest, HttpsIsSpokenForAnHttpsUrlOnAnyPort) {
    // A plain server on a port other than 443: a TLS client cannot talk to it.
    TestHttpServer server;
    server.Serve("/file", Route{"content"});
    RecordingProcessor processor;
    std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/file";
    // The handshake fails before any HTTP request is parsed, so the server counts none and the
    // processor sees only its Finish call.
    EXPECT_EQ(Get(url, processor), kTransferNetworkFailed);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(processor.Calls(), "F");
}

TEST_F(HttpTransferTest, CertificatesAreVerified) {
    TestHttpServer server(TestHttpServer::kTls);
    server.Serve("/file", Route("content"));
    RecordingProcessor processor;
    // The test server's certificate is not in the default trust store, so the handshake is
    // rejected and no request arrives.
    EXPECT_EQ(Get(server.Url("/file"), processor), kTransferNetworkFailed);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(processor.Calls(), "F");
}

// A private certificate authority given in CURL_CA_BUNDLE, or else in SSL_CERT_FILE, is trusted;
// without either the library's own bundle decides (and knows nothing of the test's certificate).
TEST_F(HttpTransferTest, APrivateCertificateAuthorityFromTheEnvironmentIsTrusted) {
    TestHttpServer server(TestHttpServer::kTls);
    server.Serve("/file", Route("content"));
    // The certificate PEM is written under the isolated home so the environment variables can
    // point at it.
    const std::string authority = home.home() + "private-ca.pem";
    testsupport::WriteFileBytes(authority, server.CertificatePem());
    const struct {
        const char* curlBundle;
        const char* sslCertFile;
        int expected;
    } cases[] = {
        {"private", "", 200},
        {"", "private", 200},
        {"private", "/nonexistent/bundle.pem", 200},
        {"", "", kTransferNetworkFailed},
    };
    for (const auto& c : cases) {
        // An empty value unsets the variable; "private" stands for the written certificate's path.
        const auto set = [&](const char* name, const std::string& value) {
            if (value.empty())
                home.environment().Unset(name);
            else
                home.environment().Set(name, value == "private" ? authority : value);
        };
        set("CURL_CA_BUNDLE", c.curlBundle);
        set("SSL_CERT_FILE", c.sslCertFile);
        RecordingProcessor processor;
        // The third case shows that CURL_CA_BUNDLE is honoured even when SSL_CERT_FILE names a
        // missing file.
        EXPECT_EQ(Get(server.Url("/file"), processor), c.expected) << c.curlBundle << " / " << c.sslCertFile;
        if (c.expected == 200) {
            EXPECT_EQ(processor.Body(), "content");
        }
    }
}

// ---- answers ---------------------------------------------------------------------------------

TEST_F(HttpTransferTest, RangesAreAcceptedOnlyWhenTheAnswerHoldsExactlyTheAskedBytes) {
    const std::string file = testsupport::RandomBytes(5000, 1);
    struct Case {
        const char* name;
        Route route;
        std::int64_t offset;
        std::uint32_t length;
        int result;
    };
    // Each case gets its own copy of the file route with one field changed by the given lambda.
    auto route = [&file](auto change) {
        Route made(file);
        change(made);
        return made;
    };
    auto unchanged = [](Route&) {};
    // Worked: offset 1000 length 1500 wants bytes 1000..2499; a 206 shifted by 7 names 1007..2506
    // and gives -3; a plain 200 is accepted only for offset 0 with length 5000, the whole file,
    // since only then are its bytes the asked ones.
    std::vector<Case> cases = {
        {"206 with the asked range", route(unchanged), 1000, 1500, 200},
        {"206 of a range at the very start", route(unchanged), 0, 10, 200},
        {"206 that names another range", route([](Route& r) { r.rangeShift = 7; }), 1000, 1500, -3},
        {"200 with the whole file", route([](Route& r) { r.honourRange = false; }), 1000, 1500, -3},
        {"200 whose length is the range's", route([](Route& r) { r.honourRange = false; }), 0, 5000, 200},
        // The resource's first bytes are not the asked ones, however long the answer is.
        {"200 whose length is a later range's", route([](Route& r) { r.honourRange = false; }), 1, 5000, -3},
        {"206 followed by more bytes", route([](Route& r) { r.overrun = "EXTRA"; }), 1000, 1500, -3},
        {"range beyond the file", route(unchanged), 6000, 10, 416},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case keeps request counts and routes from mixing.
        TestHttpServer server;
        server.Serve("/pkg", c.route);
        RecordingProcessor processor;
        EXPECT_EQ(Get(server.Url("/pkg"), processor, c.offset, c.length), c.result);
        if (c.result == 200) {
            EXPECT_EQ(processor.Calls().front(), 'B');
            EXPECT_EQ(processor.Body(), file.substr(static_cast<std::size_t>(c.offset), c.length));
        } else {
            // Not one byte of a wrong answer reaches the processor.
            EXPECT_EQ(processor.Calls(), "F");
        }
    }
}

TEST_F(HttpTransferTest, BodyArrivesInChunksOfAtMost1024Bytes) {
    // 300 KiB plus 17 bytes, so the body cannot split evenly into 1024-byte chunks.
    const std::string file = testsupport::RandomBytes(300 * 1024 + 17, 2);
    TestHttpServer server;
    server.Serve("/big", Route{file});
    RecordingProcessor processor;
    EXPECT_EQ(Get(server.Url("/big"), processor), 200);
    EXPECT_EQ(processor.Body(), file);
    EXPECT_LE(processor.LargestWrite(), 1024u);
    // The processor is told the full body length, not the size of a chunk.
    EXPECT_EQ(processor.LastContentLength(), file.size());
    EXPECT_EQ(processor.Calls().front(), 'B');
    EXPECT_EQ(processor.Calls().back(), 'F');
}

TEST_F(HttpTransferTest, EmptyBodyStillBeginsAndFinishes) {
    TestHttpServer server;
    server.Serve("/empty", Route{""});
    RecordingProcessor processor;
    EXPECT_EQ(Get(server.Url("/empty"), processor), 200);
    // With nothing written, Begin and Finish are each still called once.
    EXPECT_EQ(processor.Calls(), "BF");
}

TEST_F(HttpTransferTest, RedirectIsFollowed) {
    TestHttpServer server;
    Route moved;
    moved.location = "/new";
    server.Serve("/old", moved);
    server.Serve("/new", Route{"moved content"});
    RecordingProcessor processor;
    EXPECT_EQ(Get(server.Url("/old"), processor), 200);
    EXPECT_EQ(processor.Body(), "moved content");
}

// ---- attempts and failures -----------------------------------------------------------------

TEST_F(HttpTransferTest, ErrorStatusIsRetriedAndReturnedWithoutTouchingTheBody) {
    TestHttpServer server;
    Route missing;
    missing.status = 404;
    server.Serve("/missing", missing);
    // Each of the three attempts ends with a Finish, giving FFF and three requests.
    transfer.SetMaxAttempts(3);

    RecordingProcessor processor;
    EXPECT_EQ(Get(server.Url("/missing"), processor), 404);
    EXPECT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(processor.Calls(), "FFF");

    RecordingProcessor refusing;
    refusing.acceptFinish = false;
    // A processor refusing Finish turns the final 404 into kTransferNetworkFailed.
    EXPECT_EQ(Get(server.Url("/missing"), refusing), kTransferNetworkFailed);
    EXPECT_EQ(refusing.Calls(), "FFF");
}

TEST_F(HttpTransferTest, FailuresBeforeSuccessLeaveOnlyTheLastBody) {
    TestHttpServer server;
    Route flaky{"final body"};
    flaky.failFirst = 2;
    server.Serve("/flaky", flaky);
    transfer.SetMaxAttempts(3);
    // An empty task info suffices for a text processor used directly.
    DownloadTextProcessor text(DownloadTaskInfo{});
    EXPECT_EQ(Get(server.Url("/flaky"), text), 200);
    EXPECT_EQ(server.RequestCount(), 3u);
    std::string content;
    ASSERT_TRUE(text.GetContent(content));
    // Bytes from the failed attempts do not survive into the content.
    EXPECT_EQ(content, "final body");
}

TEST_F(HttpTransferTest, ConnectionCutMidBodyIsRetriedAndTheBodyIsWhole) {
    const std::string file = testsupport::RandomBytes(64 * 1024, 3);
    TestHttpServer server;
    Route cut{file};
    cut.cutAfter = 20000;
    server.Serve("/cut", cut);
    transfer.SetMaxAttempts(2);
    RecordingProcessor processor;
    // The processor is not resumable, so the second attempt fetches the whole range again; the
    // body holds the file once and Finish was called after each attempt.
    EXPECT_EQ(Get(server.Url("/cut"), processor, 0, static_cast<std::uint32_t>(file.size())), 200);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(processor.Body(), file);
    EXPECT_EQ(processor.FinishCount(), 2);
}

TEST_F(HttpTransferTest, ACutRangeResumesFromItsFirstMissingByte) {
    const std::string file = testsupport::RandomBytes(64 * 1024, 3);
    TestHttpServer server;
    Route cut{file};
    cut.cutAfter = 20000;
    // Two cut answers, each stopping after 20000 bytes; the third attempt is served whole.
    cut.cutTimes = 2;
    server.Serve("/cut", cut);
    transfer.SetMaxAttempts(3);
    RecordingProcessor processor;
    processor.resumable = true;
    // Worked: bytes 1000..60999 are asked; the first cut ends at 20999, the second asks from 21000
    // and ends at 40999, the third asks from 41000 and brings the last 20000 bytes.
    EXPECT_EQ(Get(server.Url("/cut"), processor, 1000, 60000), 200);

    // Each attempt asks only for what the earlier ones did not bring; no byte comes twice.
    std::vector<std::string> ranges;
    for (const auto& request : server.Requests())
        ranges.push_back(request.Header("Range"));
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=1000-60999", "bytes=21000-60999", "bytes=41000-60999"}));
    EXPECT_EQ(processor.Body(), file.substr(1000, 60000));
    std::string calls = processor.Calls();
    EXPECT_EQ(calls.front(), 'B');
    EXPECT_EQ(calls.find('B', 1), std::string::npos);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'H'), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'R'), 2);
    // Begin and Finish each come once over three attempts, as one continuous body.
    EXPECT_EQ(processor.FinishCount(), 1);
}

TEST_F(HttpTransferTest, AResumedRangeAnsweredWithOtherBytesNeverReachesTheProcessor) {
    const std::string file = testsupport::RandomBytes(64 * 1024, 5);
    struct Case {
        const char* name;
        void (*fault)(Route&);
    };
    const Case cases[] = {
        {"200 with the whole file", [](Route& r) { r.honourRange = false; }},
        {"206 that names another range", [](Route& r) { r.rangeShift = -20000; }},
        {"206 followed by more bytes", [](Route& r) { r.overrun = "EXTRA"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        Route route{file};
        route.cutAfter = 20000;
        // Faults start with the second request, so the first attempt brings 20000 good bytes and
        // only the resumed one is wrong.
        route.faultsFrom = 2;
        c.fault(route);
        server.Serve("/pkg", route);
        transfer.SetMaxAttempts(2);
        RecordingProcessor processor;
        processor.resumable = true;
        // With two attempts and the second answer rejected, the call ends as a network failure.
        EXPECT_EQ(Get(server.Url("/pkg"), processor, 1000, 60000), kTransferNetworkFailed);
        ASSERT_EQ(server.RequestCount(), 2u);
        // The resume asked from 1000 + 20000 = 21000.
        EXPECT_EQ(server.Requests()[1].Header("Range"), "bytes=21000-60999");
        // The held bytes stay as the first answer brought them; the second was never resumed.
        EXPECT_EQ(processor.Body(), file.substr(1000, 20000));
        EXPECT_EQ(processor.Calls().find('R'), std::string::npos);
        EXPECT_EQ(processor.Calls().substr(processor.Calls().size() - 2), "HF");
    }
}

TEST_F(HttpTransferTest, AFailingServerHandsItsRangeToAMirrorAtOnceWithTheBytesHeld) {
    const std::string file = testsupport::RandomBytes(64 * 1024, 6);
    TestHttpServer mirror;
    mirror.Serve("/cdn/pkg", Route{file});
    testsupport::ReservedPort refusing;  // bound, never listening: every connection is refused
    ASSERT_NE(refusing.port(), 0);
    TestHttpServer cutting;
    Route cut{file};
    cut.cutAfter = 20000;
    // 1000 cuts exceeds any attempt count used here, so this server never completes the range.
    cut.cutTimes = 1000;
    cutting.Serve("/cdn/pkg", cut);
    const struct {
        const char* name;
        std::string first;  // the first server's address prefix
        const char* rangeOnMirror;
    } cases[] = {
        {"refusing connections", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/cdn/", "bytes=1000-60999"},
        {"cutting every answer", cutting.Url("/cdn/"), "bytes=21000-60999"},
    };
    DownloadTimings timings = FastTimings();
    timings.retryPause = std::chrono::seconds(60);  // only a server tried before waits for it
    transfer.SetTimings(timings);
    transfer.SetMaxAttempts(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mirrorRequests = mirror.RequestCount();
        // The first server comes first in the set and the mirror second, which is index 1 below.
        MirrorSet servers({{c.first}, {mirror.Url("/cdn/")}});
        transfer.SetMirrors(&servers);
        RecordingProcessor processor;
        processor.resumable = true;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Get(c.first + "pkg", processor, 1000, 60000), 200);
        // Finishing well inside 30 s despite a 60 s retry pause shows the mirror was tried without
        // pausing.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_EQ(transfer.servedMirror(), 1u);
        EXPECT_EQ(processor.Body(), file.substr(1000, 60000));
        ASSERT_EQ(mirror.RequestCount(), mirrorRequests + 1);
        // The refusing server brought nothing, so the mirror gets the whole range; the cutting
        // server brought 20000 bytes, so the mirror starts at 21000.
        EXPECT_EQ(mirror.Requests().back().Header("Range"), c.rangeOnMirror);
    }
    // The cutting server was asked only once: after its cut the rest of the range went straight to
    // the mirror.
    EXPECT_EQ(cutting.RequestCount(), 1u);
}

TEST_F(HttpTransferTest, ProcessorRefusalsGiveTheirCodesOnEveryAttempt) {
    TestHttpServer server;
    server.Serve("/file", Route{testsupport::RandomBytes(4000, 4)});
    transfer.SetMaxAttempts(2);

    RecordingProcessor noBegin;
    noBegin.acceptBegin = false;
    // A refused Begin is returned as its own code, with Begin and Finish called on each attempt.
    EXPECT_EQ(Get(server.Url("/file"), noBegin), kTransferBeginRefused);
    EXPECT_EQ(noBegin.Calls(), "BFBF");

    RecordingProcessor noWrite;
    noWrite.acceptWrite = false;
    EXPECT_EQ(Get(server.Url("/file"), noWrite), kTransferWriteRefused);
    // A refused write ends the attempt right after its first write call.
    EXPECT_EQ(noWrite.Calls(), "BWFBWF");

    RecordingProcessor noFinish;
    noFinish.acceptFinish = false;
    EXPECT_EQ(Get(server.Url("/file"), noFinish), kTransferNetworkFailed);
    // Two attempts for each of three processors make 6 requests.
    EXPECT_EQ(server.RequestCount(), 6u);
}

TEST_F(HttpTransferTest, CancelMidBodyStopsAtOnceWithOneFinish) {
    const std::string file = testsupport::RandomBytes(20000, 5);
    TestHttpServer server;
    Route stalled{file};
    // The answer stalls after 6000 of its 20000 bytes.
    stalled.stallAfter = 6000;
    server.Serve("/stall", stalled);
    transfer.SetMaxAttempts(3);
    DownloadTimings slow = FastTimings();
    slow.retryPause = std::chrono::minutes(10);  // a pause would hold the test far beyond its limit
    transfer.SetTimings(slow);

    RecordingProcessor processor;
    // Run on another thread, since the call blocks on the stall until cancelled.
    auto running = std::async(std::launch::async, [&] { return Get(server.Url("/stall"), processor); });
    ASSERT_TRUE(processor.WaitForBytes(6000));
    transfer.Cancel();
    // Cancel ends the call at once with one Finish and no retry, which the 10-minute pause would
    // otherwise reveal.
    EXPECT_EQ(running.get(), kTransferCancelled);
    EXPECT_EQ(processor.FinishCount(), 1);
    EXPECT_EQ(server.RequestCount(), 1u);

    // The cancellation stands until it is reset: nothing is requested meanwhile.
    RecordingProcessor later;
    EXPECT_EQ(Get(server.Url("/stall"), later), kTransferCancelled);
    EXPECT_EQ(later.Calls(), "");
    // Only after ResetCancel does a transfer go out again, and releasing the stalls lets it bring
    // the whole file.
    transfer.ResetCancel();
    server.ReleaseStalls();
    EXPECT_EQ(Get(server.Url("/stall"), later), 200);
    EXPECT_EQ(later.Body(), file);
}

TEST_F(HttpTransferTest, StalledAnswerFailsAfterTheIdleTime) {
    TestHttpServer server;
    Route stalled{testsupport::RandomBytes(8000, 6)};
    stalled.stallAfter = 1000;
    server.Serve("/stall", stalled);
    DownloadTimings timings = FastTimings();
    // After 1000 bytes nothing more arrives; the 300 ms idle limit ends the attempt.
    timings.receiveIdle = std::chrono::milliseconds(300);
    transfer.SetTimings(timings);

    testsupport::CapturedOutput output;
    RecordingProcessor processor;
    EXPECT_EQ(Get(server.Url("/stall"), processor), kTransferNetworkFailed);
    EXPECT_EQ(processor.Calls().front(), 'B');
    EXPECT_EQ(processor.FinishCount(), 1);
    // One attempt gives exactly one CRLF-terminated trace line.
    EXPECT_EQ(output.Text(), "请求网络数据失败\r\n");
}

// A server that drips its answer (a byte every 40 ms, 25 bytes a second) never lets the idle
// time-out pass, yet fails the attempt once the minimum rate is missed over its window; with the
// rule off, the same drip arrives whole.
TEST_F(HttpTransferTest, AnAnswerDrippingBelowTheMinimumRateFailsLikeAStall) {
    // 4000 bytes at 25 bytes a second would take 160 s, far below 1024 bytes a second over a 1 s
    // window; 30 bytes take about 1.2 s and arrive whole with the rule off (0).
    const struct {
        std::uint32_t minimumRate;
        std::size_t bodySize;
        int expected;
    } cases[] = {
        {1024, 4000, kTransferNetworkFailed},
        {0, 30, kTransferOk},
    };
    for (const auto& c : cases) {
        const std::string file = testsupport::RandomBytes(c.bodySize, 7);
        TestHttpServer server;
        Route drip{file};
        drip.dripEvery = std::chrono::milliseconds(40);
        server.Serve("/drip", drip);
        DownloadTimings timings = FastTimings();
        // The 2 s idle limit is far above the 40 ms gap between bytes, so idle time never ends the
        // drip.
        timings.receiveIdle = std::chrono::milliseconds(2000);
        timings.minimumRate = c.minimumRate;
        timings.rateWindow = std::chrono::milliseconds(1000);
        transfer.SetTimings(timings);

        testsupport::CapturedOutput output;
        RecordingProcessor processor;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Get(server.Url("/drip"), processor), c.expected) << c.minimumRate;
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.expected == kTransferOk) {
            EXPECT_EQ(processor.Body(), file);
        } else {
            // Ended by the rate window, not by the drip's end (160 s away) nor a stall.
            EXPECT_LT(took, std::chrono::seconds(20));
            EXPECT_LT(processor.Body().size(), file.size());
            EXPECT_EQ(processor.FinishCount(), 1);
        }
    }
}

TEST_F(HttpTransferTest, RefusedConnectionIsANetworkFailureTracedOncePerAttempt) {
    std::string url;
    {
        // The server is destroyed at the end of the block, leaving a URL whose port no longer
        // accepts connections.
        RawHttpServer closed(kOkResponse);
        url = closed.Url("/pkg");
    }
    transfer.SetMaxAttempts(2);
    testsupport::CapturedOutput output;
    RecordingProcessor processor;
    EXPECT_EQ(Get(url, processor), kTransferNetworkFailed);
    // Each refused attempt ends with a Finish and writes one trace line.
    EXPECT_EQ(processor.Calls(), "FF");
    EXPECT_EQ(output.Text(), "请求网络数据失败\r\n请求网络数据失败\r\n");
}

TEST_F(HttpTransferTest, RequestsThatCannotBeMadeReturnMinusOneWithoutNetworkOrProcessor) {
    TestHttpServer server;
    server.Serve("/file", Route{"content"});
    std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        std::int64_t offset;
        std::uint32_t length;
    };
    // 2083 characters after the slash are too long and 2082 fit, as the end of the test shows.
    std::vector<Case> cases = {
        {"empty", "", -1, 0},
        {"no scheme", "127.0.0.1/file", -1, 0},
        {"not a URL", "::::", -1, 0},
        {"unknown scheme", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/file", -1, 0},
        {"file scheme", "file:///etc/passwd", -1, 0},
        {"no host", "http:///file", -1, 0},
        {"host too long", "http://" + std::string(2084, 'a') + "/file", -1, 0},
        {"object too long", base + "/" + std::string(2083, 'x'), -1, 0},
        {"range end not representable", base + "/file", std::numeric_limits<std::int64_t>::max(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingProcessor processor;
        EXPECT_EQ(Get(c.url, processor, c.offset, c.length), kTransferInvalid);
        // Each case is rejected before any network use and before any processor call.
        EXPECT_EQ(processor.Calls(), "");
    }
    EXPECT_EQ(transfer.Transfer(base + "/file", nullptr, kVerbGet, "", -1, 0), kTransferInvalid);
    // Zero allowed attempts is rejected as invalid instead of running nothing.
    transfer.SetMaxAttempts(0);
    RecordingProcessor processor;
    EXPECT_EQ(Get(base + "/file", processor), kTransferInvalid);
    EXPECT_EQ(processor.Calls(), "");
    EXPECT_EQ(server.RequestCount(), 0u);

    // The longest object that still fits is requested.
    transfer.SetMaxAttempts(1);
    // The 2082-character path is sent; the server does not serve it and answers 404 to that single
    // request.
    EXPECT_EQ(Get(base + "/" + std::string(2082, 'x'), processor), 404);
    EXPECT_EQ(server.RequestCount(), 1u);
}

}  // namespace
