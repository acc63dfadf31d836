/*
 * Runs THttpClient against a local TTestHttpServer. The path chooses what the server does, as the
 * tests use them: /files/ serves files from the fixture folder, /agent/ answers with the
 * User-Agent, and /redirect/N/ redirects N times. /short/ cuts the body, /hang/ goes silent,
 * /trickle/ drips bytes, /endless/ never ends, and /goto? redirects to the address after it. Each
 * THttpResult reports Completed, status, Error, Aborted or TooLarge. OnReceiveData and OnWait
 * watch progress and can cancel, and Requests() shows which requests reached the server.
 */
#include "platform/Http.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>

#include "tests/platform/TestHttpServer.h"

namespace korvane {
namespace {

using test::TTestHttpServer;

class HttpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fRoot.isValid());
        QFile file(fRoot.filePath("data.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        fData = QByteArray(200000, 'd');
        file.write(fData);
    }

    // The default cap is 1 << 20, i.e. 1048576 bytes, well above the 200000-byte test file.
    THttpResult Get(const QString& url, QByteArray& body, int64_t cap = 1 << 20) {
        return fClient.Get(url, body, cap);
    }

    // fRoot must be declared before fServer, since members are built in declaration order and the
    // server is given fRoot.path().
    QTemporaryDir fRoot;
    QByteArray fData;
    TTestHttpServer fServer{fRoot.path()};
    THttpClient fClient{"KorvaneTest/1.0", 2000, 2000};
};

TEST_F(HttpTest, ReadsAWholeBodyWithStatusAndReportsEveryBlock) {
    int64_t lastCount = 0, lastLength = 0;
    int blocks = 0;
    // Traced by the checks: count is the number of bytes received so far, rising with every block,
    // and length is the whole body size; both end at 200000. Returning true lets the transfer go
    // on.
    fClient.OnReceiveData = [&](int64_t length, int64_t count) {
        ++blocks;
        EXPECT_GT(count, lastCount);
        lastCount = count;
        lastLength = length;
        return true;
    };
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/files/data.bin"), body);
    ASSERT_TRUE(r.Completed) << r.Error.toStdString();
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_EQ(r.StatusText, "OK");
    EXPECT_EQ(body, fData);
    EXPECT_GT(blocks, 0);
    EXPECT_EQ(lastCount, fData.size());
    EXPECT_EQ(lastLength, fData.size());
}

TEST_F(HttpTest, SendsItsUserAgent) {
    QByteArray body;
    ASSERT_TRUE(Get(fServer.URL("/agent/"), body).Completed);
    EXPECT_EQ(body, "KorvaneTest/1.0");
}

TEST_F(HttpTest, AnErrorStatusIsACompletedResponseWithItsReasonPhrase) {
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/files/none.json"), body);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(r.StatusCode, 404);
    EXPECT_EQ(r.StatusText, "Not Found");
}

TEST_F(HttpTest, FollowsAtMostFiveRedirects) {
    // Allowing plain http lets the client follow the server's redirects, which point to http
    // addresses; five are followed, a sixth fails with an error that names redirects.
    fClient.SetSchemes(THttpSchemes::hsHttpOrHttps);
    QByteArray body;
    EXPECT_EQ(Get(fServer.URL("/redirect/5/files/data.bin"), body).StatusCode, 200);
    EXPECT_EQ(body, fData);
    const THttpResult tooMany = Get(fServer.URL("/redirect/6/files/data.bin"), body);
    EXPECT_FALSE(tooMany.Completed);
    EXPECT_NE(tooMany.Error.indexOf("redirects"), -1) << tooMany.Error.toStdString();
}

TEST_F(HttpTest, ABodyCutShortIsAFailure) {
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/short/"), body);
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(r.Error, "transfer closed with 990 bytes remaining to read");
}

TEST_F(HttpTest, AServerThatStopsSendingFailsAfterTheResponseTimeOut) {
    // The server sends nothing on /hang/, so after 300 ms of silence the request fails with that
    // time in its message.
    fClient.SetResponseTimeoutMs(300);
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/hang/"), body);
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(r.Error, "no data received for 300 ms");
}

// One byte every 200 ms never stalls; only the bound on the whole request ends it.
TEST_F(HttpTest, ATricklingServerIsCutAtTheTotalTimeOut) {
    // Each byte arrives 200 ms after the last, well inside the 2000 ms silence bound, and all 273
    // would take about 54.6 s. The 800 ms bound on the whole request ends it after a few bytes,
    // hence fewer than 273.
    fClient.SetResponseTimeoutMs(2000);
    fClient.SetTotalTimeoutMs(800);
    QByteArray body;
    const auto start = std::chrono::steady_clock::now();
    const THttpResult r = Get(fServer.URL("/trickle/273/200"), body);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.Completed);
    EXPECT_EQ(r.Error, "no complete response within 800 ms");
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    EXPECT_LT(body.size(), 273);
}

