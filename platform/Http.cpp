#include "platform/Http.h"

#include <curl/curl.h>

#include <QUrl>
#include <chrono>
#include <memory>
#include <mutex>

namespace korvane {

namespace {

using TClock = std::chrono::steady_clock;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHost(const QString& host) {
    return host == u"127.0.0.1" || host == u"::1" ||
           host.compare(u"localhost", Qt::CaseInsensitive) == 0;
}

// HTTP/2 responses carry no reason phrase; the common ones are filled in.
QString StandardReasonPhrase(long code) {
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

struct TTransfer {
    const THttpClient::TSink* Sink = nullptr;
    const THttpClient::TReceiveData* OnReceiveData = nullptr;
    CURL* Curl = nullptr;
    int64_t MaxBytes = 0;
    int64_t ReadCount = 0;
    int ResponseTimeoutMs = 0;
    TClock::time_point LastActivity = TClock::now();
    curl_off_t LastDlNow = 0;
    QString StatusText;
    bool Aborted = false;
    bool TooLarge = false;
    bool SinkFailed = false;
    bool Stalled = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    t.LastActivity = TClock::now();
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // "HTTP/1.1 404 Not Found": the phrase follows the second blank.
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        t.StatusText = second < 0 ? QString() : QString::fromUtf8(line.mid(second + 1));
    }
    return n;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    const size_t n = size * count;
    t.LastActivity = TClock::now();
    if (t.ReadCount + static_cast<int64_t>(n) > t.MaxBytes) {
        t.TooLarge = true;
        return 0;
    }
    if (!(*t.Sink)(data, n)) {
        t.SinkFailed = true;
        return 0;
    }
    t.ReadCount += static_cast<int64_t>(n);
    if (*t.OnReceiveData) {
        curl_off_t length = -1;
        curl_easy_getinfo(t.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!(*t.OnReceiveData)(static_cast<int64_t>(length), t.ReadCount)) {
            t.Aborted = true;
            return 0;
        }
    }
    return n;
}

int OnXferInfo(void* user, curl_off_t, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto& t = *static_cast<TTransfer*>(user);
    const auto now = TClock::now();
    if (dlNow != t.LastDlNow) {
        t.LastDlNow = dlNow;
        t.LastActivity = now;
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

// Empty when the address may be requested; otherwise why not.
QString CheckAddress(const QUrl& url, THttpSchemes schemes, bool& plainHttp) {
    const QString scheme = url.scheme().toLower();
    plainHttp = scheme == u"http";
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("invalid address");
    if (schemes == THttpSchemes::hsHttpsOnly) {
        if (scheme == u"https" || (plainHttp && IsLoopbackHost(url.host()))) return {};
        return QStringLiteral("address must use HTTPS");
    }
    if (scheme == u"https" || plainHttp) return {};
    return QStringLiteral("address must use HTTP or HTTPS");
}

QString ErrorText(const TTransfer& t, CURLcode code, const char* buffer, int timeoutMs) {
    if (t.Aborted) return QStringLiteral("aborted");
    if (t.TooLarge) return QStringLiteral("response too large");
    if (t.SinkFailed) return QStringLiteral("cannot write the received data");
    if (t.Stalled) return QStringLiteral("no data received for %1 ms").arg(timeoutMs);
    return buffer[0] != '\0' ? QString::fromUtf8(buffer)
                             : QString::fromUtf8(curl_easy_strerror(code));
}

}  // namespace

THttpClient::THttpClient(QString userAgent, int connectTimeoutMs, int responseTimeoutMs)
    : fUserAgent(std::move(userAgent)),
      fConnectTimeoutMs(connectTimeoutMs),
      fResponseTimeoutMs(responseTimeoutMs) {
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
    result.Error = CheckAddress(address, fSchemes, plainHttp);
    if (!result.Error.isEmpty()) return result;

    std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.Error = QStringLiteral("cannot create the HTTP client");
        return result;
    }
    TTransfer t;
    t.Sink = &sink;
    t.OnReceiveData = &OnReceiveData;
    t.Curl = curl.get();
    t.MaxBytes = maxBytes;
    t.ResponseTimeoutMs = fResponseTimeoutMs;

    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = address.toEncoded();
    const QByteArray agent = fUserAgent.toUtf8();
    const bool redirectsHttps = fSchemes == THttpSchemes::hsHttpsOnly;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, plainHttp ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, redirectsHttps ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(fConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnXferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const CURLcode code = curl_easy_perform(c);
    result.Aborted = t.Aborted;
    result.TooLarge = t.TooLarge;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.StatusCode);
    result.StatusText =
        t.StatusText.isEmpty() ? StandardReasonPhrase(result.StatusCode) : t.StatusText;
    if (code == CURLE_OK) {
        result.Completed = true;
    } else {
        result.Error = ErrorText(t, code, errorBuffer, fResponseTimeoutMs);
    }
    return result;
}

}  // namespace korvane
