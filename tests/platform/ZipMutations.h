/*
 * Applies one to four seeded edits to an archive's bytes, each at an offset chosen mostly in the
 * last 256 bytes or just after the last central header signature. The edits are: set one byte,
 * write a 2-, 4- or 8-byte little-endian field with a boundary value, cut the tail, copy the tail,
 * insert random bytes, double a region, or append a random end record. The generator is drawn in a
 * fixed order, so the same seed and input give the same bytes and steps.
 */
#pragma once
// Seeded changes to the bytes of an archive, most of them where its end records
// and directory lie: fields set to the values that make counts, sizes and places
// lie, bytes cut, records copied, regions repeated. Each step is told, so that a
// failing case can be made again from its seed.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>

namespace korvane::test {

inline std::uint64_t Below(std::mt19937_64& random, std::uint64_t bound) {
    // A bound of zero gives 0 instead of a modulo by zero.
    return bound == 0 ? 0 : random() % bound;
}

// Mostly the tail (the end records), then about the last central header, then anywhere.
inline qsizetype MutationOffset(const QByteArray& bytes, std::mt19937_64& random) {
    const auto size = static_cast<std::uint64_t>(bytes.size());
    if (size == 0) return 0;
    const std::uint64_t pick = Below(random, 10);
    // Half the picks land in the last min(size, 256) bytes: size 1000 and a draw of 10 give offset
    // 989.
    if (pick < 5) return static_cast<qsizetype>(size - 1 - Below(random, std::min<std::uint64_t>(size, 256)));
    const qsizetype header = bytes.lastIndexOf("PK\x01\x02");
    // With no central header, picks 5 to 7 fall through to a uniform offset instead.
    if (pick < 8 && header >= 0)
        return std::min<qsizetype>(bytes.size() - 1, header + static_cast<qsizetype>(Below(random, 64)));
    return static_cast<qsizetype>(Below(random, size));
}

inline std::uint64_t InterestingValue(const QByteArray& bytes, std::mt19937_64& random) {
    const auto size = static_cast<std::uint64_t>(bytes.size());
    // random() is drawn on every call, even when another value is picked, so each call uses the
    // same number of draws.
    const std::uint64_t values[] = {0,         1,          46,         10000,      10001,
                                    0xFFFF,    0x10000,    0x7FFFFFFF, 0xFFFFFFFF, 1ULL << 63,
                                    size,      size - 22,  size + 1,   size / 2,   random()};
    return values[Below(random, std::size(values))];
}

inline void PutLittleAt(QByteArray& bytes, qsizetype at, std::uint64_t value, int width) {
    // Bytes past the end are dropped, so a field near the end is written short and never grows the
    // array.
    for (int i = 0; i < width && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One to four steps, each added to steps.
inline QByteArray Mutate(QByteArray bytes, std::mt19937_64& random, QStringList& steps) {
    const int count = 1 + static_cast<int>(Below(random, 4));
    for (int step = 0; step < count; ++step) {
        // The offset is drawn before the kind of edit, and every kind draws it, even those that
        // ignore it.
        const qsizetype at = MutationOffset(bytes, random);
        switch (Below(random, 8)) {
            case 0: {
                const auto value = static_cast<char>(Below(random, 256));
                // On empty bytes the offset is 0 and nothing is written, but the step is still
                // logged.
                if (!bytes.isEmpty()) bytes[at] = value;
                steps << QStringLiteral("byte %1 := %2").arg(at).arg(static_cast<int>(value));
                break;
            }
            case 1:
            case 2: {
                const int widths[] = {2, 4, 8};
                const int width = widths[Below(random, 3)];
                const std::uint64_t value = InterestingValue(bytes, random);
                PutLittleAt(bytes, at, value, width);
                steps << QStringLiteral("%1 bytes at %2 := %3").arg(width).arg(at).arg(value);
                break;
            }
            case 3:
                bytes.truncate(at);
                steps << QStringLiteral("cut at %1").arg(at);
                break;
            case 4: {
                // Between 22 and 98 bytes, enough to hold at least one comment-less end record
                // when the array is that long.
                const qsizetype tail = std::min<qsizetype>(bytes.size(), 22 + static_cast<qsizetype>(Below(random, 77)));
                const int copies = 1 + static_cast<int>(Below(random, 50));
                bytes += bytes.right(tail).repeated(copies);
                steps << QStringLiteral("last %1 bytes copied %2 times after").arg(tail).arg(copies);
                break;
            }
            case 5: {
                QByteArray inserted(1 + static_cast<qsizetype>(Below(random, 30)), '\0');
                for (char& c : inserted) c = static_cast<char>(Below(random, 256));
                bytes.insert(at, inserted);
                steps << QStringLiteral("%1 bytes inserted at %2").arg(inserted.size()).arg(at);
                break;
            }
            case 6: {
                // The length is capped at the bytes left after the offset, so the copied region
                // stays inside the array.
                const qsizetype length = std::min<qsizetype>(bytes.size() - at, 1 + static_cast<qsizetype>(Below(random, 4096)));
                bytes.insert(at + length, bytes.mid(at, length));
                steps << QStringLiteral("%1 bytes at %2 repeated").arg(length).arg(at);
                break;
            }
            default: {
                QByteArray record("PK\x05\x06", 4);
                for (int i = 0; i < 18; ++i) record += static_cast<char>(Below(random, 256));
                // Offset 20 is the comment length: one time in three it is 0, otherwise it may
                // claim a comment running past the file.
                PutLittleAt(record, 20, Below(random, 3) == 0 ? 0 : Below(random, 0x10000), 2);
                bytes += record;
                steps << QStringLiteral("end record %1 appended").arg(QString::fromLatin1(record.toHex()));
                break;
            }
        }
    }
    return bytes;
}

}  // namespace korvane::test
