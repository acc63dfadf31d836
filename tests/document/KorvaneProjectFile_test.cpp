/*
 * Exercises how a timetable project is stored on disk and read back, from the byte helpers up to
 * whole files. The low-level checks cover GUID byte order, the day-count save date and atomic file
 * replacement. Next come a hand-built golden body for an empty version-19 project and a full
 * save-and-load round trip of a project with every field changed. Bodies for versions 1 to 18 are
 * written field by field, along with out-of-range values, damaged results and broken files, to pin
 * down defaults and error texts. The later tests save and reopen sample schools, also after the
 * school was edited under its timetable, and compare every shown figure.
 */
#include "document/KorvaneProjectFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "document/KorvaneGraphics.h"
#include "document/KorvaneStats.h"
#include "document/KorvaneUtils.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableCodePage.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "tests/document/PartialSampleSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/document/StoredInputJson.h"
#include "tests/document/StreamBytes.h"
#include "tests/platform/TestFiles.h"

namespace korvane {
namespace {

using test::GroupedAtom;
using test::Hex;
using test::Written;

// ASSERT_TRUE in a void helper only returns from the helper, so a failed open leaves the calling
// test running without the file; the QFile closes when it leaves scope, which flushes the bytes
// before any later read.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the whole file and inflates its zlib stream, giving the uncompressed body in the same form
// Written() produces, so the two can be compared byte for byte.
QByteArray Inflated(const QString& path) {
    return TKorvaneUtils::LoadFromStreamZip(ReadWholeFile(path));
}

// The message of the error that loading the file raises, or "" when it loads.
std::string LoadError(TKorvane_Project& project, const QString& path) {
    // Only exceptions derived from std::exception are turned into text; any other thrown type
    // passes through to the test.
    try {
        project.LoadFromFile(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Every call writes to the same "body.korvane" in dir, replacing the previous body, and compresses
// it exactly as a saved file would be before loading it.
std::string LoadBodyError(TKorvane_Project& project, const QByteArray& body,
                          const QTemporaryDir& dir) {
    const QString path = dir.filePath("body.korvane");
    WriteFile(path, TKorvaneUtils::SaveToStreamZip(body));
    return LoadError(project, path);
}

TEST(KorvaneProjectFile, GuidIsStoredWithItsFirstThreeFieldsLittleEndian) {
    // Expected bytes show the 4-, 2- and 2-byte leading fields each reversed (00112233 becomes
    // 33221100, 4455 becomes 5544, 6677 becomes 7766) while the last eight bytes keep their order.
    const QUuid guid("{00112233-4455-6677-8899-aabbccddeeff}");
    const QByteArray bytes = GuidToBytes(guid);
    EXPECT_EQ(bytes.toHex(), QByteArray("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(GuidFromBytes(bytes), guid);
    // A byte array one short of sixteen does not throw; it reads as the null GUID.
    EXPECT_TRUE(GuidFromBytes(QByteArray(15, '\0')).isNull());

    const QUuid random = QUuid::createUuid();
    EXPECT_EQ(GuidFromBytes(GuidToBytes(random)), random);
}

TEST(KorvaneProjectFile, SaveDateCountsDaysSince18991230InLocalTime) {
    struct {
        QDateTime When;
        double Days;
    } const cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime), 2.0},
        {QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::LocalTime), 45293.5},
        {QDateTime(QDate(2024, 1, 2), QTime(18, 0), Qt::LocalTime), 45293.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime), -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.When), c.Days)
            << c.When.toString(Qt::ISODate).toStdString();
        // Each case is checked in both directions, so the conversion from days must return exactly
        // the local QDateTime it came from.
        EXPECT_EQ(DaysToDateTime(c.Days), c.When) << c.Days;
    }
    // The same moment given in UTC counts in local time.
    const QDateTime local(QDate(2024, 6, 1), QTime(9, 30), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(DateTimeToDays(local.toUTC()), DateTimeToDays(local));
    // Values with no date, NaN and 1e300 here, yield an invalid QDateTime instead of throwing or
    // wrapping around.
    EXPECT_FALSE(DaysToDateTime(std::nan("")).isValid());
    EXPECT_FALSE(DaysToDateTime(1e300).isValid());
}

TEST(KorvaneProjectFile, AtomicWriteReplacesTheFileAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.korvane");
    // 3 MiB plus 17 bytes leaves a partial last chunk, so a copy loop that drops the remainder
    // would show up as a length mismatch.
    const QByteArray big(3 * 1024 * 1024 + 17, 'x');  // more than one copy chunk
    // Writing the short content first makes the second call a replacement of an existing file
    // rather than a fresh create.
    WriteFileAtomically(path, QByteArray("old"));
    WriteFileAtomically(path, big);
    EXPECT_EQ(ReadWholeFile(path), big);
    // Only the target may remain in the folder, so whatever temporary file the atomic write used
    // must be renamed away or removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{"p.korvane"});  // no temporary left
}

// The file-size limit makes every write past it fail, also for root.
class TFileSizeLimit {
  public:
    // Ignoring SIGXFSZ before lowering the soft limit makes a write past the limit fail with an
    // error the code can report, instead of the signal ending the test process; the hard limit is
    // copied from the saved value and left alone.
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = fOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restoring the limit and the handler in the destructor ties both to the object's scope, so
    // only the statements inside that block see the small limit.
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }

  private:
    rlimit fOld{};
    // Holds whatever std::signal returned for SIGXFSZ, so the destructor puts back the handler
    // that was active before, not necessarily the default one.
    void (*fOldHandler)(int);
};

// ---------------------------------------------------------------------------
// The project body

const QUuid kFixedGuid("{00112233-4455-6677-8899-aabbccddeeff}");

void ReadBody(TKorvane_Project& project, const QByteArray& body) {
    // Reads the uncompressed body straight from memory, with no file or zlib step; requiring zero
    // bytes left fails a reader that stops before the end of the body as well as one that throws.
    TKorvaneValueReader reader(body);
    project.ReadFrom(reader);
    EXPECT_EQ(reader.BytesLeft(), 0);
}

// A string value as the writer stores pure ASCII text.
QByteArray AsciiStr(const std::string& text) {
    QByteArray out;
    // Up to 255 characters use the short form, tag 0x06 and one length byte ("Test" becomes 06 04
    // followed by the four letters); longer text uses tag 0x0C and a four-byte length, least
    // significant byte first.
    if (text.size() <= 255) {
        out.append(char(0x06)).append(char(text.size()));
    } else {
        out.append(char(0x0C));
        for (int i = 0; i < 4; ++i) out.append(char((text.size() >> (8 * i)) & 0xFF));
    }
    return out + QByteArray::fromStdString(text);
}

// The empty version-19 project named "Test", built from the format description: magic,
// version, flags, name, GUID, save date, status, the input, no result, the default grid
// style, no sheets, lesson times, breaks, locks, layouts, the default page, the view,
// the solver quality and ShowTeachers.
// clang-format off
QByteArray GoldenEmptyProject(const QUuid& guid) {
    // The input JSON is produced from a default TScheduleInput at test time, so the golden bytes
    // follow whatever ToJson writes for it; only the GUID is spliced in, between the name and the
    // save date.
    const std::string inputJson = ToJson(TScheduleInput());
    return Hex("4b52564e"   // "KRVN"
               "0213"       // version 19
               "0200"       // flags
               "060454657374")  // "Test"
           + GuidToBytes(guid)
           + Hex("0000000000000000"  // never saved
                 "00"                // psNew
                 "09")               // has input
           + AsciiStr(inputJson)
           + Hex("08"                     // no result
                 "0228" "0264" "038c00" "024b"           // header 40, sidebar 100, cell 140 x 75
                 "04c8c8c800" "04f0f0f000" "0200"        // grid line, header background, header text
                 "06085365676f65205549" "020b"           // "Segoe UI", 11 pt
                 "06085365676f65205549" "020a"           // "Segoe UI", 10 pt
                 "01" "0203" "04a0a0a000" "0204"         // bold, padding 3, card border, radius 4
                 "09" "0220"                             // ShowRoom, room box 32
                 "0200"                                  // no sheets
                 "03e001" "022d"                         // 08:00, 45 minutes
                 "0200" "0200" "0200"                    // no breaks, locks, layouts
                 "0200" "0200" "03d200" "032901"         // A4 portrait 210 x 297
                 "020a020a020a020a" "04ffffff00"         // margins 10, white
                 "0200" "0201" "0200"                    // classes by name, no filter
                 "0201"                                  // balanced
                 "09");                                  // ShowTeachers
}
// clang-format on

TEST(KorvaneProjectFile, EmptyProjectBodyMatchesTheGoldenBytes) {
    // AsciiStr switches form at 255 characters, and the golden bytes hard-code nothing about the
    // length, so these two asserts make sure the long ASCII form is the one the writer must also
    // choose.
    const std::string inputJson = ToJson(TScheduleInput());
    // The golden bytes assume the long ASCII form.
    ASSERT_GT(inputJson.size(), 255u);
    ASSERT_TRUE(
        std::all_of(inputJson.begin(), inputJson.end(), [](char c) { return (c & 0x80) == 0; }));

    // A new project draws its own GUID, so the golden body is built with that GUID to compare the
    // complete output, including the zero "never saved" date.
    const TKorvane_Project fresh(psNew, "Test");
    EXPECT_EQ(Written(fresh).toHex(), GoldenEmptyProject(fresh.GUID()).toHex());

    const QByteArray golden = GoldenEmptyProject(kFixedGuid);
    // Reading into a project whose status and name differ proves the read overwrites them, and
    // writing it again must give the golden bytes back unchanged.
    TKorvane_Project read(psSolved, "Other");
    ReadBody(read, golden);
    EXPECT_EQ(read.Name(), QString("Test"));
    EXPECT_EQ(read.GUID(), kFixedGuid);
    EXPECT_EQ(read.ProjectStatus(), psNew);
    EXPECT_EQ(Written(read), golden);
}

TEST(KorvaneProjectFile, EmptyNameIsStoredAsAnEmptyUtf16String) {
    const TKorvane_Project project(psNew, "");
    // The first eight bytes are the magic, version and flags, so the name starts at offset 8; an
    // empty name takes a 0x12 tag and a four-byte zero count, where "Test" used the short ASCII
    // form.
    EXPECT_EQ(Written(project).mid(8, 5).toHex(), QByteArray("1200000000"));
}

TEST(KorvaneProjectFile, FileIsOneZlibStreamAtTheFastestLevel) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.korvane");
    TKorvane_Project project(psNew, "Test");
    // SaveToFile stamps the save date on the project before writing, which is why the inflated
    // file equals Written(project) taken after the save rather than before.
    project.SaveToFile(path);
    const QByteArray file = ReadWholeFile(path);
    // Only the first two bytes of the stream are checked; the decompression that follows confirms
    // the rest is a single stream holding the whole body.
    EXPECT_EQ(file.left(2).toHex(), QByteArray("7801"));
    // The file holds the project as it is after the save, with the date of that save.
    EXPECT_EQ(TKorvaneUtils::LoadFromStreamZip(file), Written(project));
}

