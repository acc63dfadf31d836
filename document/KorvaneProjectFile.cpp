#include "document/KorvaneProjectFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "document/KorvaneClasses.h"
#include "document/KorvaneGraphics.h"
#include "document/KorvaneUtils.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableJson.h"

namespace korvane {

namespace {

constexpr qsizetype kCopyChunk = qsizetype(1) << 20;
constexpr double kMsPerDay = 86400000.0;

QDate DayZero() {
    return QDate(1899, 12, 30);
}

void PutLE(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetLE(QByteArrayView in, int at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint32_t(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::string FileNotFoundMessage(const QString& fileName) {
    return Format("Fayl tapılmadı: %s", fileName.toStdString().c_str());
}

std::string NotAProjectFileMessage(const QString& fileName) {
    // The planner reads it inside the window's own line: in the interface language.
    constexpr int kRowNotAProjectFile = 402;
    return FillPlaceholders(TextOf(kRowNotAProjectFile), {fileName}).toStdString();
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
    return QUuid(GetLE(bytes, 0, 4), static_cast<ushort>(GetLE(bytes, 4, 2)),
                 static_cast<ushort>(GetLE(bytes, 6, 2)), tail[0], tail[1], tail[2], tail[3],
                 tail[4], tail[5], tail[6], tail[7]);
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
    if (!QFileInfo::exists(fileName)) throw EProjectFile(FileNotFoundMessage(fileName));
    // Opened without waiting (a FIFO would wait for a writer), and only a regular file is
    // read: a folder, a FIFO or a device is no project, whatever its name says.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw EProjectFile(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EProjectFile(NotAProjectFileMessage(fileName));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EProjectFile(file.errorString().toStdString());
    }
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EProjectFile(file.errorString().toStdString());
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

// ---- the project body ----

namespace {

// Fields the version gates add, by the first version that carries them.
constexpr std::int32_t kLessonTimesSince = 2;
constexpr std::int32_t kBreakListSince = 3;
constexpr std::int32_t kLocksSince = 4;
constexpr std::int32_t kLayoutsSince = 5;
constexpr std::int32_t kPageSettingsSince = 15;
constexpr std::int32_t kViewSettingsSince = 16;
constexpr std::int32_t kSolverQualitySince = 17;
constexpr std::int32_t kShowTeachersSince = 18;

constexpr std::int32_t kFlagUseRoomMode = 1;
constexpr std::int32_t kDefaultStartTimeMinutes = 480;
constexpr std::int32_t kDefaultLessonDurationMin = 45;

std::string_view Utf8View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TJsonTextEncoding JsonEncodingOf(const TKorvaneValueReader::TStringBytes& text) {
    return text.Windows1252 ? TJsonTextEncoding::jeWindows1252 : TJsonTextEncoding::jeUtf8;
}

std::int32_t ReadListCount(TKorvaneValueReader& reader) {
    return std::max(reader.ReadCount(), 0);
}

}  // namespace

void TKorvane_Project::WriteTo(TKorvaneValueWriter& writer) const {
    writer.WriteRaw(QByteArrayView(kProjectMagic, sizeof kProjectMagic));
    writer.WriteInteger(kKorvaneFileFormatVersion);
    writer.WriteInteger(fUseRoomMode ? kFlagUseRoomMode : 0);
    writer.WriteString(fName);
    writer.WriteRaw(GuidToBytes(fGUID));
    writer.WriteRawDouble(fLastSaveDate);
    writer.WriteRawUInt8(fProjectStatus);
    writer.WriteBoolean(true);  // the project always has an input
    writer.WriteString(QString::fromStdString(ToJson(*fScheduleInput)));
    writer.WriteBoolean(fScheduleResult != nullptr);
    if (fScheduleResult)
        writer.WriteString(QString::fromStdString(
            ResultToJson(*fScheduleResult, *fScheduleInput, fScheduleResult->Atoms())));
    WriteGridStyle(writer, fGridStyle);
    writer.WriteCount(static_cast<qsizetype>(fGridSheets.size()));
    for (const auto& sheet : fGridSheets) sheet->WriteTo(writer);
    writer.WriteInteger(fStartTimeMinutes);
    writer.WriteInteger(fLessonDurationMin);
    writer.WriteCount(static_cast<qsizetype>(fBreakDurations.size()));
    for (std::int32_t minutes : fBreakDurations) writer.WriteInteger(minutes);
    writer.WriteCount(static_cast<qsizetype>(fLockedSlots.size()));
    for (const auto& [atomID, slot] : fLockedSlots) {
        writer.WriteInteger(atomID);
        writer.WriteInteger(slot.Week);
        writer.WriteRawUInt8(slot.Day);
        writer.WriteInteger(slot.Hour);
    }
    writer.WriteCount(static_cast<qsizetype>(fPrintLayouts.size()));
    for (const auto& layout : fPrintLayouts) layout->WriteTo(writer);
    WritePageSetup(writer, fPage);
    writer.WriteInteger(fScheduleViewMode);
    writer.WriteInteger(fScheduleSortBy);
    writer.WriteCount(static_cast<qsizetype>(fScheduleFilterIDs.size()));
    for (std::int32_t id : fScheduleFilterIDs) writer.WriteInteger(id);
    writer.WriteInteger(fSolverQuality);
    writer.WriteBoolean(fGridStyle.ShowTeachers);
}

void TKorvane_Project::ReadFrom(TKorvaneValueReader& reader) {
    if (reader.ReadRaw(sizeof kProjectMagic) != QByteArrayView(kProjectMagic, sizeof kProjectMagic))
        throw EProjectFile(kBadMagicMessage);
    const std::int32_t v = reader.ReadInteger();
    if (v < kProjectFileMinVersion || v > kKorvaneFileFormatVersion)
        throw EProjectFile(UnsupportedVersionMessage(v));
    SetFileFormatVersion(v);
    // Whatever is read from here on, also when an error stops it part-way, replaces
    // what the project showed.
    ++fChangeCount;

    fUseRoomMode = (reader.ReadInteger() & kFlagUseRoomMode) != 0;
    fName = reader.ReadString();
    fGUID = GuidFromBytes(reader.ReadRaw(kGuidBytes));
    fLastSaveDate = reader.ReadRawDouble();
    fProjectStatus = EnumOr(reader.ReadRawUInt8(), psError, psNew);

    // The JSON texts are most of a file: they go to the parser in place, in
    // whichever string form they were stored.
    if (reader.ReadBoolean()) {
        const TKorvaneValueReader::TStringBytes text = reader.ReadStringBytes();
        fScheduleInput = InputFromJsonText(Utf8View(text.Bytes), JsonEncodingOf(text));
    }
    fScheduleResult.reset();
    if (reader.ReadBoolean()) {
        const TKorvaneValueReader::TStringBytes text = reader.ReadStringBytes();
        try {
            fScheduleResult = ResultFromJson(Utf8View(text.Bytes), *fScheduleInput, JsonEncodingOf(text));
        } catch (const std::exception&) {
            // A damaged timetable costs the timetable only; the school's data opens.
        }
    }

    ReadGridStyle(reader, fGridStyle);
    ClearGraphics();
    for (std::int32_t i = 0, n = ReadListCount(reader); i < n; ++i) {
        auto sheet = std::make_unique<TKorvane_GridSheet>();
        sheet->ReadFrom(reader, true);
        fGridSheets.push_back(std::move(sheet));
    }

    ReadLessonTimes(reader, v);
    ReadLocks(reader, v);
    ReadLayouts(reader, v);
    ReadPageSettings(reader, v);
    if (v >= kViewSettingsSince) {
        fScheduleViewMode = ReadEnum(reader, gpTeacher, gpClass);
        fScheduleSortBy = ReadEnum(reader, gsByName, gsByName);
        fScheduleFilterIDs.clear();
        for (std::int32_t i = 0, n = ReadListCount(reader); i < n; ++i)
            fScheduleFilterIDs.push_back(reader.ReadInteger());
    }
    if (v >= kSolverQualitySince)
        fSolverQuality = ReadEnum(reader, sqCustom, sqBalanced);
    if (v >= kShowTeachersSince) fGridStyle.ShowTeachers = reader.ReadBoolean();

    // A lock is kept by its number: its lesson is the saved school's lesson hour of it.
    NoteLockLessonsOfSchool();
    // Sheets exist only while there is a result; those of the file are replaced.
    if (fScheduleResult)
        RebuildGraphicsFromResult();
    else
        ClearGraphics();
    fIsModified = false;
}

void TKorvane_Project::ReadLessonTimes(TKorvaneValueReader& reader, std::int32_t version) {
    fStartTimeMinutes = kDefaultStartTimeMinutes;
    fLessonDurationMin = kDefaultLessonDurationMin;
    fBreakDurations.clear();
    if (version < kLessonTimesSince) return;
    fStartTimeMinutes = reader.ReadInteger();
    fLessonDurationMin = reader.ReadInteger();
    if (version >= kBreakListSince) {
        for (std::int32_t i = 0, n = ReadListCount(reader); i < n; ++i)
            fBreakDurations.push_back(reader.ReadInteger());
        return;
    }
    // One length for every break of the day; the hours come from the input's text,
    // which no one has checked yet.
    const std::int32_t minutes = reader.ReadInteger();
    const std::int32_t breaks =
        std::clamp(fScheduleInput->Options().HoursPerDay - 1, 0, kMaxHoursPerDay - 1);
    fBreakDurations.assign(static_cast<std::size_t>(breaks), minutes);
}

void TKorvane_Project::ReadLocks(TKorvaneValueReader& reader, std::int32_t version) {
    fLockedSlots.clear();
    if (version < kLocksSince) return;
    for (std::int32_t i = 0, n = ReadListCount(reader); i < n; ++i) {
        const std::int32_t atomID = reader.ReadInteger();
        const std::int32_t week = reader.ReadInteger();
        const std::uint8_t day = reader.ReadRawUInt8();
        const std::int32_t hour = reader.ReadInteger();
        // A week or hour outside the grid is kept: settings changes keep locks while
        // they drop the result. A day that is no weekday cannot be kept.
        if (day <= wdSunday)
            fLockedSlots[atomID] = TSlotKey::Make(week, static_cast<TWeekDay>(day), hour);
    }
}

void TKorvane_Project::ReadLayouts(TKorvaneValueReader& reader, std::int32_t version) {
    fPrintLayouts.clear();
    if (version < kLayoutsSince) return;
    for (std::int32_t i = 0, n = ReadListCount(reader); i < n; ++i) {
        auto layout = std::make_unique<TKorvane_PrintLayout>();
        layout->ReadFrom(reader, true);
        fPrintLayouts.push_back(std::move(layout));
    }
}

void TKorvane_Project::ReadPageSettings(TKorvaneValueReader& reader, std::int32_t version) {
    if (version < kPageSettingsSince) {
        // Older files kept the page on the layouts only.
        if (!fPrintLayouts.empty()) fPage = fPrintLayouts.front()->PageSetup();
        return;
    }
    fPage = ReadPageSetup(reader);
}

void TKorvane_Project::SaveToFile(const QString& fileName) {
    // The file records the date of the save that writes it; a save that fails leaves
    // the date of the last one that succeeded.
    const double previousSaveDate = fLastSaveDate;
    fLastSaveDate = DateTimeToDays(QDateTime::currentDateTime());
    try {
        QByteArray body;
        TKorvaneValueWriter writer(body);
        WriteTo(writer);
        WriteFileAtomically(fileName, TKorvaneUtils::SaveToStreamZip(body));
    } catch (...) {
        fLastSaveDate = previousSaveDate;
        throw;
    }
    fFileName = fileName;
    fIsModified = false;
}

void TKorvane_Project::LoadFromFile(const QString& fileName) {
    TKorvaneValueReader reader(TKorvaneUtils::LoadFromStreamZip(ReadWholeFile(fileName)));
    ReadFrom(reader);
    fFileName = fileName;
    fIsModified = false;
    RecomputeAtomConflicts();
    // Sheets do not store the shifts.
    const TSolverOptions& options = fScheduleInput->Options();
    for (const auto& sheet : fGridSheets) {
        sheet->SetShiftCount(options.ShiftCount);
        for (std::int32_t i = 0; i < kMaxShifts; ++i)
            sheet->SetShiftHours(i, options.ShiftHours[i]);
    }
}

}  // namespace korvane
