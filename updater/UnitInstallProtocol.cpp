/*
 * Builds and parses the lines of the install protocol. Each builder writes a one-letter code, its
 * numbers in decimal after single blanks, and a line feed. ParseProtocolLine accepts a line only
 * when its code is known and it carries exactly that code's count of numbers, plus two digest
 * fields for E. FailureOf and StatusOf then turn a parsed message into the engine's values,
 * refusing kinds and statuses out of range.
 */
#include "updater/UnitInstallProtocol.h"

#include <QList>
#include <cctype>
#include <charconv>
#include <cstring>

namespace korvane {

namespace {

// For example, Line('P', {5, 10}) gives "P 5 10\n"; with no numbers there is only the letter and
// the line feed.
QByteArray Line(char code, std::initializer_list<int64_t> numbers) {
    QByteArray line(1, code);
    for (const int64_t n : numbers) line += ' ' + QByteArray::number(static_cast<qlonglong>(n));
    return line + '\n';
}

bool IsHexDigits(const QByteArray& text) {
    // An empty field, or one longer than 128 digits, is refused, so a digest never brings a line
    // near kMaxProtocolLine.
    if (text.isEmpty() || text.size() > 128) return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A digest goes over as its hexadecimal digits, or not at all.
QByteArray DigestField(const QString& digest) {
    const QByteArray latin = digest.toLatin1();
    // A digest that does not survive the trip through Latin-1, or holds anything but hexadecimal
    // digits, goes over as "-".
    return digest == QString::fromLatin1(latin) && IsHexDigits(latin) ? latin : QByteArray("-");
}

std::optional<int64_t> Number(const QByteArray& token) {
    int64_t value = 0;
    const char* end = token.constData() + token.size();
    const auto [ptr, ec] = std::from_chars(token.constData(), end, value);
    // from_chars must take the whole token, so a plus sign, a blank or trailing letters make the
    // number invalid.
    if (ec != std::errc() || ptr != end || token.isEmpty()) return std::nullopt;
    return value;
}

// How many numbers each line carries.
int NumberCount(char code) {
    switch (code) {
        case 'H':
        case 'S':
            return 1;
        case 'P':
            return 2;
        case 'M':
        case 'E':
            return 3;
        case 'D':
        case 'V':
        case 'I':
        case 'B':
        case 'R':
            return 0;
        default:
            // An unknown code gives -1, which the parser refuses.
            return -1;
    }
}

}  // namespace

QByteArray HelloLine() {
    return Line('H', {kInstallProtocolVersion});
}

QByteArray StatusLine(TUpdaterStatus status) {
    return Line('S', {static_cast<int64_t>(status)});
}

QByteArray ProgressLine(int64_t received, int64_t announced) {
    return Line('P', {received, announced});
}

QByteArray ManifestLine(uint32_t version, int64_t size, uint32_t installed) {
    return Line('M', {version, size, installed});
}

QByteArray FailureLine(const TUpdaterFailure& failure) {
    QByteArray line = Line('E', {static_cast<int64_t>(failure.Kind), failure.A, failure.B});
    // The line feed is chopped so that the two digest fields can follow the numbers.
    line.chop(1);
    return line + ' ' + DigestField(failure.Expected) + ' ' + DigestField(failure.Got) + '\n';
}

QByteArray MarkLine(char code) {
    return Line(code, {});
}

std::optional<TProtocolMessage> ParseProtocolLine(const QByteArray& line) {
    if (line.size() > kMaxProtocolLine) return std::nullopt;
    const QList<QByteArray> tokens = line.split(' ');
    // Two blanks in a row leave an empty token, which Number refuses.
    if (tokens.first().size() != 1) return std::nullopt;
    TProtocolMessage message;
    message.Code = tokens.first().at(0);
    const int count = NumberCount(message.Code);
    const int fields = message.Code == 'E' ? 2 : 0;
    // For example, "E 3 0 0 ab -" has 1 + 3 + 2 = 6 tokens.
    if (count < 0 || tokens.size() != 1 + count + fields) return std::nullopt;
    for (int i = 1; i <= count; ++i) {
        const std::optional<int64_t> n = Number(tokens[i]);
        if (!n) return std::nullopt;
        message.Numbers.push_back(*n);
    }
    if (fields == 0) return message;
    for (QByteArray* digest : {&message.Expected, &message.Got}) {
        // Expected is the first field after the numbers, and Got is the second.
        const QByteArray& token = tokens[1 + count + (digest == &message.Got ? 1 : 0)];
        if (token != "-" && !IsHexDigits(token)) return std::nullopt;
        *digest = token == "-" ? QByteArray() : token;
    }
    return message;
}

std::optional<TUpdaterFailure> FailureOf(const TProtocolMessage& message) {
    if (message.Code != 'E' || message.Numbers.size() != 3) return std::nullopt;
    const int64_t kind = message.Numbers[0];
    // The kind must lie in [0, kUpdaterFailureKinds) before it is cast to the enum.
    if (kind < 0 || kind >= kUpdaterFailureKinds) return std::nullopt;
    TUpdaterFailure failure;
    failure.Kind = static_cast<TUpdaterFailureKind>(kind);
    failure.A = message.Numbers[1];
    failure.B = message.Numbers[2];
    failure.Expected = QString::fromLatin1(message.Expected);
    failure.Got = QString::fromLatin1(message.Got);
    return failure;
}

std::optional<TUpdaterStatus> StatusOf(const TProtocolMessage& message) {
    if (message.Code != 'S' || message.Numbers.size() != 1) return std::nullopt;
    const int64_t status = message.Numbers[0];
    // Only values from 0 up to usAborted are taken as statuses.
    if (status < 0 || status > static_cast<int64_t>(TUpdaterStatus::usAborted)) return std::nullopt;
    return static_cast<TUpdaterStatus>(status);
}

}  // namespace korvane