// Two classes over a two-week cycle of 6 hours; Fizika of 5A is split between
// teachers 2 and 3, taught in room "Lab" (room 3 after the two class rooms).
void FillSchool(TScheduleInput& input) {
    TSolverOptions options = input.Options();
    options.Form = ftAltUstWeek;
    options.HoursPerDay = 6;
    // The options are set and recomputed on a copy and then handed back with SetOptions, so the
    // input sees one consistent update.
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    input.AddClass("5A", DefaultWorkingDays(), 1, 6);
    input.AddClass("5B", DefaultWorkingDays(), 1, 6);
    input.AddTeacher("Əliyev");
    input.AddTeacher("Babayev");
    input.AddTeacher("Cavadov");
    input.AddSubject("Riyaziyyat");
    input.AddSubject("Fizika");
    // AddRoom returns the new room's ID, which is passed on to SetRoomRequirement; the round trip
    // later expects this room to carry ID 3.
    const std::int32_t lab = input.AddRoom("Lab");
    input.AddLoad(1, 1, 1, 2);
    input.AddLoad(2, 2, 1, 1);
    input.AddLoad(3, 2, 1, 1);
    input.SetSplit(2, 1, 2);
    input.SetRoomRequirement(1, 2, lab);
    input.AddLoad(1, 1, 2, 1);
}

// The school's own atoms: 0 and 1 Riyaziyyat of 5A, 2 the split Fizika of 5A in the
// Lab, 3 Riyaziyyat of 5B.
std::unique_ptr<TScheduleResult> SchoolResult(const TScheduleInput& input) {
    auto result = std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(input.Options().WeeksInCycle(), input.Options().HoursPerDay));
    // The decomposer must yield the four atoms named above, in that order, because atom i is
    // placed at cellOf[i] and cellOf holds exactly four cells.
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&input).Decompose().Atoms;
    const TSlotKey cellOf[] = {TSlotKey::Make(0, wdMonday, 0), TSlotKey::Make(1, wdTuesday, 2),
                              TSlotKey::Make(0, wdWednesday, 1), TSlotKey::Make(1, wdFriday, 5)};
    for (std::size_t i = 0; i < atoms.size(); ++i) result->Schedule().Place(atoms[i], cellOf[i]);
    result->SetAtoms(atoms);
    // Status and soft cost are set by hand; after a load they are counted again from the schedule,
    // so the round trip compares the recounted values on both sides.
    result->SetStatus(srOK);
    result->SetSoftCost(12.5);
    return result;
}

std::unique_ptr<TKorvane_PrintLayout> CoverLayout(const QString& picturePath) {
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    layout->SetName("Üz qabığı");
    layout->SetPageSize(rpsA3);
    layout->SetOrientation(rpoLandscape);
    // The preset runs after size and orientation are set; the loaded cover is expected to report
    // width 420 for A3 landscape, and the left margin is set only after the preset.
    layout->ApplyPagePreset();
    layout->SetMarginLeft(12);
    layout->SetBackgroundColor(0x00F0E0D0);

    auto text = std::make_unique<TKorvane_TextElement>();
    text->SetBounds(TRect{10, 20, 300, 80});
    text->SetRotation(90);
    text->SetText("Cədvəl 2026");
    text->SetFontName("DejaVu Sans");
    text->SetFontStyle(TFontStyles::Of(fsBold));
    text->SetFontColor(0x00112233);
    text->SetHAlignment(rhaCenter);
    text->SetWordWrap(true);
    text->SetTransparent(false);
    text->SetBorderWidth(2);
    text->SetShapeKind(rskRoundRect);
    text->SetCornerRadius(6);
    text->SetFontPercent(80);
    text->SetOffsetX(5);
    text->SetOffsetY(7);
    layout->Items().push_back(std::move(text));

    auto image = std::make_unique<TKorvane_ImageElement>();
    // The image element loads from picturePath; after a round trip it must still report the same
    // path, the PNG format and all 16 data bytes.
    image->LoadFromFile(picturePath);
    image->SetFitMode(rifCenter);
    image->SetBounds(TRect{0, 100, 50, 150});
    layout->Items().push_back(std::move(image));

    auto shape = std::make_unique<TKorvane_ShapeElement>();
    shape->SetShapeKind(rskEllipse);
    shape->SetFilled(true);
    shape->SetFillColor(0x0000FF00);
    // Making the shape invisible checks that Visible is stored per item and not forced back on
    // during load.
    shape->SetVisible(false);
    layout->Items().push_back(std::move(shape));
    return layout;
}

std::unique_ptr<TKorvane_PrintLayout> TimetableLayout() {
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    layout->SetName("Cədvəl");
    // A custom page size with explicit width and height checks that these values are stored rather
    // than derived from a preset.
    layout->SetPageSize(rpsCustom);
    layout->SetPageWidth(333);
    layout->SetPageHeight(222);
    auto embed = std::make_unique<TKorvane_ScheduleEmbed>();
    embed->SetBounds(TRect{5, 5, 600, 400});
    embed->SetWeekIndex(1);
    embed->SetPerspective(1);
    embed->SetSortOrder(1);
    embed->SetFilterIDs({2, 3});
    embed->SetTransposed(true);
    // FromBits with 0x05 and shift filter 2 give the embed non-default filters; the loaded embed
    // must compare equal to the same TWeekDays value.
    embed->SetDayFilter(TWeekDays::FromBits(0x05));
    embed->SetShiftFilter(2);
    layout->Items().push_back(std::move(embed));
    return layout;
}

// Every stored field changed from its default; the layout's picture is written into dir.
std::unique_ptr<TKorvane_Project> RichProject(const QTemporaryDir& dir) {
    const QString picturePath = dir.filePath("logo.png");
    // The 16 bytes written here are the picture data the loaded image element reports as rifPng
    // with size 16.
    WriteFile(picturePath, Hex("89504e470d0a1a0a0000000d49484452"));
    auto project = std::make_unique<TKorvane_Project>(psSolved, "Məktəb №5");
    FillSchool(project->Input());
    // The result is built from the project's own input after FillSchool, so atom IDs and rooms
    // match the school the file stores.
    project->SetResult(SchoolResult(project->Input()));
    project->SetUseRoomMode(true);
    TKorvane_GridStyle style = project->GridStyle();
    style.CellWidth = 120;
    style.CardFontName = "DejaVu Sans";
    style.ShowRoom = false;
    style.ShowTeachers = false;
    project->SetGridStyle(style);
    project->SetStartTimeMinutes(510);
    project->SetLessonDurationMin(40);
    project->SetBreakDurations({10, 20, 5});
    project->SetAtomLock(2, TSlotKey::Make(0, wdWednesday, 1));
    project->SetAtomLock(77, TSlotKey::Make(3, wdSunday, 20));  // outside today's grid: kept
    project->PrintLayouts().push_back(CoverLayout(picturePath));
    project->PrintLayouts().push_back(TimetableLayout());
    project->SetPageSize(rpsCustom);
    project->SetPageOrientation(rpoLandscape);
    project->SetPageWidth(300);
    project->SetPageHeight(200);
    project->SetMarginLeft(5);
    project->SetMarginTop(6);
    project->SetMarginRight(7);
    project->SetMarginBottom(8);
    project->SetPageBackgroundColor(0x00EEDDCC);
    project->SetScheduleViewMode(gpTeacher);
    project->SetScheduleSortBy(gsByID);
    project->SetScheduleFilterIDs({3, 1});
    project->SetSolverQuality(sqThorough);
    // Rebuilding last makes the saved sheets reflect every setting above, including the teacher
    // view, the ID sort, the filter and the locks.
    project->RebuildGraphicsFromResult();
    return project;
}

