/*
 * Compresses and decompresses whole buffers as one zlib stream, and fixes the process-wide number
 * and date formats. TDeflater and TInflater each own one z_stream for a single Run: the
 * constructor initialises it and the destructor releases it, so an exception thrown partway
 * through Run still frees zlib's state. The inflater grows its output one chunk at a time up to
 * maxSize plus one byte and throws once past the limit. The deflater feeds input in uInt-sized
 * pieces and switches to Z_FINISH when the last piece has been handed over. The formatting helpers
 * use the C locale explicitly.
 */
#include "document/KorvaneUtils.h"

#include <zlib.h>

#include <QLocale>
#include <algorithm>
#include <clocale>
#include <limits>
#include <string>

namespace korvane {

namespace {

constexpr int kCompressionLevel = 1;
constexpr int kWindowBits = 15;  // zlib wrapper; 15 + 16 would mean gzip, -15 raw deflate
constexpr int kMemLevel = 8;
// Output grows by at most 1 MiB per round, then is trimmed to what zlib wrote.
constexpr qsizetype kChunk = qsizetype(1) << 20;

std::string ZlibMessage(const z_stream& stream, int code) {
    // zlib sets msg for most stream errors; otherwise zError gives the generic text for the return
    // code.
    return stream.msg != nullptr ? std::string(stream.msg) : std::string(zError(code));
}

// zlib counts in 32-bit units; feed it at most that much at a time.
uInt ChunkOf(qsizetype left) {
    // qsizetype can exceed uInt, so larger inputs go to zlib in successive pieces, with the caller
    // advancing inPos by each piece.
    return static_cast<uInt>(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
}

class TInflater {
public:
    TInflater() {
        const int rc = inflateInit2(&fStream, kWindowBits);
        // A throw here skips the destructor, so inflateEnd is not called on a stream whose init
        // failed.
        if (rc != Z_OK) throw EZDecompressionError(ZlibMessage(fStream, rc));
    }
    ~TInflater() { inflateEnd(&fStream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    QByteArray Run(QByteArrayView input, qsizetype maxSize) {
        QByteArray out;
        qsizetype inPos = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            // One byte of room past the limit tells "exactly at the limit" from "over".
            if (out.size() > maxSize) throw EZDecompressionError(kInflatedTooLarge);
            const qsizetype produced = out.size();
            // With maxSize 10 and nothing produced, room is 11. If the stream fills all 11 bytes,
            // the next round sees size 11 > 10 and throws. room is never 0 because the check above
            // has passed.
            const qsizetype room = std::min(kChunk, maxSize + 1 - produced);
            out.resize(produced + room);
            fStream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            fStream.avail_out = static_cast<uInt>(room);
            // New input is handed over only after zlib has used up the previous piece. Once the
            // input is exhausted, avail_in stays 0, so a truncated stream makes inflate report no
            // progress, which is thrown as damage.
            if (fStream.avail_in == 0) {
                fStream.next_in =
                    reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + inPos));
                fStream.avail_in = ChunkOf(input.size() - inPos);
                inPos += fStream.avail_in;
            }
            rc = inflate(&fStream, Z_NO_FLUSH);
            out.resize(produced + (room - fStream.avail_out));
            if (rc != Z_OK && rc != Z_STREAM_END) {
                // Z_NEED_DICT counts as damage: our files never use a preset dictionary.
                throw EZDecompressionError(ZlibMessage(fStream, rc));
            }
        }
        // Covers a stream that ended in the same call that passed the limit.
        if (out.size() > maxSize) throw EZDecompressionError(kInflatedTooLarge);
        return out;
    }

private:
    z_stream fStream{};
};

class TDeflater {
public:
    TDeflater() {
        const int rc = deflateInit2(&fStream, kCompressionLevel, Z_DEFLATED, kWindowBits,
                                    kMemLevel, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw EZCompressionError(ZlibMessage(fStream, rc));
    }
    ~TDeflater() { deflateEnd(&fStream); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    QByteArray Run(QByteArrayView input) {
        QByteArray out;
        qsizetype inPos = 0;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (fStream.avail_in == 0 && inPos < input.size()) {
                fStream.next_in =
                    reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + inPos));
                fStream.avail_in = ChunkOf(input.size() - inPos);
                inPos += fStream.avail_in;
            }
            // All input has been handed to zlib, so finish. An empty input finishes on the first
            // call and still yields a complete stream.
            const int flush = inPos == input.size() ? Z_FINISH : Z_NO_FLUSH;
            const qsizetype produced = out.size();
            out.resize(produced + kChunk);
            fStream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            fStream.avail_out = static_cast<uInt>(kChunk);
            rc = deflate(&fStream, flush);
            out.resize(produced + (kChunk - fStream.avail_out));
            // Z_BUF_ERROR only means no progress was possible with this buffer, so the loop
            // supplies fresh room and calls again until Z_STREAM_END.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                throw EZCompressionError(ZlibMessage(fStream, rc));
            }
        }
        return out;
    }

private:
    z_stream fStream{};
};

}  // namespace

QByteArray TKorvaneUtils::SaveToStreamZip(QByteArrayView input) {
    TDeflater deflater;
    return deflater.Run(input);
}

QByteArray TKorvaneUtils::LoadFromStreamZip(QByteArrayView compressed, qsizetype maxSize) {
    TInflater inflater;
    return inflater.Run(compressed, maxSize);
}

void TKorvaneUtils::InitFormatSettings() {
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    QLocale::setDefault(QLocale::c());
}

QString TKorvaneUtils::FormatDate(const QDate& date) {
    // QLocale::c() is used rather than the default locale, so the output stays the same even if
    // the default is changed.
    return QLocale::c().toString(date, QString::fromLatin1(kDateFormat));
}

QString TKorvaneUtils::FormatTime(const QTime& time) {
    return QLocale::c().toString(time, QString::fromLatin1(kTimeFormat));
}

QString TKorvaneUtils::FormatDateTime(const QDateTime& when) {
    return FormatDate(when.date()) + QLatin1Char(' ') + FormatTime(when.time());
}

QString TKorvaneUtils::CutUnits(const QString& text, qsizetype length) {
    QString cut = text.left(length);
    // Text "a" followed by a surrogate pair, cut at 2, would end on the pair's high half and
    // becomes "a". A non-positive length just returns the empty left part.
    if (length > 0 && cut.size() == length && cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

}  // namespace korvane
