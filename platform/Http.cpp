/*
 * Performs blocking GET requests with libcurl on the caller's thread and turns their outcome into
 * a THttpResult. Get first checks the address with CheckAddress, then sets up one easy handle
 * whose header, write and progress callbacks all share a TTransfer on Get's stack. Perform drives
 * that handle through a multi handle in short slices, so OnWait and the total bound can run
 * between them. The callbacks stop libcurl by returning 0 or 1 and leave a flag saying why;
 * afterwards FailureOf turns the first set flag, or else the libcurl code, into a THttpFailure.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace korvane {

namespace {

using TClock = std::chrono::steady_clock;

// How often a waiting request looks at its limits and runs OnWait.
constexpr int kWaitSliceMs = 25;

// Process-wide; a client copies it in its constructor, so a later change leaves existing clients
// as they were.
std::atomic<bool>& LoopbackHttpForTests() {
    static std::atomic<bool> allowed{false};
    return allowed;
}

void InitCurlOnce() {
    static std::once_flag once;
    // call_once runs the global setup exactly once, even when the first clients are built on
    // several threads at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHost(const QString& host) {
    return host == u"127.0.0.1" || host == u"::1" ||
           host.compare(u"localhost", Qt::CaseInsensitive) == 0;
}

}  // namespace

// HTTP/2 responses carry no reason phrase; the common ones are filled in.
QString HttpReasonPhrase(long code) {
    switch (code) {
        case 200:
            return QStringLiteral("OK");
        case 400:
            return QStringLiteral("Bad Request");
        case 401:
            return QStringLiteral("Unauthorized");
        case 403:
            return QStringLiteral("Forbidden");
        case 404:
            return QStringLiteral("Not Found");
        case 500:
            return QStringLiteral("Internal Server Error");
        case 502:
            return QStringLiteral("Bad Gateway");
        case 503:
            return QStringLiteral("Service Unavailable");
        default:
            return {};
    }
}

QString HttpFailureText(THttpFailure failure, long value) {
    switch (failure) {
        case THttpFailure::hfNone:
            return {};
        case THttpFailure::hfInvalidAddress:
            return QStringLiteral("invalid address");
        case THttpFailure::hfNeedsHttps:
            return QStringLiteral("address must use HTTPS");
        case THttpFailure::hfNeedsHttpOrHttps:
            return QStringLiteral("address must use HTTP or HTTPS");
        case THttpFailure::hfNoClient:
            return QStringLiteral("cannot create the HTTP client");
        case THttpFailure::hfAborted:
            return QStringLiteral("aborted");
        case THttpFailure::hfTooLarge:
            return QStringLiteral("response too large");
        case THttpFailure::hfSinkFailed:
            return QStringLiteral("cannot write the received data");
        case THttpFailure::hfStalled:
            return QStringLiteral("no data received for %1 ms").arg(value);
        case THttpFailure::hfTimedOut:
            return QStringLiteral("no complete response within %1 ms").arg(value);
        case THttpFailure::hfTransfer:
            return QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(value)));
    }
    return {};
}

namespace {

// One per Get call, on its stack. libcurl hands its address to each of the three callbacks, which
// record activity, counts and the flag saying why they stopped the transfer.
struct TTransfer {
    const THttpClient::TSink* Sink = nullptr;
    const THttpClient::TReceiveData* OnReceiveData = nullptr;
    CURL* Curl = nullptr;
    int64_t MaxBytes = 0;
    int64_t ReadCount = 0;
    int ResponseTimeoutMs = 0;
    int TotalTimeoutMs = 0;  // 0: none
    TClock::time_point Start = TClock::now();
    TClock::time_point LastActivity = TClock::now();
    // The downloaded count seen by the last progress call; a change in it counts as activity.
    curl_off_t LastDlNow = 0;
    QString StatusText;
    int64_t Discarded = 0;  // bytes of an error page
    bool Aborted = false;
    bool TooLarge = false;
    bool SinkFailed = false;
    bool Stalled = false;
    bool TimedOut = false;
};

// Asks for the status of the response now being received, so within a redirect chain the body of
// each 3xx response is discarded too.
bool IsSuccess(CURL* curl) {
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    return code >= 200 && code < 300;
}

// Runs for each header line of every response in a redirect chain, so StatusText ends with the
// final response's phrase.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    t.LastActivity = TClock::now();
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 404 Not Found": the phrase follows the second blank.
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        // An HTTP/2 line such as "HTTP/2 200" has only one blank, so StatusText stays empty and
        // Get falls back to HttpReasonPhrase.
        t.StatusText = second < 0 ? QString() : QString::fromUtf8(line.mid(second + 1));
    }
    // Returning anything other than n would make libcurl fail the transfer.
    return n;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    t.LastActivity = TClock::now();
    // Discarded bytes count against the cap too. With MaxBytes 1000, 900 bytes taken and a block
    // of 200, 1100 passes 1000; returning 0 makes libcurl end with a write error, which FailureOf
    // reports as hfTooLarge.
    if (t.ReadCount + t.Discarded + static_cast<int64_t>(n) > t.MaxBytes) {
        t.TooLarge = true;
        return 0;
    }
    // An error page is swallowed whole and the transfer goes on, so it can complete with the error
    // status.
    if (!IsSuccess(t.Curl)) {
        t.Discarded += static_cast<int64_t>(n);
        return n;
    }
    if (!(*t.Sink)(data, n)) {
        t.SinkFailed = true;
        return 0;
    }
    t.ReadCount += static_cast<int64_t>(n);
    if (*t.OnReceiveData) {
        // Stays -1 when the server announced no length.
        curl_off_t length = -1;
        curl_easy_getinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!(*t.OnReceiveData)(static_cast<int64_t>(length), t.ReadCount)) {
            t.Aborted = true;
            return 0;
        }
    }
    return n;
}

// The whole-request bound comes first: a request that is past it has also
// waited at least as long as any stall.
bool PastTotal(const TTransfer& t, TClock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.Start);
    return t.TotalTimeoutMs > 0 && elapsed.count() >= t.TotalTimeoutMs;
}

// libcurl calls this even while no data moves; a nonzero return makes it end the transfer with
// CURLE_ABORTED_BY_CALLBACK. With ResponseTimeoutMs 30000, a request that has received nothing for
// 30001 ms is marked Stalled.
int OnXferInfo(void* user, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto& t = *static_cast<TTransfer*>(user);
    const auto now = TClock::now();
    if (dlNow != t.LastDlNow) {
        t.LastDlNow = dlNow;
        t.LastActivity = now;
    }
    if (PastTotal(t, now)) {
        t.TimedOut = true;
        return 1;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.LastActivity);
    if (idle.count() > t.ResponseTimeoutMs) {
        t.Stalled = true;
        return 1;
    }
    return 0;
}

struct TCurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct TMultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// hfNone when the address may be requested; otherwise why not.
THttpFailure CheckAddress(const QUrl& url, THttpSchemes schemes, bool loopbackHttp,
                          bool& plainHttp) {
    const QString scheme = url.scheme().toLower();
    plainHttp = scheme == u"http";
    if (!url.isValid() || url.host().isEmpty()) return THttpFailure::hfInvalidAddress;
    if (schemes == THttpSchemes::hsHttpsOnly) {
        // Plain http passes only when the test switch and a loopback host come together.
        if (scheme == u"https" || (plainHttp && loopbackHttp && IsLoopbackHost(url.host())))
            return THttpFailure::hfNone;
        return THttpFailure::hfNeedsHttps;
    }
    // Any other scheme, such as ftp or file, is refused.
    if (scheme == u"https" || plainHttp) return THttpFailure::hfNone;
    return THttpFailure::hfNeedsHttpOrHttps;
}

// Why the transfer failed, with its value.
std::pair<THttpFailure, long> FailureOf(const TTransfer& t, CURLcode code, int timeoutMs,
                                        int totalMs) {
    // The first set flag wins over the libcurl code, since a callback's stop shows up there only
    // as a generic write or abort error.
    if (t.Aborted) return {THttpFailure::hfAborted, 0};
    if (t.TooLarge) return {THttpFailure::hfTooLarge, 0};
    if (t.SinkFailed) return {THttpFailure::hfSinkFailed, 0};
    if (t.Stalled) return {THttpFailure::hfStalled, timeoutMs};
    if (t.TimedOut) return {THttpFailure::hfTimedOut, totalMs};
    return {THttpFailure::hfTransfer, static_cast<long>(code)};
}

// Drives one transfer on this thread until it ends, OnWait cancels it or the whole
// request runs out of time; the result code of the transfer.
CURLcode Perform(CURL* c, TTransfer& t, const THttpClient::TWait& onWait) {
    // A multi handle gives this thread control back after every slice, so it can run OnWait and
    // check the total bound.
    std::unique_ptr<CURLM, TMultiDeleter> multi(curl_multi_init());
    // A failed setup is reported as CURLE_OUT_OF_MEMORY, which ends as hfTransfer.
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int queued = 0;
            const CURLMsg* message = curl_multi_info_read(multi.get(), &queued);
            code = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_OK;
            break;
        }
        // Waits at most kWaitSliceMs, less when a socket becomes ready.
        curl_multi_poll(multi.get(), nullptr, 0, kWaitSliceMs, nullptr);
        if (onWait && !onWait()) {
            t.Aborted = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (PastTotal(t, TClock::now())) {
            t.TimedOut = true;
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
    }
    // The easy handle leaves the multi handle before the multi handle is destroyed on return;
    // Get's own pointer frees the easy handle later.
    curl_multi_remove_handle(multi.get(), c);
    return code;
}

}  // namespace

void AllowLoopbackHttpForTests(bool allow) {
    LoopbackHttpForTests() = allow;
}

// The test switch is copied here; SetLoopbackHttpAllowed can still change it for this client.
THttpClient::THttpClient(QString userAgent, int connectTimeoutMs, int responseTimeoutMs)
    : fUserAgent(std::move(userAgent)),
      fConnectTimeoutMs(connectTimeoutMs),
      fResponseTimeoutMs(responseTimeoutMs),
      fLoopbackHttp(LoopbackHttpForTests()) {
    InitCurlOnce();
}

THttpClient::~THttpClient() = default;

THttpResult THttpClient::Get(const QString& url, QByteArray& body, int64_t maxBytes) {
    body.clear();
    const TSink sink = [&body](const char* data, size_t size) {
        body.append(data, static_cast<qsizetype>(size));
        return true;
    };
    return Get(url, sink, maxBytes);
}

THttpResult THttpClient::Get(const QString& url, const TSink& sink, int64_t maxBytes) {
    THttpResult result;
    const QUrl address(url);
    bool plainHttp = false;
    const auto fail = [&result](THttpFailure failure, long value) {
        result.Failure = failure;
        result.FailureValue = value;
        result.Error = HttpFailureText(failure, value);
        return result;
    };
    const THttpFailure refused = CheckAddress(address, fSchemes, fLoopbackHttp, plainHttp);
    if (refused != THttpFailure::hfNone) return fail(refused, 0);

    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) return fail(THttpFailure::hfNoClient, 0);
    TTransfer t;
    t.Sink = &sink;
    t.OnReceiveData = &OnReceiveData;
    t.Curl = curl.get();
    t.MaxBytes = maxBytes;
    t.ResponseTimeoutMs = fResponseTimeoutMs;
    t.TotalTimeoutMs = fTotalTimeoutMs;
    t.Start = t.LastActivity = TClock::now();

    // libcurl writes its detailed message here, and the buffer lives on this frame for the whole
    // of Perform.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = address.toEncoded();
    const QByteArray agent = fUserAgent.toUtf8();
    const bool redirectsHttps = fSchemes == THttpSchemes::hsHttpsOnly;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    // An https address allows only https for the whole transfer; libcurl applies this list to
    // redirects as well, so a request started on https never moves to plain http in either mode.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, plainHttp ? "http,https" : "https");
    // In hsHttpsOnly, even a loopback http test request may redirect only to https.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectsHttps ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray trusted = QFile::encodeName(fTrustedCertificates);
    if (!trusted.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, trusted.constData());
    const QByteArray proxy = fProxy.toUtf8();
    if (!proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        // An empty no-proxy list overrides the environment's, so every host goes through the
        // proxy.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(fConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default, and OnXferInfo carries the stall and total checks, so
    // they must be on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnXferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = Perform(c, t, OnWait);
    result.Aborted = t.Aborted;
    result.TooLarge = t.TooLarge;
    // Read even after a failure; 0 when no response arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    result.StatusText = t.StatusText.isEmpty() ? HttpReasonPhrase(result.StatusCode) : t.StatusText;
    // Any status completes: a 404 whose page was discarded still returns Completed with StatusCode
    // 404.
    if (code == CURLE_OK) {
        result.Completed = true;
        return result;
    }
    const auto [failure, value] = FailureOf(t, code, fResponseTimeoutMs, fTotalTimeoutMs);
    fail(failure, value);
    // libcurl's own words say more than its code's.
    if (failure == THttpFailure::hfTransfer && errorBuffer[0] != '\0')
        result.Error = QString::fromUtf8(errorBuffer);
    return result;
}

}  // namespace korvane