TEST(KorvaneProjectFile, RichProjectSurvivesSaveAndLoadFieldByField) {
    QTemporaryDir dir;
    const auto saved = RichProject(dir);
    const QString picture = dir.filePath("logo.png");
    const QString path = dir.filePath("rich.korvane");
    saved->SaveToFile(path);

    // Loading into a new, empty-named project shows that every compared value comes from the file
    // and not from the target's previous state.
    TKorvane_Project p(psNew, "");
    p.LoadFromFile(path);
    EXPECT_EQ(p.FileName(), path);
    // A freshly loaded project counts as unmodified even though the load changed all of its
    // fields.
    EXPECT_FALSE(p.IsModified());
    EXPECT_EQ(p.Name(), QString("Məktəb №5"));
    EXPECT_EQ(p.GUID(), saved->GUID());
    EXPECT_EQ(p.ProjectStatus(), psSolved);
    EXPECT_EQ(p.LastSaveDate(), saved->LastSaveDate());  // the date of this save
    EXPECT_TRUE(p.UseRoomMode());
    EXPECT_EQ(ToJson(p.Input()), ToJson(saved->Input()));

    ASSERT_NE(p.Result(), nullptr);
    // Status and cost are counted again from the schedule on both sides.
    EXPECT_EQ(p.Result()->Status(), saved->Result()->Status());
    EXPECT_DOUBLE_EQ(p.Result()->SoftCost(), saved->Result()->SoftCost());
    ASSERT_EQ(p.Result()->Atoms().size(), 4u);
    TAtomLesson split;
    ASSERT_TRUE(p.Result()->FindAtom(2, split));
    // The split Fizika atom keeps one group per teacher, and the Lab keeps room ID 3 after the two
    // class rooms.
    EXPECT_EQ(split.Groups, (std::vector<TGroupAssignment>{{0, 2}, {1, 3}}));
    EXPECT_EQ(split.RoomID, 3);
    for (std::int32_t id : {1, 2})
        EXPECT_EQ(p.Result()->Schedule().ClassRow(id), saved->Result()->Schedule().ClassRow(id));
    for (std::int32_t id : {1, 2, 3})
        EXPECT_EQ(p.Result()->Schedule().TeacherRow(id),
                  saved->Result()->Schedule().TeacherRow(id));

    EXPECT_EQ(p.GridStyle(), saved->GridStyle());
    EXPECT_FALSE(p.GridStyle().ShowTeachers);
    EXPECT_EQ(p.StartTimeMinutes(), 510);
    EXPECT_EQ(p.LessonDurationMin(), 40);
    EXPECT_EQ(p.BreakDurations(), (std::vector<std::int32_t>{10, 20, 5}));
    EXPECT_EQ(p.LockedSlots(), saved->LockedSlots());

    EXPECT_EQ(p.PageSize(), rpsCustom);
    EXPECT_EQ(p.PageOrientation(), rpoLandscape);
    EXPECT_EQ(p.PageWidth(), 300);
    EXPECT_EQ(p.PageHeight(), 200);
    EXPECT_EQ(p.MarginLeft(), 5);
    EXPECT_EQ(p.MarginTop(), 6);
    EXPECT_EQ(p.MarginRight(), 7);
    EXPECT_EQ(p.MarginBottom(), 8);
    EXPECT_EQ(p.PageBackgroundColor(), 0x00EEDDCCu);
    EXPECT_EQ(p.ScheduleViewMode(), gpTeacher);
    EXPECT_EQ(p.ScheduleSortBy(), gsByID);
    EXPECT_EQ(p.ScheduleFilterIDs(), (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(p.SolverQuality(), sqThorough);

    ASSERT_EQ(p.PrintLayouts().size(), 2u);
    const TKorvane_PrintLayout& cover = *p.PrintLayouts()[0];
    EXPECT_EQ(cover.Name(), QString("Üz qabığı"));
    EXPECT_EQ(cover.PageSize(), rpsA3);
    EXPECT_EQ(cover.Orientation(), rpoLandscape);
    EXPECT_EQ(cover.PageWidth(), 420);
    EXPECT_EQ(cover.MarginLeft(), 12);
    ASSERT_EQ(cover.Items().size(), 3u);
    const auto& text = dynamic_cast<const TKorvane_TextElement&>(*cover.Items()[0]);
    EXPECT_EQ(text.Text(), QString("Cədvəl 2026"));
    EXPECT_EQ(text.Rotation(), 90);
    EXPECT_EQ(text.ShapeKind(), rskRoundRect);
    EXPECT_EQ(text.FontPercent(), 80);
    const auto& image = dynamic_cast<const TKorvane_ImageElement&>(*cover.Items()[1]);
    EXPECT_EQ(image.ImageFormat(), rifPng);
    EXPECT_EQ(image.ImageData().size(), 16u);
    EXPECT_EQ(image.SourcePath(), picture);
    const auto& shape = dynamic_cast<const TKorvane_ShapeElement&>(*cover.Items()[2]);
    EXPECT_EQ(shape.ShapeKind(), rskEllipse);
    EXPECT_FALSE(shape.Visible());
    const TKorvane_PrintLayout& table = *p.PrintLayouts()[1];
    ASSERT_EQ(table.Items().size(), 1u);
    const auto& embed = dynamic_cast<const TKorvane_ScheduleEmbed&>(*table.Items()[0]);
    EXPECT_EQ(embed.FilterIDs(), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(embed.DayFilter(), TWeekDays::FromBits(0x05));
    EXPECT_EQ(embed.ShiftFilter(), 2);
    EXPECT_TRUE(embed.Transposed());
    // Every other stored field of every item, at once.
    for (std::size_t l = 0; l < 2; ++l) {
        EXPECT_EQ(Written(*p.PrintLayouts()[l]), Written(*saved->PrintLayouts()[l]))
            << "layout " << l;
    }

    // Sheets are rebuilt from the result with the stored view: one per week, teachers.
    ASSERT_EQ(p.GridSheets().size(), 2u);
    for (std::size_t w = 0; w < 2; ++w) {
        const TKorvane_GridSheet& sheet = *p.GridSheets()[w];
        EXPECT_EQ(sheet.WeekIndex(), static_cast<std::int32_t>(w));
        EXPECT_EQ(sheet.Perspective(), gpTeacher);
        // The stored filter {3, 1} sorted by ID gives the class order {1, 3} on each teacher
        // sheet, showing that sheets are rebuilt from the stored view settings rather than copied.
        EXPECT_EQ(sheet.ClassOrder(), (std::vector<std::int32_t>{1, 3}));
        EXPECT_EQ(Written(sheet), Written(*saved->GridSheets()[w]));
    }
    // Atom 2 is locked to the very cell it was placed in, so its card on the first week's sheet
    // must come back marked as locked.
    const auto& locked = p.GridSheets()[0]->AtomCards();
    EXPECT_TRUE(std::any_of(locked.begin(), locked.end(),
                            [](const auto& c) { return c->AtomID() == 2 && c->Locked(); }));

    // Nothing stored was lost: the loaded project writes the file's content again.
    EXPECT_EQ(Written(p), Inflated(path));
}

// ---------------------------------------------------------------------------
// Older versions, damaged and foreign files

// Fields 1 to 13 of a file of the given version: the small school's input unless
// inputJson is given, no result unless resultJson is given, the default grid
// style, sheets as given.
QByteArray Head(std::int32_t version, std::uint8_t status = psModified,
                const QString* resultJson = nullptr, const TKorvane_GridSheet* sheet = nullptr,
                const QString* inputJson = nullptr) {
    // Writes fields 1 to 13 by hand through the same value writer the project uses: magic,
    // version, flags set to 1, the name, the GUID bytes, the save date 45293.5, the status byte,
    // the input flag and JSON, then the optional result, grid style and sheet count.
    QByteArray out;
    TKorvaneValueWriter w(out);
    w.WriteRaw("KRVN");
    w.WriteInteger(version);
    w.WriteInteger(1);
    w.WriteString("Köhnə");
    w.WriteRaw(GuidToBytes(kFixedGuid));
    // 45293.5 is 2024-01-02 at noon in the day count tested above; each older-version case expects
    // exactly this value back.
    w.WriteRawDouble(45293.5);
    w.WriteRawUInt8(status);
    w.WriteBoolean(true);
    TScheduleInput input;
    FillSchool(input);
    // Without inputJson the small school from FillSchool is stored, which is why every
    // older-version case expects two classes.
    w.WriteString(inputJson ? *inputJson : QString::fromStdString(ToJson(input)));
    w.WriteBoolean(resultJson != nullptr);
    if (resultJson) w.WriteString(*resultJson);
    WriteGridStyle(w, TKorvane_GridStyle::Default());
    w.WriteInteger(sheet ? 1 : 0);
    if (sheet) sheet->WriteTo(w);
    return out;
}

using TWrite = std::function<void(TKorvaneValueWriter&)>;

QByteArray Body(std::int32_t version, const TWrite& tail, std::uint8_t status = psModified) {
    // The second writer appends to the same QByteArray, so the tail lands right after the sheets,
    // where each version's later fields begin.
    QByteArray out = Head(version, status);
    TKorvaneValueWriter w(out);
    tail(w);
    return out;
}

// A layout as versions before 9 wrote it: the item header ends after Visible.
void OldLayout(TKorvaneValueWriter& w, TReportPageSize size, TReportPageOrientation orientation,
               int width, int height, int margin, TColor background) {
    // The layout is written as an item: type, an empty rectangle, visible set to true, the name,
    // then eight integers (size, orientation, width, height and four margins counting up from
    // margin), the background colour and a zero item count.
    w.WriteInteger(gitPrintLayout);
    w.WriteRawRect(TRect{0, 0, 0, 0});
    w.WriteBoolean(true);
    w.WriteString("Köhnə səhifə");
    for (int v :
         {int(size), int(orientation), width, height, margin, margin + 1, margin + 2, margin + 3})
        w.WriteInteger(v);
    w.WriteInteger(static_cast<std::int32_t>(background));
    w.WriteInteger(0);
}

void NewLayout(TKorvaneValueWriter& w, TReportPageSize size, int width, TColor background) {
    // This writes with the current layout writer, so the record has the current layout format;
    // every field not set here keeps the layout's own default, such as a left margin of 15.
    TKorvane_PrintLayout layout;
    layout.SetPageSize(size);
    layout.SetPageWidth(width);
    layout.SetBackgroundColor(background);
    layout.WriteTo(w);
}

void Ints(TKorvaneValueWriter& w, std::initializer_list<std::int32_t> values) {
    for (std::int32_t v : values) w.WriteInteger(v);
}

void Lock(TKorvaneValueWriter& w, std::int32_t atomID, std::int32_t week, std::uint8_t day,
          std::int32_t hour) {
    // The day is written as a raw byte rather than an integer, which lets a test write weekday
    // values such as 7 or 255 that no TWeekDay holds.
    Ints(w, {atomID, week});
    w.WriteRawUInt8(day);
    Ints(w, {hour});
}

struct TOldCase {
    // Each case gives a name for SCOPED_TRACE, the version to write, the fields that follow the
    // sheets and the checks for what those fields turn into.
    const char* Name;
    std::int32_t Version;
    TWrite Tail;
    std::function<void(const TKorvane_Project&)> Check;
};

// A4 portrait at 210 x 297 with 10 mm margins is what a new project holds, as in the golden bytes.
void ExpectDefaultPage(const TKorvane_Project& p) {
    EXPECT_EQ(p.PageSize(), rpsA4);
    EXPECT_EQ(p.PageWidth(), 210);
    EXPECT_EQ(p.PageHeight(), 297);
    EXPECT_EQ(p.MarginLeft(), 10);
}

void ExpectDefaultView(const TKorvane_Project& p) {
    EXPECT_EQ(p.ScheduleViewMode(), gpClass);
    EXPECT_EQ(p.ScheduleSortBy(), gsByName);
    EXPECT_TRUE(p.ScheduleFilterIDs().empty());
    // A file without the view fields reads as the class view sorted by name, no filter, balanced
    // quality and teachers shown.
    EXPECT_EQ(p.SolverQuality(), sqBalanced);
    EXPECT_TRUE(p.GridStyle().ShowTeachers);
}

void WriteV15Page(TKorvaneValueWriter& w) {
    // The order is size, orientation, width, height, left, top, right and bottom margins, then the
    // background; the v15 case reads bottom 4 and background 0x123456 from this list.
    Ints(w, {rpsLetter, rpoLandscape, 279, 216, 1, 2, 3, 4, 0x123456});
}

TEST(KorvaneProjectFile, OlderVersionsReadWithTheDefaultsOfWhatTheyLack) {
    const TOldCase cases[] = {
        {"v1 ends after the sheets", 1, [](TKorvaneValueWriter&) {},
         [](const TKorvane_Project& p) {
             // A version-1 body ends after the sheets, so the lesson start of 480 minutes and the
             // 45-minute duration are defaults, not read values.
             EXPECT_EQ(p.StartTimeMinutes(), 480);
             EXPECT_EQ(p.LessonDurationMin(), 45);
             EXPECT_TRUE(p.BreakDurations().empty());
             EXPECT_TRUE(p.LockedSlots().empty());
             EXPECT_TRUE(p.PrintLayouts().empty());
             ExpectDefaultPage(p);
             ExpectDefaultView(p);
         }},
        {"v2 stores one break for all", 2,
         [](TKorvaneValueWriter& w) {
             // Version 2 stores start, duration and one break length; 6 hours a day have 5 gaps,
             // so the single 10 becomes five breaks of 10.
             Ints(w, {500, 40, 10});
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.StartTimeMinutes(), 500);
             EXPECT_EQ(p.LessonDurationMin(), 40);
             EXPECT_EQ(p.BreakDurations(), std::vector<std::int32_t>(5, 10));  // 6 hours a day
             EXPECT_TRUE(p.LockedSlots().empty());
         }},
        {"v3 stores the break list", 3,
         [](TKorvaneValueWriter& w) {
             // From version 3 the breaks are a count followed by that many values: 2 then 10 and
             // 15.
             Ints(w, {500, 40, 2, 10, 15});
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.BreakDurations(), (std::vector<std::int32_t>{10, 15}));
             EXPECT_TRUE(p.LockedSlots().empty());
         }},
        {"v4 adds locks; a later lock of an atom wins", 4,
         [](TKorvaneValueWriter& w) {
             // The fields are start, duration, break count 0 and lock count 2; both locks are for
             // atom 5, and the second, week 1 Friday hour 0, replaces the first.
             Ints(w, {500, 40, 0, 2});
             Lock(w, 5, 0, wdTuesday, 3);
             Lock(w, 5, 1, wdFriday, 0);
         },
         [](const TKorvane_Project& p) {
             ASSERT_EQ(p.LockedSlots().size(), 1u);
             EXPECT_EQ(p.LockedSlots().at(5), TSlotKey::Make(1, wdFriday, 0));
             EXPECT_TRUE(p.PrintLayouts().empty());
         }},
        {"v5 adds layouts, whose page the project takes", 5,
         [](TKorvaneValueWriter& w) {
             // From version 5 a layout count follows the locks; with no page fields of its own,
             // the project takes its page from this layout, margins 11 to 14 included.
             Ints(w, {500, 40, 0, 0, 1});
             OldLayout(w, rpsA3, rpoLandscape, 420, 297, 11, 0x00ABCDEF);
         },
         [](const TKorvane_Project& p) {
             ASSERT_EQ(p.PrintLayouts().size(), 1u);
             EXPECT_EQ(p.PrintLayouts()[0]->Name(), QString("Köhnə səhifə"));
             EXPECT_EQ(p.PageSize(), rpsA3);
             EXPECT_EQ(p.PageOrientation(), rpoLandscape);
             EXPECT_EQ(p.PageWidth(), 420);
             EXPECT_EQ(p.PageHeight(), 297);
             EXPECT_EQ(p.MarginLeft(), 11);
             EXPECT_EQ(p.MarginTop(), 12);
             EXPECT_EQ(p.MarginRight(), 13);
             EXPECT_EQ(p.MarginBottom(), 14);
             EXPECT_EQ(p.PageBackgroundColor(), 0x00ABCDEFu);
             ExpectDefaultView(p);
         }},
        {"v14 takes the page of the first of two layouts", 14,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 2});
             // With two layouts, only the first one's page is copied to the project, so its A2
             // size, width 420 and the layout-default margin of 15 come through.
             NewLayout(w, rpsA2, 420, 0x00111111);
             NewLayout(w, rpsLetter, 216, 0x00222222);
         },
         [](const TKorvane_Project& p) {
             ASSERT_EQ(p.PrintLayouts().size(), 2u);
             EXPECT_EQ(p.PageSize(), rpsA2);
             EXPECT_EQ(p.PageWidth(), 420);
             EXPECT_EQ(p.MarginLeft(), 15);  // the layout's own default
             EXPECT_EQ(p.PageBackgroundColor(), 0x00111111u);
         }},
        {"v14 without layouts keeps the new project's page", 14,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 0});
         },
         [](const TKorvane_Project& p) { ExpectDefaultPage(p); }},
        {"v15 stores its own page", 15,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 1});
             NewLayout(w, rpsA2, 420, 0x00111111);
             // From version 15 the project's page follows the layouts and wins over the layout's
             // page, so Letter is read here even though the layout says A2.
             WriteV15Page(w);
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.PageSize(), rpsLetter);
             EXPECT_EQ(p.PageOrientation(), rpoLandscape);
             EXPECT_EQ(p.PageWidth(), 279);
             EXPECT_EQ(p.PageHeight(), 216);
             EXPECT_EQ(p.MarginBottom(), 4);
             EXPECT_EQ(p.PageBackgroundColor(), 0x123456u);
             ExpectDefaultView(p);
         }},
        {"v16 adds the view", 16,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 0});
             WriteV15Page(w);
             // Version 16 adds the view mode, the sort and a filter given as count 2 then the IDs
             // 4 and 7.
             Ints(w, {gpTeacher, gsByID, 2, 4, 7});
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.ScheduleViewMode(), gpTeacher);
             EXPECT_EQ(p.ScheduleSortBy(), gsByID);
             EXPECT_EQ(p.ScheduleFilterIDs(), (std::vector<std::int32_t>{4, 7}));
             EXPECT_EQ(p.SolverQuality(), sqBalanced);
             EXPECT_TRUE(p.GridStyle().ShowTeachers);
         }},
        {"v17 adds the solver quality", 17,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 0});
             WriteV15Page(w);
             // Version 17 appends the solver quality right after a filter count of zero.
             Ints(w, {gpClass, gsByName, 0, sqThorough});
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.SolverQuality(), sqThorough);
             EXPECT_TRUE(p.GridStyle().ShowTeachers);
         }},
        {"v18 adds ShowTeachers", 18,
         [](TKorvaneValueWriter& w) {
             Ints(w, {500, 40, 0, 0, 0});
             WriteV15Page(w);
             Ints(w, {gpClass, gsByName, 0, sqFast});
             // Version 18 appends the ShowTeachers boolean, which is stored into the grid style on
             // read.
             w.WriteBoolean(false);
         },
         [](const TKorvane_Project& p) {
             EXPECT_EQ(p.SolverQuality(), sqFast);
             EXPECT_FALSE(p.GridStyle().ShowTeachers);
         }},
    };
    for (const TOldCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKorvane_Project p(psNew, "");
        // Marking the target modified beforehand shows that a successful read clears the flag.
        p.SetIsModified(true);
        ReadBody(p, Body(c.Version, c.Tail));
        // FileFormatVersion reports the version of the body read last, so it is checked straight
        // after each read.
        EXPECT_EQ(FileFormatVersion(), c.Version);
        EXPECT_EQ(p.Name(), QString("Köhnə"));
        EXPECT_EQ(p.GUID(), kFixedGuid);
        EXPECT_EQ(p.LastSaveDate(), 45293.5);
        EXPECT_EQ(p.ProjectStatus(), psModified);
        EXPECT_TRUE(p.UseRoomMode());
        EXPECT_EQ(p.Input().ClassCount(), 2);
        EXPECT_EQ(p.Result(), nullptr);
        EXPECT_FALSE(p.IsModified());
        c.Check(p);
    }
}

