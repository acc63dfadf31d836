#pragma once
// The pieces of the project file that are not values of the tagged stream: the
// error texts of opening a file, the GUID and save-date blocks, and whole-file
// reading and writing. The project body itself is TKorvane_Project::WriteTo/ReadFrom.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvane {

// A project file that cannot be found, read, written, or is not one of ours. The
// other failures of opening keep their own types: the zlib layer's
// EZDecompressionError, the value stream's EReadError, the engine JSON's errors.
class EProjectFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char kProjectMagic[4] = {'K', 'R', 'V', 'N'};
// The reader takes every version from this one up to the writer's own,
// kKorvaneFileFormatVersion.
inline constexpr std::int32_t kProjectFileMinVersion = 1;

inline constexpr const char* kBadMagicMessage =
    "Korvane: yararsız fayl formatı (magic uyğun deyil).";
std::string FileNotFoundMessage(const QString& fileName);
// A folder, a FIFO, a device: something under the name, but no file to read. In the
// current interface language.
std::string NotAProjectFileMessage(const QString& fileName);
std::string UnsupportedVersionMessage(std::int32_t version);

// 16 bytes: the 32-bit, 16-bit and 16-bit fields little-endian, then the 8 bytes as
// they stand.
inline constexpr qsizetype kGuidBytes = 16;
QByteArray GuidToBytes(const QUuid& guid);
QUuid GuidFromBytes(QByteArrayView bytes);

// Days since 1899-12-30 00:00 in local time, the time of day as the fraction. Before
// that day the whole part counts back while the fraction still adds the time
// (-1.25 is 1899-12-29 06:00).
double DateTimeToDays(const QDateTime& when);
// Invalid for a value that is not a finite day count.
QDateTime DaysToDateTime(double days);

// The whole file; EProjectFile with the file-not-found text when it does not exist,
// NotAProjectFileMessage when it is no regular file (never waiting on it), the
// system's error text when it cannot be read.
QByteArray ReadWholeFile(const QString& fileName);
// Writes bytes to a temporary file in the same folder and renames it over fileName
// only when everything was written, so a failure leaves the old file as it was.
// EProjectFile with the system's error text on failure.
void WriteFileAtomically(const QString& fileName, QByteArrayView bytes);

}  // namespace korvane