TEST_F(HttpTest, OnWaitRunsWhileTheServerIsSilentAndCanCancel) {
    int waits = 0;
    // OnWait is called while nothing arrives and cancels when it returns false; here that is the
    // fourth call, so waits ends at 4 and the result is Aborted.
    fClient.OnWait = [&] { return ++waits < 4; };
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/hang/"), body);
    EXPECT_FALSE(r.Completed);
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(r.Error, "aborted");
    EXPECT_EQ(waits, 4);
}

TEST_F(HttpTest, AnErrorPageIsNeitherDeliveredNorCountedAsProgress) {
    int blocks = 0;
    fClient.OnReceiveData = [&](int64_t, int64_t) {
        ++blocks;
        return true;
    };
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/files/none.json"), body);
    EXPECT_TRUE(r.Completed);
    EXPECT_EQ(r.StatusCode, 404);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_EQ(blocks, 0);
}

// Outside tests an HTTPS-only request never goes out as plain http, loopback or not.
TEST_F(HttpTest, PlainHttpToLoopbackOnlyUnderTheTestSwitch) {
    QByteArray body;
    // The per-client setting off refuses loopback http. AllowLoopbackHttpForTests is taken up by
    // clients built after it changes: one built with it off refuses, one built with it on
    // succeeds. It is left on for the other tests.
    fClient.SetLoopbackHttpAllowed(false);
    EXPECT_EQ(Get(fServer.URL("/agent/"), body).Error, "address must use HTTPS");
    AllowLoopbackHttpForTests(false);
    THttpClient product("KorvaneTest/1.0", 2000, 2000);
    EXPECT_EQ(product.Get(fServer.URL("/agent/"), body, 1024).Error, "address must use HTTPS");
    AllowLoopbackHttpForTests(true);
    THttpClient test("KorvaneTest/1.0", 2000, 2000);
    EXPECT_TRUE(test.Get(fServer.URL("/agent/"), body, 1024).Completed);
    // Only the last request reached the server, so both refusals happened before any connection.
    EXPECT_EQ(fServer.Requests(), QStringList{"/agent/"});
}

TEST_F(HttpTest, ABodyPastTheCapStopsTheTransfer) {
    QByteArray body;
    // The server never ends the body; the client stops with TooLarge and keeps no more than the
    // cap.
    const THttpResult r = Get(fServer.URL("/endless/"), body, 1 << 20);
    EXPECT_FALSE(r.Completed);
    EXPECT_TRUE(r.TooLarge);
    EXPECT_LE(body.size(), 1 << 20);
}

TEST_F(HttpTest, TheReceiverCancelsAtTheFirstBlock) {
    int blocks = 0;
    // The first block returns false and cancels at once, so the callback is never called a second
    // time.
    fClient.OnReceiveData = [&](int64_t, int64_t) { return ++blocks > 1; };
    QByteArray body;
    const THttpResult r = Get(fServer.URL("/files/data.bin"), body);
    EXPECT_FALSE(r.Completed);
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(blocks, 1);
}

TEST_F(HttpTest, SchemesAreCheckedBeforeAnyRequest) {
    struct TCase {
        THttpSchemes Schemes;
        const char* URL;
        const char* Error;
    };
    // The allowed schemes pick the message; a file address is refused as invalid even when http
    // and https are both allowed.
    const TCase cases[] = {
        {THttpSchemes::hsHttpsOnly, "http://example.invalid/x", "address must use HTTPS"},
        {THttpSchemes::hsHttpsOnly, "ftp://127.0.0.1/x", "address must use HTTPS"},
        {THttpSchemes::hsHttpOrHttps, "ftp://127.0.0.1/x", "address must use HTTP or HTTPS"},
        {THttpSchemes::hsHttpOrHttps, "file:///etc/passwd", "invalid address"},
    };
    for (const TCase& c : cases) {
        fClient.SetSchemes(c.Schemes);
        QByteArray body;
        const THttpResult r = Get(QString::fromLatin1(c.URL), body);
        EXPECT_FALSE(r.Completed) << c.URL;
        EXPECT_EQ(r.Error, c.Error) << c.URL;
    }
}

TEST_F(HttpTest, AnHttpsOnlyRequestRefusesARedirectToPlainHttp) {
    QByteArray body;
    fClient.SetSchemes(THttpSchemes::hsHttpsOnly);
    const THttpResult r = Get(fServer.URL("/redirect/1/files/data.bin"), body);
    EXPECT_FALSE(r.Completed);
    fClient.SetSchemes(THttpSchemes::hsHttpOrHttps);
    EXPECT_TRUE(Get(fServer.URL("/redirect/1/files/data.bin"), body).Completed);
}