TEST(KorvaneProjectFile, VersionTwoWithOneHourADayHasNoBreaks) {
    QByteArray body;
    TKorvaneValueWriter w(body);
    w.WriteRaw("KRVN");
    // The two integers are version 2 and flags 0; this body is built from scratch instead of with
    // Head because it needs one hour a day.
    Ints(w, {2, 0});
    w.WriteString("x");
    w.WriteRaw(GuidToBytes(kFixedGuid));
    w.WriteRawDouble(0);
    w.WriteRawUInt8(psNew);
    w.WriteBoolean(true);
    TScheduleInput input;
    TSolverOptions options = input.Options();
    options.HoursPerDay = 1;
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    w.WriteString(QString::fromStdString(ToJson(input)));
    w.WriteBoolean(false);
    WriteGridStyle(w, TKorvane_GridStyle::Default());
    // The fields are the sheet count 0, start 480, duration 45 and one break of 10; a single hour
    // has no gap between lessons, so no break is kept.
    Ints(w, {0, 480, 45, 10});
    TKorvane_Project p(psNew, "");
    ReadBody(p, body);
    EXPECT_TRUE(p.BreakDurations().empty());
}

TEST(KorvaneProjectFile, OutOfRangeEnumerationsReadAsSafeDefaults) {
    const QByteArray body = Body(
        19,
        [](TKorvaneValueWriter& w) {
            // Start 480, duration 45, no breaks, then three locks; an atom whose weekday byte
            // names no day is dropped, while a lock with a real day outside the grid stays stored.
            Ints(w, {480, 45, 0, 3});
            Lock(w, 1, 0, 7, 0);          // no weekday: dropped
            Lock(w, 2, 3, wdSunday, 30);  // outside the grid: kept, never placed
            Lock(w, 3, 0, 255, 1);        // dropped
            // After the zero layout count: page size 99 reads as custom, orientation 5 as
            // portrait, 250 x 180 with margins 1 to 4 and background 0 are kept, view 9 reads as
            // the class view, sort -4 as by name, filter count -3 as no filter and quality 12 as
            // balanced.
            Ints(w, {0, 99, 5, 250, 180, 1, 2, 3, 4, 0, 9, -4, -3, 12});
            w.WriteBoolean(true);
        },
        200);
    TKorvane_Project p(psNew, "");
    ReadBody(p, body);
    EXPECT_EQ(p.ProjectStatus(), psNew);
    ASSERT_EQ(p.LockedSlots().size(), 1u);
    EXPECT_EQ(p.LockedSlots().at(2), TSlotKey::Make(3, wdSunday, 30));
    EXPECT_EQ(p.PageSize(), rpsCustom);
    EXPECT_EQ(p.PageOrientation(), rpoPortrait);
    EXPECT_EQ(p.PageWidth(), 250);
    EXPECT_EQ(p.ScheduleViewMode(), gpClass);
    EXPECT_EQ(p.ScheduleSortBy(), gsByName);
    EXPECT_TRUE(p.ScheduleFilterIDs().empty());  // a negative count is none
    EXPECT_EQ(p.SolverQuality(), sqBalanced);
}

