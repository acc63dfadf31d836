#include "document/KorvaneProjectFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

constexpr qsizetype kCopyChunk = qsizetype(1) << 20;
constexpr double kMsPerDay = 86400000.0;

QDate DayZero() { return QDate(1899, 12, 30); }

void PutLE(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLE(QByteArrayView in, int at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string FileNotFoundMessage(const QString& fileName) {
    return Format("Fayl tapılmadı: %s", fileName.toStdString().c_str());
}

std::string UnsupportedVersionMessage(std::int32_t version) {
    return Format("Korvane: dəstəklənməyən format versiyası: %d", version);
}

QByteArray GuidToBytes(const QUuid& guid) {
    QByteArray out;
    PutLE(out, guid.data1, 4);
    PutLE(out, guid.data2, 2);
    PutLE(out, guid.data3, 2);
    for (std::uint8_t b : guid.data4) out.append(static_cast<char>(b));
    return out;
}

QUuid GuidFromBytes(QByteArrayView bytes) {
    if (bytes.size() != kGuidBytes) return QUuid();
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bytes[8 + i]);
    return QUuid(GetLE(bytes, 0, 4), static_cast<ushort>(GetLE(bytes, 4, 2)), static_cast<ushort>(GetLE(bytes, 6, 2)),
                 tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
}

double DateTimeToDays(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    const double day = static_cast<double>(DayZero().daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    return day >= 0 ? day + fraction : day - fraction;
}

QDateTime DaysToDateTime(double days) {
    // Beyond a few million years no calendar date is meant.
    if (!std::isfinite(days) || std::fabs(days) > 1e9) return QDateTime();
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    std::int64_t ms = static_cast<std::int64_t>(std::nearbyint(fraction * kMsPerDay));
    if (ms >= static_cast<std::int64_t>(kMsPerDay)) ms = static_cast<std::int64_t>(kMsPerDay) - 1;
    const QDate date = DayZero().addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::LocalTime);
}

QByteArray ReadWholeFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) throw EProjectFile(FileNotFoundMessage(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw EProjectFile(file.errorString().toStdString());
    QByteArray data;
    while (true) {
        const QByteArray chunk = file.read(kCopyChunk);
        if (chunk.isEmpty()) break;
        data.append(chunk);
    }
    if (file.error() != QFileDevice::NoError) throw EProjectFile(file.errorString().toStdString());
    return data;
}

void WriteFileAtomically(const QString& fileName, QByteArrayView bytes) {
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile meets a failing write only when commit flushes,
    // and commit then goes on to replace the old file with the short one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw EProjectFile(file.errorString().toStdString());
    for (qsizetype pos = 0; pos < bytes.size(); pos += kCopyChunk) {
        const QByteArrayView chunk = bytes.sliced(pos, std::min(kCopyChunk, bytes.size() - pos));
        if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
            const std::string message = file.errorString().toStdString();
            file.cancelWriting();
            throw EProjectFile(message);
        }
    }
    if (!file.commit()) throw EProjectFile(file.errorString().toStdString());
}

}  // namespace korvane