// A certificate for 127.0.0.1 of the test's own, and its key.
void MakeCertificate(const QString& cert, const QString& key) {
    const QString command =
        QStringLiteral(
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '%1' -out '%2' 2>/dev/null")
            .arg(key, cert);
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
}

// A proxy given to the client carries every request, whatever the environment
// names as proxy or as host to reach directly; without one, the environment's
// proxy serves as before.
TEST_F(HttpTest, ASetProxyCarriesTheRequestWhateverTheEnvironmentSays) {
    // The proxy variables are process-wide, so they are saved here and put back after the rows.
    const char* const variables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy",
                                     "ALL_PROXY",   "no_proxy",    "NO_PROXY"};
    std::vector<QByteArray> before;
    for (const char* v : variables) before.push_back(qgetenv(v));
    const QByteArray server = fServer.URL().toLatin1();
    // In the last row the environment's proxy is the test server itself, so without a set proxy
    // the request still reaches it.
    const struct {
        const char* Name;
        bool SetProxy;
        QByteArray EnvironmentProxy;
        QByteArray NoProxy;
    } rows[] = {
        {"set, nothing in the environment", true, "", ""},
        {"set, the host to be reached directly", true, "", "updates.example"},
        {"set, another proxy in the environment", true, "http://127.0.0.1:9", ""},
        {"not set: the environment's", false, server, ""},
    };
    for (const auto& row : rows) {
        for (const char* v : variables) qunsetenv(v);
        if (!row.EnvironmentProxy.isEmpty()) qputenv("https_proxy", row.EnvironmentProxy);
        if (!row.NoProxy.isEmpty()) qputenv("no_proxy", row.NoProxy);
        THttpClient client("KorvaneTest/1.0", 2000, 2000);
        client.SetProxy(row.SetProxy ? fServer.URL() : QString());
        QByteArray body;
        const THttpResult r =
            client.Get("https://updates.example/korvane/version.json", body, 1024);
        EXPECT_FALSE(r.Completed) << row.Name;
        const QStringList requests = fServer.Requests();
        ASSERT_FALSE(requests.isEmpty()) << row.Name;
        EXPECT_EQ(requests.last(), "CONNECT updates.example:443") << row.Name;
        // Each row adds exactly one CONNECT, so after row i (from 0) the server has seen i + 1
        // requests; &row - rows is that index.
        EXPECT_EQ(requests.size(), &row - rows + 1) << row.Name;
    }
    // A null saved value means the variable was unset, so it is unset again rather than set to
    // empty.
    for (size_t i = 0; i < std::size(variables); ++i) {
        if (before[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], before[i]);
    }
}

// A package address of an https manifest is refused when it redirects to plain
// http (even for a package checked by its digest); https to https is followed.
TEST(HttpsTest, ARedirectFromHttpsToPlainHttpIsRefused) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    MakeCertificate(cert, key);
    QFile file(dir.filePath("data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("package");
    file.close();
    TTestHttpServer tls(dir.path(), cert, key);
    TTestHttpServer plain(dir.path());
    THttpClient client("KorvaneTest/1.0", 2000, 2000);
    client.SetSchemes(THttpSchemes::hsHttpOrHttps);
    // Trusting the self-made certificate lets the https server be reached; without it the same
    // server is refused, as the next test shows.
    client.SetTrustedCertificates(cert);
    QByteArray body;
    // /goto? redirects to the address that follows it, here the https server's own file.
    const THttpResult toHttps =
        client.Get(tls.URL("/goto?" + tls.URL("/files/data.bin")), body, 1024);
    ASSERT_TRUE(toHttps.Completed) << toHttps.Error.toStdString();
    EXPECT_EQ(body, "package");
    const THttpResult toHttp =
        client.Get(tls.URL("/goto?" + plain.URL("/files/data.bin")), body, 1024);
    EXPECT_FALSE(toHttp.Completed);
    EXPECT_NE(toHttp.Error.indexOf("http"), -1) << toHttp.Error.toStdString();
    EXPECT_TRUE(body.isEmpty());
    // The plain server never receives a request: the redirect is refused before it is followed.
    EXPECT_TRUE(plain.Requests().isEmpty());
}

TEST(HttpsTest, ASelfSignedCertificateIsRefused) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    MakeCertificate(cert, key);
    TTestHttpServer server(dir.path(), cert, key);
    THttpClient client("KorvaneTest/1.0", 2000, 2000);
    QByteArray body;
    // No trusted certificates are set, so the self-signed one fails verification and no body is
    // kept.
    const THttpResult r = client.Get(server.URL("/agent/"), body, 1024);
    EXPECT_FALSE(r.Completed);
    EXPECT_NE(r.Error.indexOf("certificate"), -1) << r.Error.toStdString();
    EXPECT_TRUE(body.isEmpty());
}

}  // namespace
}  // namespace korvane