TEST(KorvaneProjectFile, ACountBeyondTheDataFailsAtOnce) {
    const QByteArray body = Body(19, [](TKorvaneValueWriter& w) {
        // A break count of two billion is far more than the bytes left, and the reader must stop
        // with its stream error before reading or allocating that many values.
        Ints(w, {480, 45, 2000000000});
    });
    TKorvane_Project p(psNew, "");
    EXPECT_EQ(test::ReadFailure(body, [&p](TKorvaneValueReader& reader) { p.ReadFrom(reader); }),
              "Stream read error");
}

// Nested deep enough to overflow the stack of a reader that builds its tree.
QString DeeplyNested(const char* before, const char* after) {
    // 100000 opening brackets followed by 100000 closing ones form valid JSON, far past the
    // 256-level limit named in the load errors.
    const int depth = 100000;
    return before + QString(depth, '[') + QString(depth, ']') + after;
}

TEST(KorvaneProjectFile, DamagedResultOpensWithoutResultAndWithoutSheets) {
    QTemporaryDir dir;
    // One result is cut off mid-array and the other is nested too deep; neither may stop the
    // project from opening.
    const QString damaged[] = {"{\"placed\": [", DeeplyNested("{\"a\": ", ", \"b\": 1}")};
    for (const QString& result : damaged) {
        SCOPED_TRACE(result.left(20).toStdString());
        TKorvane_GridSheet sheet;
        sheet.SetName("Week 1");
        // A sheet is stored next to the damaged result, and it must be gone after the load,
        // because sheets without a result are not kept.
        QByteArray body = Head(19, psSolved, &result, &sheet);
        TKorvaneValueWriter w(body);
        Ints(w, {480, 45, 0, 0, 0});
        WriteV15Page(w);
        Ints(w, {gpClass, gsByName, 0, sqBalanced});
        w.WriteBoolean(true);

        TKorvane_Project p(psNew, "");
        // No error escapes, and the fields after the result, here the Letter page, are still read
        // correctly.
        EXPECT_EQ(LoadBodyError(p, body, dir), "");
        EXPECT_EQ(p.Result(), nullptr);
        EXPECT_TRUE(p.GridSheets().empty());
        EXPECT_EQ(p.Input().ClassCount(), 2);
        EXPECT_EQ(p.PageSize(), rpsLetter);
    }
}

// ---- what a reopened project shows

// Every figure the status line, the statistics panel, the dashboard, the counter and
// the conflict walk read from a project.
struct TShownFigures {
    // Starting the status at srInfeasible means an unfilled figure rarely matches a real one by
    // chance.
    TScheduleResultStatus Status = srInfeasible;
    std::vector<TViolationKind> HardKinds;
    std::size_t Soft = 0;
    std::vector<std::int32_t> Unplaced;
    double SoftCost = 0.0;
    std::int32_t Conflicts = 0;
    std::vector<std::int32_t> MarkedAtoms;
    TKorvane_OverallStats Overall;
};

TShownFigures FiguresOf(const TKorvane_Project& project) {
    TShownFigures f;
    // The project must hold a result, since it is dereferenced without a check.
    const TScheduleResult& result = *project.Result();
    f.Status = result.Status();
    for (const TViolation& v : result.HardViolations()) f.HardKinds.push_back(v.Kind);
    f.Soft = result.SoftViolations().size();
    f.Unplaced = result.UnplacedAtoms();
    f.SoftCost = result.SoftCost();
    f.Conflicts = project.ConflictCount();
    // Conflict marks are collected from the cards of every sheet.
    for (const auto& sheet : project.GridSheets())
        for (const auto& card : sheet->AtomCards())
            if (card->HasConflict()) f.MarkedAtoms.push_back(card->AtomID());
    std::sort(f.MarkedAtoms.begin(), f.MarkedAtoms.end());  // a moved card keeps its place
    f.Overall = ComputeOverallStats(&project);
    return f;
}

void ExpectSameFigures(const TShownFigures& after, const TShownFigures& before) {
    EXPECT_EQ(after.Status, before.Status);
    EXPECT_EQ(after.HardKinds, before.HardKinds);
    EXPECT_EQ(after.Soft, before.Soft);
    EXPECT_EQ(after.Unplaced, before.Unplaced);
    // The soft cost is compared within 1e-9, since it is counted again after the load.
    EXPECT_NEAR(after.SoftCost, before.SoftCost, 1e-9);
    EXPECT_EQ(after.Conflicts, before.Conflicts);
    EXPECT_EQ(after.MarkedAtoms, before.MarkedAtoms);
    EXPECT_EQ(after.Overall.HardViolations, before.Overall.HardViolations);
    EXPECT_EQ(after.Overall.SoftViolations, before.Overall.SoftViolations);
    EXPECT_EQ(after.Overall.LockedAtoms, before.Overall.LockedAtoms);
    EXPECT_EQ(after.Overall.TotalAtoms, before.Overall.TotalAtoms);
    EXPECT_EQ(after.Overall.PlacedAtoms, before.Overall.PlacedAtoms);
}

std::unique_ptr<TKorvane_Project> Reopened(TKorvane_Project& project, const QTemporaryDir& dir) {
    // The file name is fixed within dir, so a second call with the same dir replaces the earlier
    // file.
    const QString path = dir.filePath("reopened.korvane");
    project.SaveToFile(path);
    // The load target starts as a new, unnamed project, so every figure it shows comes from the
    // file.
    auto reopened = std::make_unique<TKorvane_Project>(psNew, QString());
    reopened->LoadFromFile(path);
    return reopened;
}

