#pragma once
// A small blocking HTTP client over libcurl for the update manifest and the
// update package. TLS certificates and host names are always verified.
//
// The response time-out is a stall limit: the transfer fails when nothing
// arrives for that long, however long the whole download takes. A body that
// ends before the length the server announced is a failure, not a short success.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace korvane {

// Which address schemes a request and its redirects may use.
enum class THttpSchemes {
    hsHttpsOnly,    // plain http only to a loopback address (for local tests), never on a redirect
    hsHttpOrHttps,  // the bytes are vouched for by other means (a digest)
};

struct THttpResult {
    bool Completed = false;  // a whole response arrived (any status)
    long StatusCode = 0;
    QString StatusText;     // the reason phrase of the final response
    QString Error;          // English, when not completed
    bool Aborted = false;   // the receiver asked to stop
    bool TooLarge = false;  // the body passed the byte cap
};

class THttpClient {
  public:
    // Runs for every received block with the announced length (not positive when the
    // server announced none) and the count received so far; false cancels the transfer.
    using TReceiveData = std::function<bool(int64_t contentLength, int64_t readCount)>;
    // Takes one block of the body; false fails the transfer.
    using TSink = std::function<bool(const char* data, size_t size)>;

    THttpClient(QString userAgent, int connectTimeoutMs, int responseTimeoutMs);
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetSchemes(THttpSchemes schemes) { fSchemes = schemes; }
    void SetConnectTimeoutMs(int ms) { fConnectTimeoutMs = ms; }
    void SetResponseTimeoutMs(int ms) { fResponseTimeoutMs = ms; }
    int ConnectTimeoutMs() const { return fConnectTimeoutMs; }
    int ResponseTimeoutMs() const { return fResponseTimeoutMs; }

    TReceiveData OnReceiveData;

    // GET into memory; a body longer than maxBytes stops the transfer (TooLarge).
    THttpResult Get(const QString& url, QByteArray& body, int64_t maxBytes);
    // GET into a sink, with the same cap.
    THttpResult Get(const QString& url, const TSink& sink, int64_t maxBytes);

    static constexpr int kMaxRedirects = 5;

  private:
    QString fUserAgent;
    int fConnectTimeoutMs;
    int fResponseTimeoutMs;
    THttpSchemes fSchemes = THttpSchemes::hsHttpsOnly;
};

}  // namespace korvane
