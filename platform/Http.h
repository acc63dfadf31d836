#pragma once
// A small blocking HTTP client over libcurl for the update manifest and the
// update package. TLS certificates and host names are always verified.
//
// The response time-out is a stall limit: the transfer fails when nothing
// arrives for that long, however long the whole download takes. A total time-out
// (when set) bounds the whole request, connection included, whatever the server
// sends. A body that ends before the length the server announced is a failure,
// not a short success. Only the body of a successful (2xx) response is delivered;
// an error page is neither written nor counted as progress.
//
// The request runs on the caller's thread; OnWait runs every few tens of
// milliseconds while it waits, so a window can answer its user meanwhile.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace korvane {

// Which address schemes a request and its redirects may use.
// Once a request has started over https, none of its redirects may go to plain
// http: the package address of an https manifest stays on https.
enum class THttpSchemes {
    hsHttpsOnly,    // https only; plain http to a loopback address only in tests (below)
    hsHttpOrHttps,  // the bytes are vouched for by other means (a digest)
};

// Why a request did not complete, as a code (with FailureValue) that a text can be
// made of again anywhere.
enum class THttpFailure {
    hfNone,
    hfInvalidAddress,
    hfNeedsHttps,
    hfNeedsHttpOrHttps,
    hfNoClient,
    hfAborted,
    hfTooLarge,
    hfSinkFailed,
    hfStalled,   // value: the response time-out in ms
    hfTimedOut,  // value: the total time-out in ms
    hfTransfer,  // value: the libcurl result code
};

// The English text of a failure, as THttpResult::Error has it without libcurl's own
// detail.
QString HttpFailureText(THttpFailure failure, long value);
// The usual reason phrase of a status code ("Not Found"); empty for a rare one.
QString HttpReasonPhrase(long code);

struct THttpResult {
    bool Completed = false;  // a whole response arrived (any status)
    long StatusCode = 0;
    QString StatusText;  // the reason phrase of the final response
    QString Error;       // English, when not completed
    THttpFailure Failure = THttpFailure::hfNone;
    long FailureValue = 0;
    bool Aborted = false;   // the receiver asked to stop
    bool TooLarge = false;  // the body passed the byte cap
};

// Lets hsHttpsOnly requests use plain http to a loopback address, for tests with a
// local server; the programs never set it.
void AllowLoopbackHttpForTests(bool allow);

class THttpClient {
  public:
    // Runs for every received block with the announced length (not positive when the
    // server announced none) and the count received so far; false cancels the transfer.
    using TReceiveData = std::function<bool(int64_t contentLength, int64_t readCount)>;
    // Takes one block of the body; false fails the transfer.
    using TSink = std::function<bool(const char* data, size_t size)>;
    // Runs while the request waits; false cancels it (Aborted).
    using TWait = std::function<bool()>;

    THttpClient(QString userAgent, int connectTimeoutMs, int responseTimeoutMs);
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetSchemes(THttpSchemes schemes) { fSchemes = schemes; }
    void SetConnectTimeoutMs(int ms) { fConnectTimeoutMs = ms; }
    void SetResponseTimeoutMs(int ms) { fResponseTimeoutMs = ms; }
    // 0: no bound on the whole request.
    void SetTotalTimeoutMs(int ms) { fTotalTimeoutMs = ms; }
    int ConnectTimeoutMs() const { return fConnectTimeoutMs; }
    int ResponseTimeoutMs() const { return fResponseTimeoutMs; }
    int TotalTimeoutMs() const { return fTotalTimeoutMs; }
    // False refuses plain http to loopback even where the test switch allows it
    // (a client of an elevated program).
    void SetLoopbackHttpAllowed(bool allowed) { fLoopbackHttp = allowed; }
    // Trusts the certificates of this PEM file in place of the system's (tests with
    // a TLS server of their own); the host is still verified.
    void SetTrustedCertificates(const QString& pemFile) { fTrustedCertificates = pemFile; }
    // The proxy of every request from now on (libcurl's form: "http://host:port"),
    // for all hosts whatever the environment says; empty: libcurl's own choice,
    // from the environment.
    void SetProxy(const QString& proxy) { fProxy = proxy; }

    TReceiveData OnReceiveData;
    TWait OnWait;

    // GET into memory; a body longer than maxBytes stops the transfer (TooLarge).
    THttpResult Get(const QString& url, QByteArray& body, int64_t maxBytes);
    // GET into a sink, with the same cap.
    THttpResult Get(const QString& url, const TSink& sink, int64_t maxBytes);

    static constexpr int kMaxRedirects = 5;

  private:
    QString fUserAgent;
    int fConnectTimeoutMs;
    int fResponseTimeoutMs;
    int fTotalTimeoutMs = 0;
    bool fLoopbackHttp;
    QString fTrustedCertificates;
    QString fProxy;
    THttpSchemes fSchemes = THttpSchemes::hsHttpsOnly;
};

}  // namespace korvane