TEST(KorvaneProjectFile, AReopenedPartialTimetableShowsItsUnplacedLessonsAndViolations) {
    QTemporaryDir dir;
    auto project = test::PartialSampleSchool();
    const TScheduleResult& result = *project->Result();
    ASSERT_EQ(result.Status(), srPartial);
    ASSERT_FALSE(result.UnplacedAtoms().empty());
    // More than the two records of each unplaced lesson: rules of placed lessons broken.
    ASSERT_GT(result.HardViolations().size(), 2 * result.UnplacedAtoms().size());
    // Locking the first atom to week 0 Monday hour 0 adds a locked atom, so the LockedAtoms count
    // is compared too.
    project->SetAtomLock(result.Atoms().front().AtomID, TSlotKey::Make(0, wdMonday, 0));
    project->RebuildGraphicsFromResult();
    // The opened gap must produce at least one class-day-gap violation and at least one conflict,
    // so that their survival is actually tested.
    test::OpenAGap(*project);
    const TShownFigures before = FiguresOf(*project);
    ASSERT_GT(std::count(before.HardKinds.begin(), before.HardKinds.end(), vkClassDayGap), 0);
    ASSERT_GT(before.Conflicts, 0);

    auto reopened = Reopened(*project, dir);
    ASSERT_NE(reopened->Result(), nullptr);
    ExpectSameFigures(FiguresOf(*reopened), before);
    // The file keeps the whole atom list, unplaced atoms included, and not just the placed ones.
    EXPECT_EQ(reopened->Result()->Atoms().size(), result.Atoms().size());
}

// The file keeps only the placed lessons: a lock of a lesson without a cell is read
// before the school's atoms are, and must still name that lesson afterwards.
TEST(KorvaneProjectFile, AReopenedLockOfAnUnplacedLessonNamesThatLesson) {
    QTemporaryDir dir;
    auto project = test::PartialSampleSchool();
    project->RebuildGraphicsFromResult();
    const TScheduleResult& result = *project->Result();
    ASSERT_FALSE(result.UnplacedAtoms().empty());
    TAtomLesson unplaced;
    ASSERT_TRUE(result.FindAtom(result.UnplacedAtoms().back(), unplaced));
    const TAtomLesson placed = result.Atoms().front();
    // The unplaced lesson is locked to week 0 Friday hour 5, a cell it does not occupy, and the
    // placed lesson to week 0 Monday hour 0.
    project->SetAtomLock(unplaced.AtomID, TSlotKey::Make(0, wdFriday, 5));
    project->SetAtomLock(placed.AtomID, TSlotKey::Make(0, wdMonday, 0));

    auto reopened = Reopened(*project, dir);
    ASSERT_EQ(reopened->LockedSlots(), project->LockedSlots());
    const TScheduleResult& again = *reopened->Result();
    for (const TAtomLesson& lesson : {unplaced, placed}) {
        TAtomLesson named;
        ASSERT_TRUE(again.FindAtom(lesson.AtomID, named));
        // SameLesson compares the lesson each lock names before and after, so an ID that now
        // points to a different lesson fails.
        EXPECT_TRUE(SameLesson(named, lesson)) << "lock " << lesson.AtomID;
    }
    const auto& stillUnplaced = again.UnplacedAtoms();
    EXPECT_NE(std::find(stillUnplaced.begin(), stillUnplaced.end(), unplaced.AtomID), stillUnplaced.end());
    // A lock that still finds its lesson is not reported as dropped.
    EXPECT_TRUE(reopened->DroppedLocks().empty());
}

TEST(KorvaneProjectFile, AReopenedSolvedSampleSchoolShowsItsSoftViolationsAndCost) {
    QTemporaryDir dir;
    auto project = test::SolvedSampleSchool();
    ASSERT_EQ(project->Result()->Status(), srOK);
    project->RebuildGraphicsFromResult();
    const TShownFigures before = FiguresOf(*project);
    // These asserts confirm that the sample actually has soft violations and a positive cost to
    // compare.
    ASSERT_GT(before.Soft, 0u);
    ASSERT_GT(before.SoftCost, 0.0);

    auto reopened = Reopened(*project, dir);
    ExpectSameFigures(FiguresOf(*reopened), before);
}

// The run's figures are the planner's record of how the timetable was made: an Open
// reads back what the Save wrote, so the next Save writes the same timetable text, and
// from then on the same bytes.
TEST(KorvaneProjectFile, ASolvedSchoolSavedOpenedAndSavedAgainWritesTheSameRun) {
    QTemporaryDir dir;
    auto project = test::SolvedSampleSchool();
    ASSERT_EQ(project->Result()->Status(), srOK);
    project->RebuildGraphicsFromResult();  // as the run leaves it
    const TSolverStats run = project->Result()->Stats();
    // Both asserts make sure the sample run recorded a real optimisation, so a reader that left
    // the stats at zero would fail.
    ASSERT_GT(run.AnnealingIterations, 0);
    ASSERT_GT(run.InitialSoftCost, 0.0);

    auto reopened = Reopened(*project, dir);
    ASSERT_NE(reopened->Result(), nullptr);
    const TSolverStats back = reopened->Result()->Stats();
    EXPECT_EQ(back.BacktrackSteps, run.BacktrackSteps);
    EXPECT_EQ(back.AnnealingIterations, run.AnnealingIterations);
    EXPECT_EQ(back.TotalElapsedMs, run.TotalElapsedMs);
    EXPECT_EQ(back.ConstructPhaseMs, run.ConstructPhaseMs);
    EXPECT_EQ(back.OptimizePhaseMs, run.OptimizePhaseMs);
    EXPECT_EQ(back.InitialSoftCost, run.InitialSoftCost);
    EXPECT_EQ(back.FinalSoftCost, run.FinalSoftCost);
    const auto resultText = [](const TKorvane_Project& p) {
        return ResultToJson(*p.Result(), p.Input(), p.Result()->Atoms());
    };
    // The result JSON is built from each project's own input and atoms, so it matches only if both
    // came back unchanged.
    EXPECT_EQ(resultText(*reopened), resultText(*project));
    EXPECT_EQ(ToJson(reopened->Input()), ToJson(project->Input()));

    QTemporaryDir again;
    // A second save and load, into its own folder, must then give exactly the same bytes as the
    // first reload.
    auto twice = Reopened(*reopened, again);
    EXPECT_EQ(Written(*twice), Written(*reopened));
}

// ---- the figures after the school changed under a timetable

