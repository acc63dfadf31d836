#pragma once
// Process-wide helpers of the document layer: the zlib wrapping of project files,
// the fixed number and date formats, and texts cut to a bound.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace korvane {

class EZCompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A damaged or truncated zlib stream (zlib's own message), or one that inflates past
// the size limit.
class EZDecompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInflatedTooLarge = "Korvane: fayl həddən artıq böyükdür.";

class TKorvaneUtils {
public:
    TKorvaneUtils() = delete;

    // A project file is a few megabytes at most; anything that inflates past this is
    // not one of ours, and must not take the machine's memory.
    static constexpr qsizetype kMaxInflatedSize = qsizetype(512) * 1024 * 1024;

    // The whole input as one zlib stream (RFC 1950) at level 1, 15-bit window,
    // memory level 8, default strategy: it begins with the bytes 78 01.
    static QByteArray SaveToStreamZip(QByteArrayView input);
    // The inflated content of one zlib stream with a window of up to 15 bits; raw
    // deflate and gzip streams are refused. Bytes after the stream are ignored.
    static QByteArray LoadFromStreamZip(QByteArrayView compressed,
                                        qsizetype maxSize = kMaxInflatedSize);

    // Fixes the process-wide formats: the C library's LC_NUMERIC and LC_TIME and
    // Qt's default locale become "C", so "%.2f" and QLocale print a decimal point
    // and no group separator, and dates and times read the same everywhere; the
    // program's own dates and times are written by FormatDate, FormatTime and
    // FormatDateTime. Call it after the application object exists: creating one
    // re-reads the user's locale on this platform.
    static void InitFormatSettings();

    // The process-wide date and time formats.
    static constexpr const char* kDateFormat = "yyyy-MM-dd";
    static constexpr const char* kTimeFormat = "HH:mm:ss";
    // In those formats whatever the user's locale; the date and time joined by a blank.
    static QString FormatDate(const QDate& date);
    static QString FormatTime(const QTime& time);
    static QString FormatDateTime(const QDateTime& when);

    // The first length UTF-16 units of text, one fewer when the last of them would
    // be the first half of a surrogate pair (whose second half the cut, or a box
    // that cut at its length, has lost): never half a character.
    static QString CutUnits(const QString& text, qsizetype length);
};

}  // namespace korvane