// A load that is the only one of its class and subject, so that its hours can change
// alone; -1 when the school has none with at least minHours.
std::int32_t LoneLoad(const TScheduleInput& input, std::int32_t minHours) {
    const std::vector<TLoad>& loads = input.AllLoads();
    // For each load, counts how many loads share its class and subject; the first load that is
    // alone in its pair and has at least minHours hours is returned as an index into AllLoads.
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const auto same = std::count_if(loads.begin(), loads.end(), [&](const TLoad& l) {
            return l.ClassID == loads[i].ClassID && l.SubjectID == loads[i].SubjectID;
        });
        // minHours of 2 keeps a load of at least one hour after ChangeALoad lowers it by one.
        if (same == 1 && loads[i].HoursPerCycle >= minHours) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// A teacher all of whose loads are lone loads, so that deleting the teacher leaves
// no split without its groups.
std::int32_t TeacherOfLoneLoads(const TScheduleInput& input) {
    for (const TTeacherInfo& teacher : input.AllTeachers()) {
        // A teacher with no loads at all is skipped through teaches; one load with a split above 1
        // rules the teacher out.
        bool lone = true;
        bool teaches = false;
        for (const TLoad& load : input.AllLoads()) {
            if (load.TeacherID != teacher.ID) continue;
            teaches = true;
            lone = lone && input.GetSplit(load.SubjectID, load.ClassID) <= 1;
        }
        if (teaches && lone) return teacher.ID;
    }
    return -1;
}

std::int32_t PlacedLessonsWhere(const TKorvane_Project& project, const std::function<bool(const TAtomLesson&)>& of) {
    const TScheduleResult& result = *project.Result();
    std::int32_t count = 0;
    // An atom counts when it matches the predicate and its ID is not in the unplaced list.
    for (const TAtomLesson& atom : result.Atoms())
        if (of(atom) && std::find(result.UnplacedAtoms().begin(), result.UnplacedAtoms().end(), atom.AtomID) ==
                            result.UnplacedAtoms().end())
            ++count;
    return count;
}

std::int32_t UnplacedWhere(const TKorvane_Project& project, const std::function<bool(const TAtomLesson&)>& of) {
    const TScheduleResult& result = *project.Result();
    TAtomLesson atom;
    std::int32_t count = 0;
    // Unplaced IDs that FindAtom cannot resolve are skipped rather than counted.
    for (const std::int32_t id : result.UnplacedAtoms())
        if (result.FindAtom(id, atom) && of(atom)) ++count;
    return count;
}

// What a change must leave: this many unplaced lessons and lessons no longer in the school.
struct TExpectedLessons {
    std::size_t Unplaced = 0;
    std::size_t Foreign = 0;
};

struct TSchoolChange {
    const char* Name;
    // Changes the school as its editor does and says what the timetable then holds.
    std::function<TExpectedLessons(TKorvane_Project&)> Apply;
};

TExpectedLessons ReorderClasses(TKorvane_Project& project) {
    const std::vector<TClassInfo> classes = project.Input().AllClasses();
    // Swapping two class IDs moves no lesson, so the unplaced count is taken beforehand and
    // nothing is expected to become foreign.
    const TExpectedLessons expected{project.Result()->UnplacedAtoms().size(), 0};
    project.SwapClassIDsInProject(classes.front().ID, classes.back().ID);
    return expected;
}

TExpectedLessons ChangeALoad(TKorvane_Project& project, std::int32_t by) {
    TScheduleInput& input = project.Input();
    const std::int32_t index = LoneLoad(input, 2);
    EXPECT_GE(index, 0);
    TLoad load = input.AllLoads()[static_cast<std::size_t>(index)];
    const auto ofPair = [&](const TAtomLesson& a) { return a.ClassID == load.ClassID && a.SubjectID == load.SubjectID; };
    const auto placed = static_cast<std::size_t>(PlacedLessonsWhere(project, ofPair));
    // The pair's own unplaced atoms are taken out first, because the new hour count decides how
    // many of them remain.
    const std::size_t unplaced = project.Result()->UnplacedAtoms().size() - UnplacedWhere(project, ofPair);
    load.HoursPerCycle += by;
    input.UpdateLoadAt(index, load);
    project.RecomputeAtomConflicts();
    const auto hours = static_cast<std::size_t>(load.HoursPerCycle);
    // For 3 placed atoms, raising to 4 hours adds 1 unplaced and no foreign lesson, while lowering
    // to 2 hours adds no unplaced and leaves 1 placed atom foreign.
    return {unplaced + (hours > placed ? hours - placed : 0), placed > hours ? placed - hours : 0};
}

TExpectedLessons DeleteWhere(TKorvane_Project& project, const std::function<bool(const TAtomLesson&)>& of,
                             const std::function<void(TScheduleInput&)>& remove) {
    // Both counts are taken before remove runs, while the atoms still match the input.
    const auto foreign = static_cast<std::size_t>(PlacedLessonsWhere(project, of));
    EXPECT_GT(foreign, 0u);
    const std::size_t unplaced = project.Result()->UnplacedAtoms().size() - UnplacedWhere(project, of);
    remove(project.Input());
    project.RecomputeAtomConflicts();
    // Placed atoms of the deleted thing become foreign; its unplaced atoms leave the school, so
    // they are not counted.
    return {unplaced, foreign};
}

TExpectedLessons DeleteASubject(TKorvane_Project& project) {
    // The subject of the first load is taken, so at least one placed lesson uses it, as
    // DeleteWhere expects.
    const std::int32_t subjectID = project.Input().AllLoads().front().SubjectID;
    return DeleteWhere(
        project, [&](const TAtomLesson& a) { return a.SubjectID == subjectID; },
        [&](TScheduleInput& input) { input.RemoveSubject(subjectID); });
}

TExpectedLessons DeleteATeacher(TKorvane_Project& project) {
    // A teacher with only unsplit loads is chosen, so deleting the teacher never leaves a split
    // lesson with part of its groups.
    const std::int32_t teacherID = TeacherOfLoneLoads(project.Input());
    EXPECT_GE(teacherID, 0);
    return DeleteWhere(
        project,
        [&](const TAtomLesson& a) {
            return std::any_of(a.Groups.begin(), a.Groups.end(),
                               [&](const TGroupAssignment& g) { return g.TeacherID == teacherID; });
        },
        [&](TScheduleInput& input) { input.RemoveTeacher(teacherID); });
}

// Each change runs on the solved school and on the partial school, giving ten test instances.
const TSchoolChange kSchoolChanges[] = {
    {"ClassesReordered", ReorderClasses},
    {"LoadRaised", [](TKorvane_Project& p) { return ChangeALoad(p, 1); }},
    {"LoadLowered", [](TKorvane_Project& p) { return ChangeALoad(p, -1); }},
    {"SubjectDeleted", DeleteASubject},
    {"TeacherDeleted", DeleteATeacher},
};

// The same timetable in a new project, rebuilt from nothing but its cells and lessons:
// none of the old project's figures, marks or sheets.
std::unique_ptr<TKorvane_Project> FreshlyRechecked(const TKorvane_Project& project) {
    auto fresh = std::make_unique<TKorvane_Project>(psNew, QString());
    // Only the input and the placed cells are copied; statuses, violations, locks and sheets start
    // fresh in the new project.
    fresh->Input() = project.Input();
    const TScheduleResult& result = *project.Result();
    const TSchedule& schedule = result.Schedule();
    auto copy = std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(schedule.WeeksInCycle(), schedule.HoursPerDay()));
    for (const TClassInfo& cls : project.Input().AllClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(cls.ID);
        for (std::size_t cell = 0; cell < row.size(); ++cell) {
            TAtomLesson atom;
            // A negative value marks an empty cell; a cell whose atom ID the result cannot find is
            // skipped.
            if (row[cell] < 0 || !result.FindAtom(row[cell], atom)) continue;
            copy->Schedule().Place(atom, schedule.SlotFromIndex(static_cast<std::int32_t>(cell)));
            copy->MutableAtoms().push_back(atom);
        }
    }
    fresh->SetResult(std::move(copy));
    // Rebuilding from the copy makes the new project's figures come from a fresh check alone.
    fresh->RebuildGraphicsFromResult();
    return fresh;
}

std::vector<std::int32_t> CardsNotInSchool(const TKorvane_Project& project) {
    // A card is counted when it has a conflict whose reason equals this text in the current
    // language; sorting lets the IDs be compared with the sorted foreign list.
    const QString reason = TextOf(391, CurrentLanguage());
    std::vector<std::int32_t> ids;
    for (const auto& sheet : project.GridSheets())
        for (const auto& card : sheet->AtomCards())
            if (card->HasConflict() && card->ConflictReason() == reason) ids.push_back(card->AtomID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

class SchoolChangedUnderATimetable
    : public ::testing::TestWithParam<std::tuple<TSchoolChange, bool>> {};

TEST_P(SchoolChangedUnderATimetable, GivesTheFiguresOfAFreshRecheckBeforeAndAfterSaveAndOpen) {
    const auto& [change, partial] = GetParam();
    QTemporaryDir dir;
    auto project = partial ? test::PartialSampleSchool() : test::SolvedSampleSchool();
    project->RebuildGraphicsFromResult();
    // The partial school must have unplaced lessons and the solved one none, or the expected
    // counts would not mean what they say.
    ASSERT_EQ(project->Result()->UnplacedAtoms().empty(), !partial);
    const std::size_t hardBefore = project->Result()->HardViolations().size();

    const TExpectedLessons expected = change.Apply(*project);
    const TScheduleResult& result = *project->Result();
    EXPECT_EQ(result.UnplacedAtoms().size(), expected.Unplaced);
    // The foreign lessons are sorted before comparison, because CardsNotInSchool returns its IDs
    // sorted.
    std::vector<std::int32_t> foreign = LessonsNotInSchool(result);
    EXPECT_EQ(foreign.size(), expected.Foreign);
    std::sort(foreign.begin(), foreign.end());
    EXPECT_EQ(CardsNotInSchool(*project), foreign);
    const bool changed = expected.Unplaced != 0 || expected.Foreign != 0;
    // The status becomes partial when the change left unplaced or foreign lessons, or when hard
    // violations remain.
    EXPECT_EQ(result.Status(), changed || !result.HardViolations().empty() ? srPartial : srOK);
    if (std::string(change.Name) == "ClassesReordered") {
        // Swapping class IDs must leave the number of hard violations exactly as it was.
        EXPECT_EQ(result.HardViolations().size(), hardBefore);
    }
    const TShownFigures after = FiguresOf(*project);
    EXPECT_EQ(after.Overall.TotalAtoms - after.Overall.PlacedAtoms, static_cast<std::int32_t>(expected.Unplaced));

    // The figures must match a recheck from scratch and also survive a save and reopen.
    ExpectSameFigures(FiguresOf(*FreshlyRechecked(*project)), after);
    auto reopened = Reopened(*project, dir);
    ExpectSameFigures(FiguresOf(*reopened), after);
    EXPECT_EQ(CardsNotInSchool(*reopened), foreign);
}

INSTANTIATE_TEST_SUITE_P(
    EachChange, SchoolChangedUnderATimetable,
    ::testing::Combine(::testing::ValuesIn(kSchoolChanges), ::testing::Bool()),
    [](const ::testing::TestParamInfo<SchoolChangedUnderATimetable::ParamType>& info) {
        // Names each instance after the change and the school, for example
        // "LoadRaisedWithUnplaced".
        return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "WithUnplaced" : "AllPlaced");
    });

// A file is read in full before any figure is counted again: a status the file holds
// is only the status its schedule still shows.
TEST(KorvaneProjectFile, AStoredStatusGivesWayToTheReopenedSchedule) {
    QTemporaryDir dir;
    auto project = test::SolvedSampleSchool();
    // The stored timeout status is not kept after a reopen; the status is counted again from the
    // reopened schedule.
    project->Result()->SetStatus(srTimeout);
    auto reopened = Reopened(*project, dir);
    EXPECT_EQ(reopened->Result()->Status(), srOK);
    EXPECT_TRUE(reopened->Result()->HardViolations().empty());
}

// The Windows-1252 bytes of a text that code page can hold.
QByteArray Windows1252Bytes(const QString& text) {
    QByteArray out;
    // For each character, searches bytes 0 to 254 for the one Windows1252Char maps to that
    // character; with no match the byte stays 0xFF, and the EXPECT fails unless 0xFF itself maps
    // to it.
    for (const QChar c : text) {
        std::uint8_t byte = 0;
        while (byte < 0xFF && Windows1252Char(byte) != c.unicode()) ++byte;
        EXPECT_EQ(int{Windows1252Char(byte)}, int{c.unicode()});
        out.append(static_cast<char>(byte));
    }
    return out;
}

// Older files and other writers store the input JSON as a single-byte string;
// with bytes above 127 and 480 MB of blanks before the JSON it opens as the
// UTF-8 form does, through the same bounded path.
TEST(KorvaneProjectFile, InputInEveryStringFormOpensBehindLongBlanks) {
    QTemporaryDir dir;
    TKorvane_Project source(psModified, "Köhnə");
    TScheduleInput& in = source.Input();
    in.AddClass("5A", DefaultWorkingDays(), 1, 6);
    in.AddTeacher("Müller");
    in.AddSubject("Café €");
    in.AddSubject("Œuvre");
    in.AddLoad(1, 1, 1, 2);
    // The whole project body is written once and later only its stored input string is swapped, so
    // every other field keeps its normal form.
    const QByteArray body = Written(source);
    // The class room's own name ("5A otağı") has letters Windows-1252 lacks.
    const QString json =
        QString::fromStdString(ToJson(source.Input())).replace(QString::fromUtf8("otağı"), "Raum");
    struct TForm {
        const char* Name;
        std::uint8_t Tag;
        QByteArray Bytes;
        qsizetype Blanks;
    };
    // 480 MiB of blanks in front of the JSON; the single-byte form carries the long run, and the
    // UTF-8 form uses 1 MiB.
    const qsizetype kBlanks = qsizetype(480) * 1024 * 1024;
    const TForm forms[] = {
        {"single-byte", vtLongAscii, Windows1252Bytes(json), kBlanks},
        {"UTF-8", vtUtf8, json.toUtf8(), 1024 * 1024},
    };
    for (const TForm& form : forms) {
        SCOPED_TRACE(form.Name);
        // StoredString wraps the blanks and the bytes in a value with the given tag, and
        // WithStoredInput puts that value where the input string sits in the body.
        const QByteArray stored = test::StoredString(form.Tag, QByteArray(form.Blanks, ' ') + form.Bytes);
        TKorvane_Project p(psNew, "");
        ASSERT_EQ(LoadBodyError(p, test::WithStoredInput(body, stored), dir), "");
        std::vector<std::string> names;
        for (const TSubjectInfo& subject : p.Input().AllSubjects()) names.push_back(subject.Name);
        // The names must come back with their letters above 127, such as é, €, Œ and ü, whichever
        // form stored them.
        EXPECT_EQ(names, (std::vector<std::string>{"Café €", "Œuvre"}));
        EXPECT_EQ(p.Input().AllTeachers().at(0).Name, "Müller");
        EXPECT_EQ(p.Input().LoadCount(), 1);
    }
}

struct TErrorCase {
    const char* Name;
    QByteArray File;  // the file's bytes as they stand
    std::string Message;
};

QByteArray Zipped(const QByteArray& body) {
    return TKorvaneUtils::SaveToStreamZip(body);
}

TEST(KorvaneProjectFile, LoadErrorsCarryTheirTexts) {
    QTemporaryDir dir;
    const QByteArray good = Written(*RichProject(dir));
    QByteArray badMagic = good;
    // Byte 3 is the last magic byte, so replacing it breaks the magic while the rest of the file
    // stays valid.
    badMagic[3] = 'X';
    QByteArray v0 = good;
    // Byte 5 is the version's value byte, 0x13 for 19 in the golden body; 0 and 20 both lie
    // outside the versions the reader accepts.
    v0[5] = 0;
    QByteArray v20 = good;
    v20[5] = 20;
    QByteArray badJson = Head(19);
    // The first '{' byte in the body is taken to be the opening brace of the input JSON; turning
    // it into '[' makes the JSON fail to parse.
    badJson.replace(badJson.indexOf("{"), 1, "[");
    const QString deep = DeeplyNested("{\"options\": ", "}");
    const QByteArray deepJson = Head(19, psModified, nullptr, nullptr, &deep);
    const TErrorCase cases[] = {
        {"bad magic", Zipped(badMagic), "Korvane: yararsız fayl formatı (magic uyğun deyil)."},
        {"version 0", Zipped(v0), "Korvane: dəstəklənməyən format versiyası: 0"},
        {"version 20", Zipped(v20), "Korvane: dəstəklənməyən format versiyası: 20"},
        {"truncated content", Zipped(good.left(good.size() - 3)), "Stream read error"},
        {"no zlib stream", QByteArray("plain text, not a project"), "incorrect header check"},
        {"truncated zlib stream", Zipped(good).left(40), "buffer error"},
        {"input JSON that does not parse", Zipped(badJson), "JSON parse uğursuz oldu."},
        {"input JSON nested too deep", Zipped(deepJson),
         "JSON həddən artıq dərin iç-içədir (256 səviyyədən çox)."},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = dir.filePath("bad.korvane");
        WriteFile(path, c.File);
        TKorvane_Project p(psNew, "Unchanged");
        EXPECT_EQ(LoadError(p, path), c.Message);
        // A failed load leaves the project without a file name.
        EXPECT_TRUE(p.FileName().isEmpty());
    }
    TKorvane_Project p(psNew, "Unchanged");
    const QString missing = dir.filePath("missing.korvane");
    // A path that does not exist gets its own message, with the path appended.
    EXPECT_EQ(LoadError(p, missing), "Fayl tapılmadı: " + missing.toStdString());
    WriteFile(dir.filePath("magic.korvane"), Zipped(badMagic));
    LoadError(p, dir.filePath("magic.korvane"));
    // A load that fails its magic check leaves the project's name as it was.
    EXPECT_EQ(p.Name(), QString("Unchanged"));
}

// A folder or a FIFO under a project's name is something, but no project file, said
// in the interface language; a FIFO that no one writes to is never waited on.
TEST(KorvaneProjectFile, AFolderOrAFifoIsNoProjectFile) {
    const char* const reasons[] = {"Not a project file: ", "Layihə faylı deyil: ",
                                   "Не файл проекта: ", "Proje dosyası değil: "};
    QTemporaryDir dir;
    const QStringList paths = test::FolderAndFifoIn(dir, "folder.korvane", "fifo.korvane");
    // The language index selects the reason text from the array above, in the same order.
    for (int language = 0; language < 4; ++language) {
        SetCurrentLanguage(language);
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString() + " in language " + std::to_string(language));
            TKorvane_Project p(psNew, "Unchanged");
            EXPECT_EQ(LoadError(p, path), reasons[language] + path.toStdString());
            EXPECT_TRUE(p.FileName().isEmpty());
            // ReadWholeFile itself rejects folders and FIFOs with EProjectFile, and a FIFO with no
            // writer is never waited on.
            EXPECT_THROW(ReadWholeFile(path), EProjectFile);
        }
    }
    // The language is set back to index 0, so tests that run later see the default interface
    // language.
    SetCurrentLanguage(0);
}

// ---------------------------------------------------------------------------
// Saving

TEST(KorvaneProjectFile, EachSaveStoresTheDateOfThatSave) {
    QTemporaryDir dir;
    TKorvane_Project project(psNew, "Test");
    project.SetIsModified(true);
    // The time before the save is taken on the same local day count the save uses, so the two can
    // be subtracted.
    const double before = DateTimeToDays(QDateTime::currentDateTime());
    project.SaveToFile(dir.filePath("first.korvane"));
    const double firstSave = project.LastSaveDate();
    EXPECT_GE(firstSave, before);
    EXPECT_LT(firstSave - before, 1.0 / 24);  // within the hour, whatever the clock does
    EXPECT_FALSE(project.IsModified());
    EXPECT_EQ(project.FileName(), dir.filePath("first.korvane"));

    project.SaveToFile(dir.filePath("second.korvane"));
    const double secondSave = project.LastSaveDate();
    TKorvane_Project first(psNew, "");
    first.LoadFromFile(dir.filePath("first.korvane"));
    // Each file holds the date of its own save, read back exactly equal, not a zero date or the
    // date of a later save.
    EXPECT_EQ(first.LastSaveDate(), firstSave) << "the first save records itself, not never";
    TKorvane_Project second(psNew, "");
    second.LoadFromFile(dir.filePath("second.korvane"));
    EXPECT_EQ(second.LastSaveDate(), secondSave);
}

TEST(KorvaneProjectFile, AFailedSaveLeavesTheOldFileAndTheProjectAsTheyWere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.korvane");
    const auto project = RichProject(dir);
    project->SaveToFile(path);
    const QByteArray old = ReadWholeFile(path);
    const double savedAt = project->LastSaveDate();

    project->SetName("Yeni ad");
    project->SetIsModified(true);
    {
        // Half the old file's size is too small for the new file, so the write fails partway
        // through.
        TFileSizeLimit limit(old.size() / 2);
        EXPECT_THROW(project->SaveToFile(path), EProjectFile);
    }
    // The old file is still complete, and no temporary file is left beside it.
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"logo.png", "p.korvane"}));  // no temporary left
    EXPECT_TRUE(project->IsModified());
    // A failed save changes neither the modified flag nor the last save date.
    EXPECT_EQ(project->LastSaveDate(), savedAt);

    // Saving into a folder that does not exist throws too, and leaves the project's file name at
    // the last path that saved.
    EXPECT_THROW(project->SaveToFile(dir.filePath("no-folder/p.korvane")), EProjectFile);
    EXPECT_EQ(project->FileName(), path);
    EXPECT_TRUE(project->IsModified());
}

}  // namespace
}  // namespace korvane
