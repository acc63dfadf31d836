/*
 * Tests of the PDF export: page sizes and document info, the placement, rotation and fonts of
 * text, timetable elements, pictures, the match between the printed page and the designer canvas,
 * and failures. The PdfExport fixture writes every file into a temporary directory and reads it
 * back through the command-line PDF tools pdfinfo, pdftotext, pdftoppm, pdffonts and pdfimages,
 * run by RunTool; the label tests instead record one element into an in-memory document and read
 * its glyph runs with TPdfTextReader. Pages are rendered at 96 dpi so that one rendered pixel is
 * one page pixel, and a pixel prints as 0.75 points. Timetable tests lay the sheet out with
 * FillEmbedSheet and FitSheetToFrame, the same steps the export and canvas use, to learn where the
 * bands and cards fall.
 */
#include "designer/KorvanePdfExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QImage>
#include <QRegularExpression>
#include <QPaintEngine>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "designer/DesignerCanvasPaint.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "document/KorvanePictureDecode.h"
#include "tests/designer/DesignerFixtures.h"
#include "tests/designer/PdfTextReader.h"
#include "tests/document/LargePictures.h"
#include "tests/platform/WidgetApp.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

using namespace korvane::test;

class PdfExport : public ::testing::Test {
  protected:
    void SetUp() override {
        // WidgetApp() runs before any test paints, lays out text or renders a page.
        WidgetApp();
        ASSERT_TRUE(fDir.isValid());
    }

    // Every path lies inside fDir, which QTemporaryDir removes with the fixture.
    QString PathOf(const QString& name) const { return fDir.filePath(name); }

    // A file that fails to open is only an EXPECT failure, and its path is still returned.
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        const QString path = PathOf(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString WritePicture() const { return WriteFile("picture.png", SmallPngBytes()); }

    static QString Info(const QString& pdf) { return RunTool("pdfinfo", {pdf}); }

    static QString InfoLine(const QString& pdf, const QString& key) {
        const auto match =
            QRegularExpression("^" + key + ":\\s*(.*)$", QRegularExpression::MultilineOption)
                .match(Info(pdf));
        return match.hasMatch() ? match.captured(1).trimmed() : QStringLiteral("<none>");
    }

    struct TWord {
        QString Text;
        double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    };

    // pdftotext -bbox writes each word as an element with its box in points, measured from the
    // page's top-left corner with y growing downwards; the pattern reads the four numbers and the
    // text.
    static std::vector<TWord> Words(const QString& pdf) {
        std::vector<TWord> words;
        const QRegularExpression re(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
            "yMax=\"([\\d.]+)\">([^<]*)</word>");
        for (auto it = re.globalMatch(RunTool("pdftotext", {"-bbox", pdf, "-"})); it.hasNext();) {
            const auto m = it.next();
            words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
        }
        return words;
    }

    // Words match whole and exactly, so "5A" is not found inside a longer word; the first match is
    // returned.
    static std::optional<TWord> FindWord(const QString& pdf, const QString& text) {
        for (const TWord& w : Words(pdf))
            if (w.Text == text) return w;
        return std::nullopt;
    }

    // At 96 dpi an A4 page renders at 794 × 1123 pixels, the size the canvas paints it.
    // -singlefile writes prefix.png, so each call overwrites the last rendering; RGB32 gives the
    // same format as ScreenPage for pixel comparisons.
    QImage RenderPage(const QString& pdf, int page = 1) const {
        const QString prefix = PathOf("render");
        RunTool("pdftoppm", {"-r", "96", "-png", "-f", QString::number(page), "-l",
                             QString::number(page), "-singlefile", pdf, prefix});
        return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir fDir;
};

// ---------------------------------------------------------------------------------
// Pages

struct TPageCase {
    TReportPageSize Size;
    TReportPageOrientation Orientation;
    // Used as the project's page size in millimetres; only the custom size case keeps them after
    // ApplyPagePreset.
    std::int32_t CustomW, CustomH;
    // The start of pdfinfo's page size line.
    const char* Expected;
};

class PdfPageSize : public PdfExport, public ::testing::WithParamInterface<TPageCase> {};

TEST_P(PdfPageSize, PageTakesTheProjectsSizeInWholePoints) {
    const TPageCase& c = GetParam();
    auto project = MakePageProject(c.CustomW, c.CustomH);
    project->SetPageSize(c.Size);
    project->SetPageOrientation(c.Orientation);
    project->ApplyPagePreset();
    // The layout's own page fields play no part.
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    // The layout's A3 would print 842 × 1191 points; the A4 case's 595 × 842 shows the project's
    // size wins.
    layout.SetPageSize(rpsA3);
    layout.ApplyPagePreset();
    const QString file = PathOf("page.pdf");
    ExportLayoutToPdf(&layout, project.get(), file);
    EXPECT_TRUE(InfoLine(file, "Page size").startsWith(c.Expected))
        << InfoLine(file, "Page size").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, PdfPageSize,
                         ::testing::Values(TPageCase{rpsA4, rpoPortrait, 0, 0, "595 x 842 pts"},
                                           TPageCase{rpsLetter, rpoPortrait, 0, 0, "612 x 791 pts"},
                                           TPageCase{rpsA3, rpoLandscape, 0, 0, "1191 x 842 pts"},
                                           TPageCase{rpsA1, rpoPortrait, 0, 0, "1684 x 2384 pts"},
                                           TPageCase{rpsCustom, rpoPortrait, 300, 200,
                                                     "850 x 567 pts"}));

TEST_F(PdfExport, OnePagePerLayoutWithTheBackground) {
    auto project = MakePageProject(210, 297, {"One", "Two", "Three"});
    project->SetPageBackgroundColor(RGBColor(250, 240, 200));
    const QString file = PathOf("all.pdf");
    ExportProjectToPdf(project.get(), file);
    EXPECT_EQ(InfoLine(file, "Pages"), "3");
    // The last of the three pages is rendered, so the background fills every page and not just the
    // first.
    const QImage page = RenderPage(file, 3);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(794, 1123));
    const QColor corner = page.pixelColor(1, 1);
    // A tolerance of 2 per channel allows for the renderer's colour conversion.
    EXPECT_NEAR(corner.red(), 250, 2);
    EXPECT_NEAR(corner.green(), 240, 2);
    EXPECT_NEAR(corner.blue(), 200, 2);
}

TEST_F(PdfExport, SystemColourBackgroundResolvesToRgb) {
    auto project = MakePageProject(100, 100);
    project->SetPageBackgroundColor(0xFF00000F);  // the button face
    const QString file = PathOf("system.pdf");
    ExportProjectToPdf(project.get(), file);
    // The stored value is not a plain RGB triple; the page must still be filled with an RGB grey.
    EXPECT_EQ(RenderPage(file).pixelColor(5, 5), QColor(240, 240, 240));
}

TEST_F(PdfExport, TitleAndSubjectOnlyWhenNamed) {
    struct TCase {
        QString Layout, Project;
        bool AllPages;
        QString Title, Subject;
    };
    const QString none = QStringLiteral("<none>");
    for (const TCase& c :
         {TCase{"Cədvəl 5A", "Məktəb", false, "Cədvəl 5A", "Məktəb"},
          TCase{"", "", false, none, none}, TCase{"Page", "School", true, "School", none},
          TCase{"Page", "", true, none, none}}) {
        auto project = MakePageProject(210, 297, {c.Layout});
        project->SetName(c.Project);
        const QString file = PathOf("info.pdf");
        if (c.AllPages) {
            ExportProjectToPdf(project.get(), file);
        } else {
            ExportLayoutToPdf(project->PrintLayouts()[0].get(), project.get(), file);
        }
        EXPECT_EQ(InfoLine(file, "Title"), c.Title);
        EXPECT_EQ(InfoLine(file, "Subject"), c.Subject);
    }
}

// ---------------------------------------------------------------------------------
// Placement, rotation and fonts

TEST_F(PdfExport, PixelsBecomeThreeQuarterPoints) {
    auto project = MakePageProject(210, 297);
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{100, 200, 400, 240});
    text.SetText("Placed");
    const QString file = PathOf("placed.pdf");
    ExportProjectToPdf(project.get(), file);
    const auto word = FindWord(file, "Placed");
    ASSERT_TRUE(word.has_value());
    // The box's left edge at 100 pixels is 100 × 0.75 = 75 points.
    EXPECT_NEAR(word->XMin, 75, 1.5);
    // Vertically centred in the 30-point high box from 150 to 180 points.
    EXPECT_GT(word->YMin, 150);
    EXPECT_LT(word->YMax, 180);
}

TEST_F(PdfExport, QuarterTurnAboutTheItemsCentre) {
    auto project = MakePageProject(210, 297);
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{100, 100, 300, 200});
    text.SetText("Turn");
    text.SetFontPercent(30);
    text.SetRotation(90);
    const QString file = PathOf("turned.pdf");
    ExportProjectToPdf(project.get(), file);
    const auto word = FindWord(file, "Turn");
    ASSERT_TRUE(word.has_value());
    // The box turns about (150, 112.5) points into 112.5..187.5 × 37.5..187.5; the text's
    // start, at the box's left edge, comes to the top and runs downwards.
    EXPECT_NEAR(word->YMin, 37.5, 1.5);
    // Text running downwards makes its box taller than wide.
    EXPECT_GT(word->YMax - word->YMin, word->XMax - word->XMin);
    EXPECT_GE(word->XMin, 112.5);
    EXPECT_LE(word->XMax, 187.5);
    // The item itself is untouched.
    EXPECT_EQ(text.Bounds(), (TRect{100, 100, 300, 200}));
    EXPECT_EQ(text.Rotation(), 90);
}

TEST_F(PdfExport, FontsAreEmbedded) {
    auto project = MakePageProject(210, 297);
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{100, 100, 400, 140});
    text.SetText("Şriftlər");
    // Bold and letters outside ASCII bring in a font that must be embedded like the regular one.
    text.SetFontStyle(TFontStyles::Of(fsBold));
    const QString file = PathOf("fonts.pdf");
    ExportProjectToPdf(project.get(), file);
    // pdffonts prints two header lines before one line per font.
    const QStringList lines = RunTool("pdffonts", {file}).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    for (qsizetype i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].contains(QRegularExpression("\\syes\\s+(yes|no)\\s+(yes|no)\\s")))
            << lines[i].toStdString();
}

// ---------------------------------------------------------------------------------
// Timetables

// The bounding box of the pixels in region that are darker than below in some channel.
QRect InkBox(const QImage& image, const QRect& region, int below = 160) {
    // An empty QRect is returned when no pixel qualifies, which callers test with isEmpty.
    QRect box;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The darkest channel decides, so a saturated colour counts as ink even when its other
            // channels are light.
            if (std::min({c.red(), c.green(), c.blue()}) < below) box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(PdfExport, TimetablePlaceholderWithoutResultAndGridWithIt) {
    auto project = MakeSmallSchool();
    // A layout is pushed so that PrintLayouts()[0] exists for the element.
    project->PrintLayouts().push_back(std::make_unique<TKorvane_PrintLayout>());
    AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], TRect{100, 100, 700, 400});
    const QString file = PathOf("embed.pdf");
    ExportProjectToPdf(project.get(), file);
    // With the small school's result the grid prints class names and not the "Schedule"
    // placeholder.
    EXPECT_TRUE(FindWord(file, "5A").has_value());
    EXPECT_FALSE(FindWord(file, "Schedule").has_value());

    // Without a result the same element prints the placeholder instead; the second export
    // overwrites the first file.
    project->SetResult(nullptr);
    ExportProjectToPdf(project.get(), file);
    EXPECT_TRUE(FindWord(file, "Schedule").has_value());
}

// Three classes in the first shift of 4 hours, two in the second of 3; a lesson for
// every class on Monday in its shift's first hour.
std::unique_ptr<TKorvane_Project> TwoShiftSchool(TReportPageOrientation orientation) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Shifts");
    project->SetPageSize(rpsA4);
    project->SetPageOrientation(orientation);
    project->ApplyPagePreset();
    // All four margins are set to zero through member function pointers.
    for (auto set : {&TKorvane_Project::SetMarginLeft, &TKorvane_Project::SetMarginTop,
                     &TKorvane_Project::SetMarginRight, &TKorvane_Project::SetMarginBottom})
        (project.get()->*set)(0);
    TScheduleInput& input = project->Input();
    TSolverOptions options = input.Options();
    options.ShiftCount = 2;
    options.ShiftHours = {4, 3, 0};
    options.RecomputeHoursPerDay();
    input.SetOptions(options);
    const std::pair<const char*, std::int32_t> classes[] = {
        {"5A", 1}, {"5B", 1}, {"5C", 1}, {"10A", 2}, {"10B", 2}};
    for (const auto& [name, shift] : classes) {
        TClassInfo info;
        info.Name = name;
        info.WorkingDays = DefaultWorkingDays();
        info.MinHoursPerDay = 1;
        info.MaxHoursPerDay = 7;
        info.Shift = shift;
        input.AddClass(info);
    }
    input.AddTeacher("Aliyev");
    input.AddSubject("Math");
    // A schedule of one week with the recomputed hours per day, 4 + 3 = 7.
    auto result = std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(1, options.HoursPerDay));
    std::vector<TAtomLesson> atoms;
    for (std::int32_t id = 1; id <= 5; ++id) {
        // Classes, the teacher and the subject are taken to receive IDs from 1 in the order added,
        // so atom id teaches class id, with teacher 1 and subject 1.
        const TAtomLesson atom = Atom(id, id, 1, {1});
        // Hour 0 is the first hour of shift 1; hour 4, just after its four hours, is taken as the
        // first of shift 2.
        result->Schedule().Place(atom, Slot(wdMonday, id <= 3 ? 0 : 4));
        atoms.push_back(atom);
    }
    result->SetAtoms(std::move(atoms));
    result->SetStatus(srOK);
    project->SetResult(std::move(result));
    project->PrintLayouts().push_back(std::make_unique<TKorvane_PrintLayout>());
    return project;
}

// The first page as the designer's canvas paints it at zoom 1, without the snap grid,
// on any device.
void PaintScreenPage(QPaintDevice& device, const TKorvane_Project& project) {
    const TRect page = project.PageBoundsPx(96);
    QPainter painter(&device);
    TDesignerPaintState state;
    state.Layout = project.PrintLayouts()[0].get();
    state.Project = &project;
    // A canvas the size of the page with the page's centre at the canvas centre and zoom 1 paints
    // page pixel (x, y) at device pixel (x, y), the same grid as RenderPage.
    state.View = TDesignerView{1, page.Width() / 2.0, page.Height() / 2.0, page.Width(),
                               page.Height()};
    state.ShowGrid = false;
    PaintDesignerCanvas(painter, state);
}

QImage ScreenPage(const TKorvane_Project& project) {
    const TRect page = project.PageBoundsPx(96);
    // RGB32, as RenderPage converts to, so the two images compare pixel by pixel.
    QImage screen(page.Width(), page.Height(), QImage::Format_RGB32);
    PaintScreenPage(screen, project);
    return screen;
}

struct TTimetableCase {
    const char* Name;
    TReportPageOrientation Orientation;
    bool OneClass;
    TRect Bounds;
    // The least height in points that the printed word "Math" must have.
    double MinCardPoints = 5;  // the subject's height on a card
    // Shows teacher 1's timetable with the axes swapped, which prints no class names.
    bool OneTeacherTransposed = false;
    std::int32_t Rotation = 0;  // from a file or a copy; a timetable stands upright
};

class PdfTimetable : public PdfExport, public ::testing::WithParamInterface<TTimetableCase> {};

// The grid fills its frame, its texts keep the proportions of their font, and it prints
// what the canvas paints.
TEST_P(PdfTimetable, FillsItsFrameLegiblyAsTheScreenShowsIt) {
    const TTimetableCase& c = GetParam();
    auto project = TwoShiftSchool(c.Orientation);
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], c.Bounds);
    // Class ID 1 is 5A, so only its timetable is shown.
    if (c.OneClass) embed.SetFilterIDs({1});
    if (c.OneTeacherTransposed) {
        // Perspective 1 shows teachers; the filter {1} then selects teacher 1.
        embed.SetPerspective(1);
        embed.SetTransposed(true);
    }
    embed.SetRotation(c.Rotation);
    const QString file = PathOf(QStringLiteral("timetable_%1.pdf").arg(c.Name));
    ExportProjectToPdf(project.get(), file);

    // Every word inside the frame, in points.
    const std::vector<TWord> words = Words(file);
    ASSERT_FALSE(words.empty());
    const double tolerance = 0.5;
    for (const TWord& w : words) {
        // Frame pixels times 0.75 give points; half a point of slack allows for the tool's
        // rounding of word boxes.
        EXPECT_GE(w.XMin, c.Bounds.Left * 0.75 - tolerance) << w.Text.toStdString();
        EXPECT_GE(w.YMin, c.Bounds.Top * 0.75 - tolerance) << w.Text.toStdString();
        EXPECT_LE(w.XMax, c.Bounds.Right * 0.75 + tolerance) << w.Text.toStdString();
        EXPECT_LE(w.YMax, c.Bounds.Bottom * 0.75 + tolerance) << w.Text.toStdString();
    }
    if (!c.OneTeacherTransposed) {
        // 5B prints only when every class is shown.
        EXPECT_EQ(FindWord(file, "5B").has_value(), !c.OneClass);
    }

    // A card's subject at a size that can be read.
    const auto subject = FindWord(file, "Math");
    EXPECT_TRUE(subject.has_value());
    if (subject) {
        EXPECT_GE(subject->YMax - subject->YMin, c.MinCardPoints);
    }

    // The class name keeps the height-to-width ratio of its font.
    const auto label = FindWord(file, c.OneTeacherTransposed ? "Aliyev" : "5A");
    ASSERT_TRUE(label.has_value());
    // A label turned a quarter in a tall cell keeps it across.
    const double lw = label->XMax - label->XMin;
    const double lh = label->YMax - label->YMin;
    // The shorter side over the longer gives the same ratio whether the label runs across or is
    // turned a quarter.
    const double printed = lh > lw ? lw / lh : lh / lw;
    QFont font = MakeQFont(TCanvasFont{QStringLiteral("Segoe UI"), 100, TFontStyles::Of(fsBold)});
    const QFontMetricsF metrics(font);
    // The font's line height over the label's width, as the canvas lays it out at 100 points, is
    // the proportion the print must keep to within 10 %.
    const double screen = (metrics.ascent() + metrics.descent()) /
                          metrics.horizontalAdvance(c.OneTeacherTransposed ? "Aliyev" : "5A");
    EXPECT_NEAR(printed / screen, 1.0, 0.1) << printed << " against " << screen;

    // The rendered page matches the canvas's painting and has no ink outside the frame.
    const QImage pdf = RenderPage(file);
    const QImage painted = ScreenPage(*project);
    pdf.save(OutputPath(QStringLiteral("designer_pdf_timetable_%1.png").arg(c.Name)));
    painted.save(OutputPath(QStringLiteral("designer_screen_timetable_%1.png").arg(c.Name)));
    ASSERT_EQ(pdf.size(), painted.size());
    const QRect frame = ToQRect(c.Bounds);
    // Inside the page border the canvas draws around the page.
    const QRect page = pdf.rect().adjusted(3, 3, -3, -3);
    // A threshold of 250 counts almost every pixel that is not white, light cell fills included.
    const QRect a = InkBox(pdf, page, 250);
    const QRect b = InkBox(painted, page, 250);
    ASSERT_FALSE(b.isEmpty());
    // Nothing is printed outside the frame, nor does the canvas paint anything outside it.
    EXPECT_TRUE(frame.contains(a)) << a.x() << "," << a.y() << " " << a.width() << "x" << a.height();
    EXPECT_TRUE(frame.contains(b));
    // The printed and painted ink boxes agree to within 2 pixels on each side.
    EXPECT_LE(std::abs(a.left() - b.left()), 2);
    EXPECT_LE(std::abs(a.top() - b.top()), 2);
    EXPECT_LE(std::abs(a.right() - b.right()), 2);
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2);
    // The cells fill the frame in both directions.
    EXPECT_GE(b.width(), 0.9 * frame.width()) << b.width();
    EXPECT_GE(b.height(), 0.9 * frame.height()) << b.height();
    TKorvane_GridSheet sheet;
    // The sheet laid out here, with its coordinates relative to the frame's top-left, gives the
    // position of the first card on the page.
    FillEmbedSheet(sheet, embed, *project);
    // Inside a card and in the header band the colours agree.
    FitSheetToFrame(sheet, project->GridStyle(), c.Bounds.Width(), c.Bounds.Height());
    ASSERT_FALSE(sheet.AtomCards().empty());
    const TRect card = sheet.AtomCards()[0]->Bounds();
    // One point just inside the frame's corner, in the header band, and one near the bottom middle
    // of the first card; each channel may differ by 8.
    for (const QPoint p : {QPoint(c.Bounds.Left + 2, c.Bounds.Top + 2),
                           QPoint(c.Bounds.Left + card.Left + card.Width() / 2,
                                  c.Bounds.Top + card.Bottom - 2)}) {
        const QColor x = pdf.pixelColor(p);
        const QColor y = painted.pixelColor(p);
        EXPECT_NEAR(x.red(), y.red(), 8) << p.x() << "," << p.y();
        EXPECT_NEAR(x.green(), y.green(), 8) << p.x() << "," << p.y();
        EXPECT_NEAR(x.blue(), y.blue(), 8) << p.x() << "," << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PdfTimetable,
    ::testing::Values(TTimetableCase{"OneClassPortrait", rpoPortrait, true, {57, 38, 737, 838}},
                      TTimetableCase{"AllClassesPortrait", rpoPortrait, false, {57, 38, 737, 838}},
                      TTimetableCase{"OneClassLandscape", rpoLandscape, true, {60, 40, 700, 754}, 4},
                      TTimetableCase{"AllClassesLandscape", rpoLandscape, false,
                                     {60, 40, 1060, 754}, 4},
                      TTimetableCase{"OneTeacherTransposedPortrait", rpoPortrait, true,
                                     {57, 38, 737, 838}, 4, true},
                      TTimetableCase{"TurnedOneClassPortrait", rpoPortrait, true,
                                     {57, 38, 737, 838}, 5, false, 30}),
    [](const auto& info) { return std::string(info.param.Name); });

// A timetable of one day, or of a few hours, has room for huge cards; they grow no
// more than the labels above them do, and shrink no less than the room asks.
TEST(PdfTimetableFonts, CardsGrowNoMoreThanTheLabels) {
    WidgetApp();
    struct TCase {
        const char* Name;
        bool OneDay;
        std::int32_t Shift;
        TRect Bounds;
    };
    for (const TCase& c : {TCase{"one day", true, 0, {57, 38, 737, 838}},
                           TCase{"one day, three hours", true, 2, {57, 38, 737, 838}},
                           TCase{"week, three hours", false, 2, {60, 40, 1060, 754}}}) {
        SCOPED_TRACE(c.Name);
        auto project = TwoShiftSchool(rpoPortrait);
        auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], c.Bounds);
        // Class 4 is 10A, of shift 2; class 1 is 5A, of shift 1.
        embed.SetFilterIDs({c.Shift == 2 ? 4 : 1});
        // A day filter of a single bit leaves one day in the grid.
        if (c.OneDay) embed.SetDayFilter(TWeekDays::FromBits(1));
        embed.SetShiftFilter(c.Shift);
        TKorvane_GridSheet sheet;
        FillEmbedSheet(sheet, embed, *project);
        const TKorvane_GridStyle& natural = project->GridStyle();
        FitSheetToFrame(sheet, natural, c.Bounds.Width(), c.Bounds.Height());
        const TKorvane_GridStyle& laid = sheet.Style();
        // The factor by which the header labels grew, never below 1; with labels grown from 10 to
        // 15 points and cards of 8, the cards may reach ceil(8 × 1.5) = 12.
        const double labelGrowth =
            std::max(1.0, static_cast<double>(laid.HeaderFontSize) / natural.HeaderFontSize);
        EXPECT_LE(laid.CardFontSize, std::ceil(natural.CardFontSize * labelGrowth))
            << laid.CardFontSize << " pt cards under " << laid.HeaderFontSize << " pt labels";
        // However large the frame, the cards never print below their natural size.
        EXPECT_GE(laid.CardFontSize, natural.CardFontSize);
    }
}

// The texts of an element as the PDF export prints it, read back from the PDF: each
// run of glyphs with its size in points of the printed page and the box it takes, in
// the element's own pixels.
struct TPrintedText {
    QString Text;
    // The run's size in points of the printed page.
    double Points = 0;
    // The run's box, in pixels relative to the element's top-left corner.
    QRectF Box;
};

std::vector<TPrintedText> RecordedTexts(TKorvane_GraphicItem& item,
                                        const TKorvane_Project& project) {
    TKorvanePdfDocument doc;
    // The page takes the project's size in whole points, as the export gives it.
    QPainter& painter = doc.AddPage(RoundHalfEven(project.PageWidth() * kPointsPerMm),
                                    RoundHalfEven(project.PageHeight() * kPointsPerMm));
    // Only this item is drawn, so every run read back belongs to it.
    RenderItemToPdf(painter, item, project);
    // An empty title and subject; the finished bytes go straight to the reader without a file.
    const TPdfTextReader reader(doc.Finish(QString(), QString()));
    const QPointF origin(item.Bounds().Left, item.Bounds().Top);
    std::vector<TPrintedText> texts;
    for (const TPdfTextRun& run : reader.Runs())
        texts.push_back({run.Text(), run.Points, run.Box().translated(-origin)});
    return texts;
}

// An A4 project of the school fill gives, every lesson placed in order into the first
// hour of the cycle (Monday to Friday) where its class and its teachers are free.
template <typename Fill>
std::unique_ptr<TKorvane_Project> PlacedSchool(TReportPageOrientation orientation, Fill fill) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "School");
    project->SetPageSize(rpsA4);
    project->SetPageOrientation(orientation);
    project->ApplyPagePreset();
    TScheduleInput& input = project->Input();
    fill(input);
    const std::int32_t hours = input.Options().HoursPerDay;
    const std::int32_t weeks = input.Options().WeeksInCycle();
    const TAtomDecomposition decomposition = TAtomDecomposer(&input).Decompose();
    // The schedule holds the cycle's weeks, each of five days of the given hours.
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(weeks, hours));
    TSchedule& schedule = result->Schedule();
    std::vector<TAtomLesson> placed;
    for (const TAtomLesson& atom : decomposition.Atoms) {
        // Slot numbers run through the cycle in order: with 7 hours a day, slot 38 is week 38 / 35
        // = 1, day 38 / 7 % 5 = 0, hour 38 % 7 = 3.
        for (std::int32_t slot = 0; slot < weeks * 5 * hours; ++slot) {
            const TSlotKey key = TSlotKey::Make(slot / (5 * hours),
                                                static_cast<TWeekDay>(slot / hours % 5), slot % hours);
            // A slot is free when the atom's class and each teacher of its groups are free there.
            const bool free = schedule.IsClassFree(atom.ClassID, key) &&
                              std::all_of(atom.Groups.begin(), atom.Groups.end(), [&](const auto& g) {
                                  return schedule.IsTeacherFree(g.TeacherID, key);
                              });
            // An atom for which no slot is free is left out of both the schedule and the result's
            // atoms.
            if (!free) continue;
            schedule.Place(atom, key);
            placed.push_back(atom);
            break;
        }
    }
    result->SetAtoms(std::move(placed));
    result->SetStatus(srOK);
    project->SetResult(std::move(result));
    project->PrintLayouts().push_back(std::make_unique<TKorvane_PrintLayout>());
    return project;
}

// The sample school with its own subjects, teachers and classes, placed in order.
std::unique_ptr<TKorvane_Project> PlacedSampleSchool(TReportPageOrientation orientation) {
    // FillSampleSchool fills the input; the placing is PlacedSchool's.
    return PlacedSchool(orientation, [](TScheduleInput& input) { FillSampleSchool(input); });
}

std::int32_t ClassNamed(const TScheduleInput& input, const std::string& name) {
    // The first class of that name; −1 when none has it, which the callers assert against.
    for (const TClassInfo& c : input.AllClasses())
        if (c.Name == name) return c.ID;
    return -1;
}

std::int32_t TeacherNamed(const TScheduleInput& input, const std::string& name) {
    for (const TTeacherInfo& t : input.AllTeachers())
        if (t.Name == name) return t.ID;
    return -1;
}

struct TSampleCase {
    const char* Name;
    TReportPageOrientation Orientation;
    TRect Bounds;
    // The teacher M14 when true, otherwise the class XI.
    bool Teacher;  // otherwise the class
    bool Transposed;
};

class PdfSampleTimetable : public PdfExport, public ::testing::WithParamInterface<TSampleCase> {};

// The class with the longest subject names ("Çağırışaqədərki hazırlıq") and the teacher
// of that subject and of the split "Fiziki tərbiyə", in the frames a page is given.
TEST_P(PdfSampleTimetable, CardsPrintLegiblyInsideTheirCells) {
    const TSampleCase& c = GetParam();
    auto project = PlacedSampleSchool(c.Orientation);
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], c.Bounds);
    // The word FindWord looks for on the printed page; both names are single words to pdftotext.
    const QString entity = c.Teacher ? QStringLiteral("M14") : QStringLiteral("XI");
    const std::int32_t id = c.Teacher ? TeacherNamed(project->Input(), "M14")
                                      : ClassNamed(project->Input(), "XI");
    ASSERT_GE(id, 0);
    embed.SetPerspective(c.Teacher ? 1 : 0);
    embed.SetFilterIDs({id});
    embed.SetTransposed(c.Transposed);

    TKorvane_GridSheet sheet;
    FillEmbedSheet(sheet, embed, *project);
    FitSheetToFrame(sheet, project->GridStyle(), c.Bounds.Width(), c.Bounds.Height());
    // The entity's lessons must give at least eight cards to check.
    ASSERT_GE(sheet.AtomCards().size(), 8u);
    const TKorvane_GridStyle& laid = sheet.Style();
    const auto texts = RecordedTexts(embed, *project);
    // How many printed texts fall in each card; every card must get one.
    std::vector<int> textsOfCard(sheet.AtomCards().size(), 0);
    for (const auto& t : texts) {
        const QPointF centre = t.Box.center();
        // A text whose centre is left of the side band's edge or above the header's is a label and
        // is left to the label tests.
        if (centre.x() < laid.SidebarWidth || centre.y() < laid.HeaderHeight) continue;
        const auto& cards = sheet.AtomCards();
        const auto card = std::find_if(cards.begin(), cards.end(), [&](const auto& card) {
            return ToQRect(card->Bounds()).contains(centre.toPoint());
        });
        // A text in the grid's body must lie in a card, found by its centre.
        ASSERT_NE(card, cards.end()) << t.Text.toStdString() << " lies in no card";
        ++textsOfCard[card - cards.begin()];
        EXPECT_GE(t.Points, 5.0) << t.Text.toStdString();
        // Half a pixel of slack on every side of the card.
        const QRectF cell = QRectF(ToQRect((*card)->Bounds())).adjusted(-0.5, -0.5, 0.5, 0.5);
        EXPECT_TRUE(cell.contains(t.Box))
            << t.Text.toStdString() << " at " << t.Box.x() << "," << t.Box.y() << " "
            << t.Box.width() << "x" << t.Box.height();
        // An ellipsis (U+2026) in a printed text shows it was cut to fit.
        EXPECT_FALSE(t.Text.contains(QChar(0x2026))) << t.Text.toStdString() << " is cut";
    }
    for (std::size_t i = 0; i < textsOfCard.size(); ++i)
        EXPECT_GT(textsOfCard[i], 0) << sheet.AtomCards()[i]->SubjectText().toStdString();

    const QString file = PathOf(QStringLiteral("sample_%1.pdf").arg(c.Name));
    ExportProjectToPdf(project.get(), file);
    RenderPage(file).save(OutputPath(QStringLiteral("designer_pdf_sample_%1.png").arg(c.Name)));
    // The label keeps the height-to-width ratio its font has on the screen, turned or not.
    const auto label = FindWord(file, entity);
    ASSERT_TRUE(label.has_value());
    // A label turned a quarter in a tall cell keeps it across.
    const double w = label->XMax - label->XMin;
    const double h = label->YMax - label->YMin;
    const double printed = h > w ? w / h : h / w;
    const QFontMetricsF metrics(
        MakeQFont(TCanvasFont{QStringLiteral("Segoe UI"), 100, TFontStyles::Of(fsBold)}));
    const double screen =
        (metrics.ascent() + metrics.descent()) / metrics.horizontalAdvance(entity);
    EXPECT_NEAR(printed / screen, 1.0, 0.1) << printed << " against " << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PdfSampleTimetable,
    ::testing::Values(
        TSampleCase{"ClassPortrait", rpoPortrait, {57, 38, 737, 838}, false, false},
        TSampleCase{"ClassPortraitTransposed", rpoPortrait, {57, 38, 737, 838}, false, true},
        TSampleCase{"TeacherPortrait", rpoPortrait, {57, 38, 737, 838}, true, false},
        TSampleCase{"TeacherPortraitTransposed", rpoPortrait, {57, 38, 737, 838}, true, true},
        TSampleCase{"ClassLandscape", rpoLandscape, {60, 60, 1060, 660}, false, false},
        TSampleCase{"ClassLandscapeTransposed", rpoLandscape, {60, 60, 1060, 660}, false, true},
        TSampleCase{"TeacherLandscape", rpoLandscape, {60, 60, 1060, 660}, true, false},
        TSampleCase{"TeacherLandscapeTransposed", rpoLandscape, {60, 60, 1060, 660}, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TLabelCase {
    const char* Name;
    // Under Teacher the name replaces teacher M14's, so a long name heads a timetable that has
    // lessons.
    const char* Entity;  // a class, or with Teacher the teacher M14 under this name
    bool Teacher;
    bool Transposed;
    TReportPageOrientation Orientation;
    // The frame on the page, in pixels.
    TRect Bounds;
};

// Every label of the element, its name included, prints inside its own cell of the
// bands at 5 points or more, or where the cards print smaller, at no less than they do.
void ExpectLegibleLabels(TKorvane_ScheduleEmbed& embed, const TKorvane_Project& project,
                         const QString& entity) {
    // The sheet is laid out in the element's frame as the export lays it out, so its band sizes
    // locate the printed labels.
    TKorvane_GridSheet sheet;
    FillEmbedSheet(sheet, embed, project);
    FitSheetToFrame(sheet, project.GridStyle(), embed.Bounds().Width(), embed.Bounds().Height());
    const TKorvane_GridStyle& laid = sheet.Style();
    // The band cell a point lies in: the header's cells along x, the side band's along y.
    const auto bandCell = [&](const QPointF& p) -> std::optional<QRectF> {
        if (p.y() < laid.HeaderHeight && p.x() >= laid.SidebarWidth) {
            // The header cell counted from the side band's edge: with a side band of 100 and cells
            // 80 wide, x = 250 gives i = 1 and the cell from 180 to 260.
            const int i = static_cast<int>((p.x() - laid.SidebarWidth) / laid.CellWidth);
            return QRectF(laid.SidebarWidth + i * laid.CellWidth, 0, laid.CellWidth, laid.HeaderHeight);
        }
        if (p.x() < laid.SidebarWidth && p.y() >= laid.HeaderHeight) {
            const int j = static_cast<int>((p.y() - laid.HeaderHeight) / laid.CellHeight);
            return QRectF(0, laid.HeaderHeight + j * laid.CellHeight, laid.SidebarWidth, laid.CellHeight);
        }
        // The corner above the side band and the grid's body are no band cell.
        return std::nullopt;
    };
    // Transposed, the name heads the first row of the side band; otherwise it heads the first
    // column of the header.
    const QRectF nameCell = embed.Transposed()
                                ? QRectF(0, laid.HeaderHeight, laid.SidebarWidth, laid.CellHeight)
                                : QRectF(laid.SidebarWidth, 0, laid.CellWidth, laid.HeaderHeight);
    const std::vector<TPrintedText> texts = RecordedTexts(embed, project);
    double cardPoints = 0;
    // The largest size at which any text in the grid's body prints.
    for (const auto& t : texts)
        if (t.Box.center().x() >= laid.SidebarWidth && t.Box.center().y() >= laid.HeaderHeight)
            cardPoints = std::max(cardPoints, t.Points);
    // Cards too small to show a text at all stand beside labels that cannot be read.
    const double least = sheet.AtomCards().empty() ? 5.0 : std::min(5.0, cardPoints);
    QString name;
    int labels = 0;
    for (const auto& t : texts) {
        const auto cell = bandCell(t.Box.center());
        // Texts outside the bands are cards and are checked elsewhere.
        if (!cell) continue;
        ++labels;
        EXPECT_GE(t.Points, least - 1e-6) << t.Text.toStdString() << " beside cards of "
                                          << cardPoints << " pt";
        EXPECT_TRUE(cell->adjusted(-0.5, -0.5, 0.5, 0.5).contains(t.Box))
            << t.Text.toStdString() << " at " << t.Box.x() << "," << t.Box.y() << " "
            << t.Box.width() << "x" << t.Box.height() << " in " << cell->x() << ","
            << cell->y() << " " << cell->width() << "x" << cell->height();
        // A name may print as several runs or lines; every run centred in its cell is joined in
        // order.
        if (nameCell.contains(t.Box.center())) name += t.Text;
    }
    // One label per entity and per hour shown.
    const std::size_t slotCount = static_cast<std::size_t>(sheet.WorkingDays().Count()) * sheet.HoursPerDay();
    EXPECT_GE(labels, static_cast<int>(slotCount + 1));
    // The printed name loses every whitespace character; NFKC turns presentation forms back into
    // plain letters before the comparison with the entity without its spaces.
    name.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(name.normalized(QString::NormalizationForm_KC).toStdString(),
              QString(entity).remove(u' ').toStdString());

}

class PdfTimetableLabels : public PdfExport, public ::testing::WithParamInterface<TLabelCase> {};

// Every label of a one-class or one-teacher element, its name included, prints at 5
// points or more inside its own cell of the bands, however long the name.
TEST_P(PdfTimetableLabels, EveryLabelPrintsLegiblyInsideItsCell) {
    const TLabelCase& c = GetParam();
    auto project = PlacedSampleSchool(c.Orientation);
    TScheduleInput& input = project->Input();
    std::int32_t id = -1;
    if (c.Teacher) {
        id = TeacherNamed(input, "M14");
        TTeacherInfo teacher;
        // The ID found for M14 must name an existing teacher before its name is replaced.
        ASSERT_TRUE(input.FindTeacher(id, teacher));
        teacher.Name = c.Entity;
        input.UpdateTeacher(id, teacher);
    } else {
        // A class case takes the existing class of that name; a name not in the school fails the
        // assert below.
        id = ClassNamed(input, c.Entity);
    }
    ASSERT_GE(id, 0);
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], c.Bounds);
    embed.SetPerspective(c.Teacher ? 1 : 0);
    embed.SetFilterIDs({id});
    embed.SetTransposed(c.Transposed);

    ExpectLegibleLabels(embed, *project, QString::fromUtf8(c.Entity));

    const QString file = PathOf(QStringLiteral("labels_%1.pdf").arg(c.Name));
    ExportProjectToPdf(project.get(), file);
    RenderPage(file).save(OutputPath(QStringLiteral("designer_pdf_labels_%1.png").arg(c.Name)));
}

constexpr TRect kPortraitFrame{57, 38, 737, 838};     // 680 × 800
constexpr TRect kLandscapeFrame{60, 60, 1060, 660};   // 1000 × 600
// A teacher's name of several words with letters outside ASCII, printed in full in the label
// tests.
const char* const kFullName = "Məmmədova Gülnarə Əli qızı";

INSTANTIATE_TEST_SUITE_P(
    Frames, PdfTimetableLabels,
    ::testing::Values(
        TLabelCase{"XIPortrait", "XI", false, false, rpoPortrait, kPortraitFrame},
        TLabelCase{"XIPortraitTransposed", "XI", false, true, rpoPortrait, kPortraitFrame},
        TLabelCase{"XILandscapeTransposed", "XI", false, true, rpoLandscape, kLandscapeFrame},
        TLabelCase{"LongClassPortrait", "Məktəbəhazırlıq", false, false, rpoPortrait,
                   kPortraitFrame},
        TLabelCase{"LongClassPortraitTransposed", "Məktəbəhazırlıq", false, true, rpoPortrait,
                   kPortraitFrame},
        TLabelCase{"LongClassLandscape", "Məktəbəhazırlıq", false, false, rpoLandscape,
                   kLandscapeFrame},
        TLabelCase{"LongClassLandscapeTransposed", "Məktəbəhazırlıq", false, true, rpoLandscape,
                   kLandscapeFrame},
        TLabelCase{"FullNamePortrait", kFullName, true, false, rpoPortrait, kPortraitFrame},
        TLabelCase{"FullNamePortraitTransposed", kFullName, true, true, rpoPortrait,
                   kPortraitFrame},
        TLabelCase{"FullNameLandscape", kFullName, true, false, rpoLandscape, kLandscapeFrame},
        TLabelCase{"FullNameLandscapeTransposed", kFullName, true, true, rpoLandscape,
                   kLandscapeFrame}),
    [](const auto& info) { return std::string(info.param.Name); });

// An A4 page's project whose one class has one lesson a week, on Monday's first hour,
// with its one teacher.
std::unique_ptr<TKorvane_Project> OneLessonProject(const std::string& className,
                                                   const std::string& teacherName,
                                                   std::int32_t& cls, std::int32_t& teacher) {
    auto project = MakePageProject(210, 297);
    TScheduleInput& input = project->Input();
    // Each class of such a project may have 1 to 7 lessons a day; cls and teacher receive the IDs
    // the input assigns.
    cls = input.AddClass(className, DefaultWorkingDays(), 1, 7);
    teacher = input.AddTeacher(teacherName);
    const std::int32_t subject = input.AddSubject("Riyaziyyat");
    auto result = std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(1, input.Options().HoursPerDay));
    const TAtomLesson atom = Atom(1, cls, subject, {teacher});
    result->Schedule().Place(atom, Slot(wdMonday, 0));
    result->SetAtoms({atom});
    result->SetStatus(srOK);
    project->SetResult(std::move(result));
    return project;
}

// A teacher of one lesson a week: the one card grows large, the labels no less than 5
// points.
TEST_F(PdfExport, OneHourTeacherPrintsLegibleLabels) {
    std::int32_t cls = -1, teacher = -1;
    // The class is named "V"; the teacher carries the long name whose labels are checked.
    auto project = OneLessonProject("V", kFullName, cls, teacher);
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], kPortraitFrame);
    // Perspective 1 with the teacher's ID shows the teacher's timetable, of one card.
    embed.SetPerspective(1);
    embed.SetFilterIDs({teacher});
    ExpectLegibleLabels(embed, *project, QString::fromUtf8(kFullName));
}

struct TGeneratedCase {
    std::int32_t Hours;
    std::int32_t Weeks;
    bool Teacher;  // otherwise the class
    bool Transposed;
    TReportPageOrientation Orientation;
};

std::string GeneratedCaseName(const ::testing::TestParamInfo<TGeneratedCase>& info) {
    const TGeneratedCase& c = info.param;
    // {8, 2, false, true, portrait} becomes "8Hours2WeeksClassTransposedPortrait"; every case gets
    // a distinct name made only of letters and digits, as parameter names require.
    return std::to_string(c.Hours) + "Hours" + std::to_string(c.Weeks) + "Weeks" +
           (c.Teacher ? "Teacher" : "Class") + (c.Transposed ? "Transposed" : "") +
           (c.Orientation == rpoPortrait ? "Portrait" : "Landscape");
}

class PdfGeneratedLabels : public PdfExport,
                           public ::testing::WithParamInterface<TGeneratedCase> {};

// A generated school of four classes and a day of 5 to 24 hours: its first class and its
// first teacher each on a page of their own, in the frame a page is given.
TEST_P(PdfGeneratedLabels, EveryLabelPrintsLegiblyInsideItsCell) {
    const TGeneratedCase& c = GetParam();
    auto project = PlacedSchool(c.Orientation, [&](TScheduleInput& input) {
        TSchoolGeneratorOptions options;
        options.Classes = 4;
        options.Hours = c.Hours;
        options.Weeks = c.Weeks;
        // A fixed seed gives the same school on every run.
        options.Seed = 11;
        GenerateSchool(options, input);
    });
    const TScheduleInput& input = project->Input();
    ASSERT_FALSE(input.AllClasses().empty());
    ASSERT_FALSE(input.AllTeachers().empty());
    // The element shows the first teacher or the first class, and its name is what the name cell
    // must print.
    const std::string entity =
        c.Teacher ? input.AllTeachers().front().Name : input.AllClasses().front().Name;
    const TRect frame = c.Orientation == rpoPortrait ? kPortraitFrame : kLandscapeFrame;
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], frame);
    embed.SetPerspective(c.Teacher ? 1 : 0);
    embed.SetFilterIDs({c.Teacher ? input.AllTeachers().front().ID : input.AllClasses().front().ID});
    embed.SetTransposed(c.Transposed);

    ExpectLegibleLabels(embed, *project, QString::fromStdString(entity));

    // A few pages to look at: the 8-hour day's class and teacher, transposed on the
    // portrait page, upright on the landscape one, and the class of 24 hours.
    const bool shown = c.Transposed == (c.Orientation == rpoPortrait);
    if (c.Weeks == 2 && ((c.Hours == 8 && shown) || (c.Hours == 24 && !c.Teacher && shown))) {
        // A TestParamInfo made of the case and index 0, since GeneratedCaseName reads only the
        // case.
        const QString name = QString::fromStdString(GeneratedCaseName({c, 0}));
        const QString file = PathOf(QStringLiteral("generated_%1.pdf").arg(name));
        ExportProjectToPdf(project.get(), file);
        RenderPage(file).save(OutputPath(QStringLiteral("designer_pdf_generated_%1.png").arg(name)));
    }
}

std::vector<TGeneratedCase> GeneratedCases() {
    std::vector<TGeneratedCase> cases;
    // 5 × 2 × 2 × 2 × 2 = 80 cases.
    for (const std::int32_t hours : {5, 8, 12, 16, 24})
        for (const std::int32_t weeks : {1, 2})
            for (const bool teacher : {false, true})
                for (const bool transposed : {false, true})
                    for (const TReportPageOrientation o : {rpoPortrait, rpoLandscape})
                        cases.push_back({hours, weeks, teacher, transposed, o});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Schools, PdfGeneratedLabels, ::testing::ValuesIn(GeneratedCases()),
                         GeneratedCaseName);

// One element of a generated school: its day and cycle, whose timetable, and its frame.
struct TAnyLabelCase {
    std::int32_t Hours, Weeks;
    bool Teacher, Transposed;
    TReportPageOrientation Orientation;
    std::int32_t Width, Height;
    std::uint8_t Days;  // the element's day filter, 0 for the school's days
    std::uint64_t Seed;  // of the school

    // The fields are drawn from rng in a fixed order, so one generator state always gives the same
    // case; the school's seed is given separately.
    static TAnyLabelCase Draw(TRandom& rng, std::uint64_t seed) {
        TAnyLabelCase c{};
        c.Hours = 1 + rng.Below(24);
        c.Weeks = 1 + rng.Below(4);
        c.Teacher = rng.Below(2) == 1;
        c.Transposed = rng.Below(2) == 1;
        c.Orientation = rng.Below(2) == 0 ? rpoPortrait : rpoLandscape;
        c.Width = 300 + rng.Below(700);
        c.Height = 200 + rng.Below(600);
        c.Days = rng.Below(3) == 0 ? static_cast<std::uint8_t>(1 + rng.Below(31)) : 0;
        c.Seed = seed;
        return c;
    }
    // Prints the case for the failure trace in the order of its fields, so it can be copied into
    // the list of kept cases.
    friend std::ostream& operator<<(std::ostream& os, const TAnyLabelCase& c) {
        return os << c.Hours << " hours, " << c.Weeks << " weeks, "
                  << (c.Teacher ? "teacher" : "class") << (c.Transposed ? " transposed" : "")
                  << ", " << c.Width << " x " << c.Height
                  << (c.Orientation == rpoPortrait ? " portrait" : " landscape") << ", days "
                  << int(c.Days) << ", school " << c.Seed;
    }
};

void ExpectLegibleLabels(const TAnyLabelCase& c) {
    auto project = PlacedSchool(c.Orientation, [&](TScheduleInput& input) {
        TSchoolGeneratorOptions options;
        // Two classes keep each generated school small.
        options.Classes = 2;
        options.Hours = c.Hours;
        options.Weeks = c.Weeks;
        options.Seed = c.Seed;
        GenerateSchool(options, input);
    });
    const TScheduleInput& input = project->Input();
    ASSERT_FALSE(input.AllTeachers().empty());
    // The first class and teacher, whose lessons were placed first: in the first week.
    const std::string entity =
        c.Teacher ? input.AllTeachers().front().Name : input.AllClasses().front().Name;
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0],
                                                  TRect::FromSize(40, 40, c.Width, c.Height));
    embed.SetPerspective(c.Teacher ? 1 : 0);
    embed.SetFilterIDs({c.Teacher ? input.AllTeachers().front().ID : input.AllClasses().front().ID});
    embed.SetTransposed(c.Transposed);
    // A Days of 0 gives the filter no bits.
    embed.SetDayFilter(TWeekDays::FromBits(c.Days));
    ExpectLegibleLabels(embed, *project, QString::fromStdString(entity));
}

// Generated schools of every length of day and cycle, each element of one class or one
// teacher in a frame of its own size, upright or transposed, on either page: every label
// prints legibly inside its cell, its name whole. The cases it caught come first.
TEST_F(PdfExport, LabelsOfAnyDayAndFramePrintLegibly) {
    const TAnyLabelCase caught[] = {
        // Day labels on two turned lines in a cell a pixel short of two whole lines.
        {23, 2, true, true, rpoPortrait, 802, 371, 18, 80},
    };
    // The kept cases run before the random ones.
    for (const TAnyLabelCase& c : caught) {
        SCOPED_TRACE(::testing::Message() << "kept case: " << c);
        ExpectLegibleLabels(c);
    }
    constexpr std::uint64_t kSeed = 64;
    TRandom rng(kSeed);
    // The loop stops at the first failing step, so one drawn case is reported; each step's school
    // has the seed kSeed + step, while rng is seeded once.
    for (int step = 0; step < 24 && !HasFailure(); ++step) {
        const TAnyLabelCase c = TAnyLabelCase::Draw(rng, kSeed + static_cast<std::uint64_t>(step));
        SCOPED_TRACE(::testing::Message() << "seed " << kSeed << " step " << step << ": " << c);
        ExpectLegibleLabels(c);
    }
}

// The canvas zoomed in keeps the labels as legible as the page prints them: 5 points of
// the page, in the canvas's own pixels.
TEST_F(PdfExport, ZoomedCanvasKeepsLabelsAsLegibleAsThePage) {
    auto project = PlacedSchool(rpoLandscape, [](TScheduleInput& input) {
        TSchoolGeneratorOptions options;
        options.Classes = 4;
        options.Hours = 12;
        options.Seed = 11;
        GenerateSchool(options, input);
    });
    for (const bool transposed : {false, true}) {
        // The element is not on any layout and keeps its default perspective, the class one.
        TKorvane_ScheduleEmbed embed;
        embed.SetFilterIDs({project->Input().AllClasses().front().ID});
        embed.SetTransposed(transposed);
        TKorvane_GridSheet sheet;
        // The sheet is filled once per layout direction and laid out again for each zoom.
        FillEmbedSheet(sheet, embed, *project);
        for (const double zoom : {1.0, 2.0, 3.0}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << (transposed ? " transposed" : ""));
            // The frame is the landscape frame scaled by the zoom; at zoom 3 every label needs 15
            // pixels.
            FitSheetToFrame(sheet, project->GridStyle(), 1000 * zoom, 600 * zoom, zoom);
            for (const TLabelKind kind : {lkName, lkDay, lkHour})
                EXPECT_GE(sheet.LabelFont(kind).Size, 5 * zoom) << "label kind " << int(kind);
        }
    }
}

// The glyphs of a text from left to right as the screen's own text layout places them
// in one line, each as the character it draws (a bracket in a right-to-left run as its
// mirror image, a joined Arabic letter as its plain form), blanks left out.
QString ScreenVisualOrder(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    // The application's layout direction is the one the screen lays text out with.
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A line wide enough that the text never wraps.
    line.setLineWidth(1e6);
    layout.endLayout();
    std::vector<std::pair<double, QChar>> placed;
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        // Glyph indexes back to the characters they draw, learned per run, since indexes belong to
        // the run's raw font.
        QHash<quint32, QChar> charOf;
        const auto learn = [&](QChar drawn, QChar shown) {
            for (const quint32 g : raw.glyphIndexesForString(QString(drawn))) charOf.insert(g, shown);
        };
        // The presentation forms a shaped letter is drawn with.
        for (char16_t form = 0xFB50; form <= 0xFEFC; ++form) {
            const QString plain = QString(QChar(form)).normalized(QString::NormalizationForm_KC);
            if (plain.size() == 1 && text.contains(plain[0])) learn(QChar(form), plain[0]);
        }
        for (const QChar c : text) {
            if (c.isSpace()) continue;
            learn(c, c);
            // The mirrored bracket's glyph maps to the mirrored character, so a bracket flipped in
            // a right-to-left run reads as the bracket actually drawn.
            learn(c.mirroredChar(), c.mirroredChar());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype k = 0; k < glyphs.size(); ++k)
            if (charOf.contains(glyphs[k])) placed.emplace_back(positions[k].x(), charOf[glyphs[k]]);
    }
    // Stable sorting by x gives left-to-right order and keeps glyphs at the same x in run order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString visual;
    for (const auto& p : placed) visual += p.second;
    return visual.normalized(QString::NormalizationForm_KC);
}

// The printed characters inside r from left to right, in their plain forms.
QString PrintedVisualOrder(const TPdfTextReader& pdf, const QRectF& r) {
    QString visual;
    // The glyphs lie inside r, in page pixels, in the order the reader gives them.
    for (const TPdfGlyph& g : pdf.GlyphsIn(r)) visual += g.Text;
    visual.remove(QRegularExpression(QStringLiteral("\\s")));
    return visual.normalized(QString::NormalizationForm_KC);
}

class PdfMixedDirection : public PdfExport, public ::testing::WithParamInterface<const char*> {};

// A name of a class and of a teacher, each heading the timetable element of its own:
// the page prints its characters in the order, and its brackets turned the way, that
// the screen's text layout gives them.
TEST_P(PdfMixedDirection, NamesPrintInTheOrderOfTheScreensLayout) {
    const QString name = QString::fromUtf8(GetParam());
    std::int32_t cls = -1, teacher = -1;
    auto project = OneLessonProject(name.toStdString(), name.toStdString(), cls, teacher);
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    // The class's element takes the upper half of the page and the teacher's the lower.
    auto& classes = AddItem<TKorvane_ScheduleEmbed>(layout, TRect{57, 38, 737, 438});
    classes.SetFilterIDs({cls});
    auto& teachers = AddItem<TKorvane_ScheduleEmbed>(layout, TRect{57, 458, 737, 858});
    teachers.SetPerspective(1);
    teachers.SetFilterIDs({teacher});

    const QString file = PathOf("mixed.pdf");
    ExportProjectToPdf(project.get(), file);
    // The last part of the test's name after "/", the case's index, names the rendered picture.
    const QString caseName =
        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .section(u'/', -1);
    RenderPage(file).save(OutputPath(QStringLiteral("designer_pdf_mixed_%1.png").arg(caseName)));
    const TPdfTextReader pdf = TPdfTextReader::FromFile(file);
    for (TKorvane_ScheduleEmbed* embed : {&classes, &teachers}) {
        TKorvane_GridSheet sheet;
        FillEmbedSheet(sheet, *embed, *project);
        FitSheetToFrame(sheet, project->GridStyle(), embed->Bounds().Width(),
                        embed->Bounds().Height());
        const TKorvane_GridStyle& laid = sheet.Style();
        // The name heads the one column.
        const QRectF header(embed->Bounds().Left + laid.SidebarWidth, embed->Bounds().Top,
                            laid.CellWidth, laid.HeaderHeight);
        // The header's font, bold, at the size the layout gave it; the screen's order is measured
        // in this font.
        const QFont font = MakeQFont(TCanvasFont{laid.HeaderFontName, laid.HeaderFontSize,
                                                 TFontStyles::Of(fsBold)});
        const QString screen = ScreenVisualOrder(name, font);
        EXPECT_EQ(PrintedVisualOrder(pdf, header).toStdString(), screen.toStdString())
            << (embed == &classes ? "class" : "teacher");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, PdfMixedDirection,
                         ::testing::Values("أ-10", "Dr. כהן (2)", "(א) 5", "10_أ", "Ali 2 علي",
                                           "שרה כהן", "5-A (ב)", "Məktəbəhazırlıq"));

TEST_F(PdfExport, ShiftOneElementPrintsOnlyShiftOneClassesAndHours) {
    auto project = TwoShiftSchool(rpoPortrait);
    auto& embed =
        AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], TRect{40, 40, 754, 800});
    // The number of distinct hh:mm words on the page.
    const auto times = [&](const QString& file) {
        std::set<QString> found;
        for (const TWord& w : Words(file))
            if (QRegularExpression("^\\d\\d:\\d\\d$").match(w.Text).hasMatch()) found.insert(w.Text);
        return found.size();
    };
    const QString all = PathOf("all_shifts.pdf");
    ExportProjectToPdf(project.get(), all);
    // 4 + 3 hours give seven distinct times when the element shows both shifts.
    EXPECT_EQ(times(all), 7u);
    EXPECT_TRUE(FindWord(all, "10A").has_value());

    // Shift 1 leaves only its classes, 5A to 5C, and its four hours.
    embed.SetShiftFilter(1);
    const QString first = PathOf("shift_1.pdf");
    ExportProjectToPdf(project.get(), first);
    for (const char* name : {"5A", "5B", "5C"}) EXPECT_TRUE(FindWord(first, name).has_value());
    for (const char* name : {"10A", "10B"}) EXPECT_FALSE(FindWord(first, name).has_value());
    EXPECT_EQ(times(first), 4u);
}

// ---------------------------------------------------------------------------------
// Pictures

struct TPdfImage {
    int Width = 0, Height = 0;
};

// The pictures of the file as pdfimages lists them (masks left out).
std::vector<TPdfImage> Images(const QString& pdf) {
    std::vector<TPdfImage> images;
    // Only rows whose type column reads "image" match, so masks and soft masks are left out; the
    // captures are the width and height columns.
    const QRegularExpression re("^\\s*\\d+\\s+\\d+\\s+image\\s+(\\d+)\\s+(\\d+)\\s",
                                QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(RunTool("pdfimages", {"-list", pdf})); it.hasNext();) {
        const auto m = it.next();
        images.push_back({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return images;
}

// The project exported to file, and the pictures that file holds.
std::vector<TPdfImage> ExportedImages(TKorvane_Project* project, const QString& file) {
    // The file is overwritten on each call.
    ExportProjectToPdf(project, file);
    return Images(file);
}

TEST_F(PdfExport, LargePictureIsEmbeddedAtThreeHundredDpiOfItsPrintedSize) {
    // A 12-megapixel photograph.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(30, 90, 200));
        gradient.setColorAt(1, QColor(240, 200, 40));
        painter.fillRect(photo.rect(), gradient);
        painter.setPen(QPen(Qt::black, 9));
        // Black diagonals 9 pixels wide over the gradient.
        for (int x = 0; x < 4000; x += 50) painter.drawLine(x, 0, 4000 - x, 3000);
    }
    const QString jpeg = PathOf("photo.jpg");
    ASSERT_TRUE(photo.save(jpeg, "JPEG", 92));
    const QString small = WritePicture();

    auto project = MakePageProject(210, 297);
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    // 400 × 300 pixels print 4 1/6 × 3 1/8 inches: 1250 × 938 pixels at 300 dpi.
    AddItem<TKorvane_ImageElement>(layout, TRect{100, 100, 500, 400}).LoadFromFile(jpeg);
    auto& stretched = AddItem<TKorvane_ImageElement>(layout, TRect{100, 500, 300, 900});
    stretched.LoadFromFile(jpeg);
    stretched.SetFitMode(rifStretch);
    // A picture with fewer pixels than 300 dpi goes in as it is.
    AddItem<TKorvane_ImageElement>(layout, TRect{400, 500, 700, 800}).LoadFromFile(small);
    const QString file = PathOf("photo.pdf");
    const std::vector<TPdfImage> images = ExportedImages(project.get(), file);
    // The pictures in the order their elements were added.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].Width, 1250);
    EXPECT_EQ(images[0].Height, 938);
    // 200 × 400 pixels: 625 × 1250 at 300 dpi, each side on its own.
    EXPECT_EQ(images[1].Width, 625);
    EXPECT_EQ(images[1].Height, 1250);
    EXPECT_EQ(images[2].Width, 40);
    EXPECT_EQ(images[2].Height, 30);
    // Under 2 MB for the resampled photograph, the small picture and page content.
    EXPECT_LT(QFileInfo(file).size(), 2'000'000);
    // Still the picture: blue at the top-left, yellow at the bottom-right.
    const QImage page = RenderPage(file);
    // The mean red and blue of a 10 × 10 block from at.
    const auto mean = [&](QPoint at) {
        int r = 0, b = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                r += page.pixelColor(at + QPoint(x, y)).red();
                b += page.pixelColor(at + QPoint(x, y)).blue();
            }
        return std::pair{r / 100, b / 100};
    };
    // Inside the element's top-left corner, which is blue.
    EXPECT_GT(mean(QPoint(102, 102)).second, 150);
    // Inside its bottom-right corner, near (500, 400), where the yellow end of the gradient has
    // red above 150.
    EXPECT_GT(mean(QPoint(488, 388)).first, 150);

    // A picture with fewer pixels than 300 dpi of its frame keeps them: 100 × 80 in 400 × 300.
    EXPECT_EQ(PrintPictureSize(QSize(100, 80), TRect{0, 0, 400, 300}), QSize(100, 80));
    // Each side is capped alone and never enlarged: 96 pixels are one inch, so 4000 falls to 300,
    // while the 80-pixel height stays under 300 dpi of 300 pixels.
    EXPECT_EQ(PrintPictureSize(QSize(4000, 80), TRect{0, 0, 96, 300}), QSize(300, 80));
}

// A centred picture far larger than the page prints the part of it on the page, at
// no more pixels than 300 dpi of that part.
TEST_F(PdfExport, HugeCentredPictureIsPrintedWhereItLiesOnThePage) {
    const QString jpeg = WriteFile("huge.jpg", HalvesJpeg(8000, 8000));
    auto project = MakePageProject(210, 297);
    auto& image =
        AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[0], TRect{100, 100, 500, 400});
    image.LoadFromFile(jpeg);
    image.SetFitMode(rifCenter);
    const QString file = PathOf("huge.pdf");
    const std::vector<TPdfImage> images = ExportedImages(project.get(), file);
    ASSERT_EQ(images.size(), 1u);
    // Centred, one picture pixel covers one page pixel, so the part on an A4 page has at most 794
    // × 1123 pixels.
    EXPECT_LE(images[0].Width, 794);
    EXPECT_LE(images[0].Height, 1123);
    // The picture's middle lies at the element's: red to its left, blue to its right,
    // over the whole page.
    const QImage page = RenderPage(file);
    page.save(OutputPath("designer_pdf_huge_centred.png"));
    // Points left of x = 300, the element's middle, at the top, middle and bottom of the page.
    for (const QPoint p : {QPoint(20, 20), QPoint(290, 600), QPoint(20, 1100)}) {
        EXPECT_GT(page.pixelColor(p).red(), 180) << p.x() << "," << p.y();
        EXPECT_LT(page.pixelColor(p).blue(), 60) << p.x() << "," << p.y();
    }
    // Points right of x = 300, out to the page's right edge.
    for (const QPoint p : {QPoint(310, 20), QPoint(770, 600), QPoint(770, 1100)}) {
        EXPECT_GT(page.pixelColor(p).blue(), 180) << p.x() << "," << p.y();
        EXPECT_LT(page.pixelColor(p).red(), 60) << p.x() << "," << p.y();
    }
}

// A centred picture decoded for the designer's canvas is printed from that decode: its
// part on the page goes into the file at its own pixels, one picture pixel a page pixel.
TEST_F(PdfExport, CentredPictureShownOnTheCanvasIsPrintedFromTheSameDecode) {
    const QString jpeg = WriteFile("large.jpg", SavedPicture(NoisyPicture(2400, 2400), "JPEG"));
    auto project = MakePageProject(210, 297);
    auto& image =
        AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[0], TRect{100, 100, 500, 400});
    image.LoadFromFile(jpeg);
    image.SetFitMode(rifCenter);
    QImage canvas(794, 1123, QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        TKorvaneCanvas c(painter);
        // Drawing the preview on a page-sized canvas decodes the picture for the screen.
        image.DrawPreview(c, project->PageBoundsPx(96));
    }
    const long long shown = PicturePixelsDecoded();
    const std::vector<TPdfImage> images = ExportedImages(project.get(), PathOf("large.pdf"));
    // The export decodes no further pixels than the canvas did.
    EXPECT_EQ(PicturePixelsDecoded(), shown);
    ASSERT_EQ(images.size(), 1u);
    // A 2400 × 2400 picture centred on the element covers the whole page, so its part on the page
    // is the page's size.
    EXPECT_EQ(images[0].Width, 794);
    EXPECT_EQ(images[0].Height, 1123);
}

TEST_F(PdfExport, TooLargePictureStopsTheExportWithItsOwnMessage) {
    const QString png = WriteFile("huge.png", BlackPng(30000, 30000));
    auto project = MakePageProject(210, 297);
    AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[0], TRect{100, 100, 500, 400})
        .LoadFromFile(png);
    const QString file = PathOf("too_large.pdf");
    try {
        ExportProjectToPdf(project.get(), file);
        // Reached only if the export returns without throwing.
        ADD_FAILURE() << "no error";
    } catch (const EPictureTooLarge& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("The picture is too large: 30000 × 30000 pixels")))
            << e.what();
    }
    // The failure leaves no file behind.
    EXPECT_FALSE(QFile::exists(file));
}

// ---------------------------------------------------------------------------------
// The PDF page against the screen painting

TEST_F(PdfExport, PageMatchesTheScreenPainting) {
    auto project = MakePageProject(210, 297);
    for (auto set : {&TKorvane_Project::SetMarginLeft, &TKorvane_Project::SetMarginTop,
                     &TKorvane_Project::SetMarginRight, &TKorvane_Project::SetMarginBottom})
        (project.get()->*set)(0);
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    auto& shape = AddItem<TKorvane_ShapeElement>(layout, TRect{100, 100, 250, 200});
    shape.SetFilled(true);
    shape.SetFillColor(RGBColor(120, 180, 240));
    auto& text = AddItem<TKorvane_TextElement>(layout, TRect{300, 100, 600, 150});
    text.SetText("Korvane");
    AddItem<TKorvane_ImageElement>(layout, TRect{100, 300, 300, 450}).LoadFromFile(WritePicture());
    auto& turned = AddItem<TKorvane_ShapeElement>(layout, TRect{420, 300, 600, 400});
    turned.SetFilled(true);
    turned.SetFillColor(RGBColor(60, 120, 220));
    // The turned shape's centre is (510, 350); its corners stay within the fourth region below.
    turned.SetRotation(30);
    // Both frame shapes the property panel offers for a shape, filled and bordered.
    for (const auto& [kind, bounds] : {std::pair{rskRoundRect, TRect{100, 550, 250, 650}},
                                       std::pair{rskConcaveRect, TRect{300, 550, 450, 650}}}) {
        auto& framed = AddItem<TKorvane_ShapeElement>(layout, bounds);
        framed.SetShapeKind(kind);
        framed.SetFilled(true);
        framed.SetFillColor(RGBColor(200, 60, 40));
        framed.SetBorderWidth(3);
    }

    const QString file = PathOf("compare.pdf");
    ExportProjectToPdf(project.get(), file);
    const QImage pdf = RenderPage(file);
    pdf.save(OutputPath("designer_pdf_page.png"));

    const QImage screen = ScreenPage(*project);
    screen.save(OutputPath("designer_pdf_screen.png"));
    ASSERT_EQ(pdf.size(), screen.size());

    for (const QRect& region :
         {QRect(80, 80, 190, 140), QRect(280, 80, 340, 90), QRect(80, 280, 240, 190),
          QRect(380, 220, 260, 260), QRect(80, 530, 190, 140), QRect(280, 530, 190, 140)}) {
        const QRect a = InkBox(pdf, region);
        const QRect b = InkBox(screen, region);
        ASSERT_FALSE(b.isEmpty());
        // Printed and painted ink agree to within 2 pixels on each side.
        EXPECT_LE(std::abs(a.left() - b.left()), 2) << region.x() << "," << region.y();
        EXPECT_LE(std::abs(a.top() - b.top()), 2) << region.x() << "," << region.y();
        EXPECT_LE(std::abs(a.right() - b.right()), 2) << region.x() << "," << region.y();
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2) << region.x() << "," << region.y();
    }
    // The turned shape in the colour it prints; the rounded corner and the concave
    // one cut away on both.
    EXPECT_EQ(pdf.pixelColor(510, 350), QColor(60, 120, 220));
    const auto light = [](const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) > 200; };
    // Points inside each framed shape's box but in its cut-away corner stay light on the page and
    // on the screen.
    for (const QPoint corner : {QPoint(101, 551), QPoint(303, 553)}) {
        EXPECT_TRUE(light(pdf.pixelColor(corner))) << corner.x() << "," << corner.y();
        EXPECT_TRUE(light(screen.pixelColor(corner))) << corner.x() << "," << corner.y();
    }
    // Sample points inside the filled shape, the picture, the turned shape, the two framed shapes
    // and the concave shape's top edge; each channel may differ by 6.
    for (const QPoint p : {QPoint(175, 150), QPoint(150, 375), QPoint(250, 375), QPoint(510, 350),
                           QPoint(175, 600), QPoint(375, 600), QPoint(375, 551)}) {
        const QColor a = pdf.pixelColor(p);
        const QColor b = screen.pixelColor(p);
        EXPECT_NEAR(a.red(), b.red(), 6) << p.x() << "," << p.y();
        EXPECT_NEAR(a.green(), b.green(), 6) << p.x() << "," << p.y();
        EXPECT_NEAR(a.blue(), b.blue(), 6) << p.x() << "," << p.y();
    }
}

// A turned element's border is as thick on the screen as on the printed page.
TEST_F(PdfExport, TurnedBorderKeepsItsWidthOnScreenAndPage) {
    for (const std::int32_t rotation : {90, 180, 270}) {
        SCOPED_TRACE(rotation);
        auto project = MakePageProject(210, 297);
        TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
        // Turned by a quarter it covers 250..350 × 150..350.
        auto& shape = AddItem<TKorvane_ShapeElement>(layout, TRect{200, 200, 400, 300});
        shape.SetBorderWidth(4);
        shape.SetRotation(rotation);
        const QString file = PathOf("border.pdf");
        ExportProjectToPdf(project.get(), file);
        const QImage pdf = RenderPage(file);
        const QImage screen = ScreenPage(*project);
        // Dark pixels across the edge that stands left of the centre, in its middle row.
        const int left = rotation == 180 ? 200 : 250;
        const auto thickness = [&](const QImage& image) {
            int dark = 0;
            // The 31 pixels across that edge in row 250, the box's middle row.
            for (int x = left - 15; x <= left + 15; ++x)
                dark += qGray(image.pixel(x, 250)) < 160 ? 1 : 0;
            return dark;
        };
        // A 4-pixel border must show at least 3 dark pixels on the page, and the screen's count
        // must agree within 1.
        EXPECT_GE(thickness(pdf), 3);
        EXPECT_LE(std::abs(thickness(screen) - thickness(pdf)), 1)
            << thickness(screen) << " on screen, " << thickness(pdf) << " printed";
        if (rotation == 90) screen.save(OutputPath("designer_screen_turned_border.png"));
    }
}

// Tabs that come in with pasted text print as the blanks they stand for, on the screen
// and on the PDF page alike: no word jumps to a tab stop, none is cut at the box's edge.
TEST_F(PdfExport, TabsPrintAsBlanksOnScreenAndPage) {
    std::vector<std::vector<TPrintedText>> printed;
    std::vector<QImage> screens;
    for (const QString& text : {QStringLiteral("Tab\there\tand\tthere"),
                               QStringLiteral("Tab here and there")}) {
        auto project = MakePageProject(210, 297);
        auto& element = AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0],
                                                      TRect{100, 100, 330, 120});
        element.SetText(text);
        printed.push_back(RecordedTexts(element, *project));
        // The screen's painting around the element, with 20 pixels of page beside it.
        screens.push_back(ScreenPage(*project).copy(80, 80, 280, 60));
    }
    screens[0].save(OutputPath("designer_tabs_screen.png"));
    // The screen paints the tabbed text pixel for pixel as the text with blanks.
    EXPECT_TRUE(screens[0] == screens[1]);
    QString words;
    // The same number of runs, each with the same text and the same left and right edges to within
    // 0.01 pixel.
    ASSERT_EQ(printed[0].size(), printed[1].size());
    for (std::size_t i = 0; i < printed[0].size(); ++i) {
        const TPrintedText& tabbed = printed[0][i];
        const TPrintedText& blank = printed[1][i];
        EXPECT_EQ(tabbed.Text.toStdString(), blank.Text.toStdString());
        EXPECT_NEAR(tabbed.Box.left(), blank.Box.left(), 0.01);
        EXPECT_NEAR(tabbed.Box.right(), blank.Box.right(), 0.01);
        // The box is 330 − 100 = 230 pixels wide, and no run passes its right edge.
        EXPECT_LE(tabbed.Box.right(), 230) << tabbed.Text.toStdString();
        words += tabbed.Text;
    }
    EXPECT_EQ(words.simplified().remove(u' ').toStdString(), "Tabhereandthere");
}

// ---------------------------------------------------------------------------------
// Failures

TEST_F(PdfExport, NothingToExportWritesNoFile) {
    const QString file = PathOf("none.pdf");
    auto empty = MakePageProject(210, 297, {});
    // Each of these calls returns without throwing; an uncaught exception fails the test.
    ExportProjectToPdf(empty.get(), file);
    ExportProjectToPdf(nullptr, file);
    auto project = MakePageProject(210, 297);
    ExportLayoutToPdf(nullptr, project.get(), file);
    ExportLayoutToPdf(project->PrintLayouts()[0].get(), nullptr, file);
    // None of them writes the file.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PdfExport, PageSizesOutsidePdfRangeAreRefused) {
    struct TCase {
        std::int32_t W, H;
    };
    for (const TCase& c : {TCase{0, 297}, TCase{210, -1}, TCase{5081, 100},
                           TCase{210, std::numeric_limits<std::int32_t>::max()}}) {
        auto project = MakePageProject(c.W, c.H);
        const QString file = PathOf("size.pdf");
        try {
            ExportProjectToPdf(project.get(), file);
            ADD_FAILURE() << "no error for " << c.W << " x " << c.H;
        } catch (const EKorvanePdfExport& e) {
            EXPECT_EQ(
                QString::fromUtf8(e.what()),
                QStringLiteral("PDF: səhifə ölçüsü yanlışdır: %1 × %2 mm.").arg(c.W).arg(c.H));
        }
        EXPECT_FALSE(QFile::exists(file));
    }
    auto largest = MakePageProject(kMaxPdfPageMm, kMaxPdfPageMm);
    ExportProjectToPdf(largest.get(), PathOf("largest.pdf"));
    // 14400 points are 200 inches, 5080 mm, so the 5081 mm case above is one millimetre too wide.
    EXPECT_TRUE(InfoLine(PathOf("largest.pdf"), "Page size").startsWith("14400 x 14400 pts"));
}

TEST_F(PdfExport, FailedExportLeavesTheOlderFileAsItWas) {
    const QString file = PathOf("keep.pdf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older bytes");
    }
    // A picture whose bytes do not decode raises while its page is drawn.
    const QString broken = PathOf("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    auto project = MakePageProject(210, 297, {"One", "Two"});
    AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{10, 10, 100, 40}).SetText("x");
    // The second layout's broken picture makes the export throw only after the first page has been
    // drawn.
    AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[1], TRect{10, 10, 100, 100})
        .LoadFromFile(broken);
    EXPECT_ANY_THROW(ExportProjectToPdf(project.get(), file));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The target keeps its old bytes.
    EXPECT_EQ(kept.readAll(), QByteArray("older bytes"));
    // Only keep.pdf itself matches the pattern: the failed export leaves no other file beginning
    // with that name.
    EXPECT_EQ(QDir(fDir.path()).entryList({"keep.pdf*"}, QDir::Files).size(), 1);
}

TEST_F(PdfExport, MissingFolderRaisesWithTheFileName) {
    auto project = MakePageProject(210, 297);
    const QString file = PathOf("no/such/folder/out.pdf");
    try {
        ExportProjectToPdf(project.get(), file);
        ADD_FAILURE() << "no error";
    } catch (const EKorvanePdfExport& e) {
        EXPECT_TRUE(
            QString::fromUtf8(e.what()).startsWith("PDF faylı yazıla bilmədi: " + file + ": "))
            << e.what();
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PdfExport, DamagedItemsExportWithoutOverflow) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    auto project = MakePageProject(210, 297);
    // A negative margin.
    project->SetMarginLeft(-50);
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    // A shape at the int32 limits and turned, a shape spanning the whole int32 range, a text at
    // the minimum corner and a timetable the full int32 width: the export must finish with its one
    // page.
    AddItem<TKorvane_ShapeElement>(layout, TRect{max - 100, max - 100, max, max}).SetRotation(45);
    AddItem<TKorvane_ShapeElement>(layout, TRect{min, min, max, max});
    AddItem<TKorvane_TextElement>(layout, TRect{min, min, min + 50, min + 20}).SetText("x");
    AddItem<TKorvane_ScheduleEmbed>(layout, TRect{0, 0, max, 10});
    const QString file = PathOf("damaged.pdf");
    ExportProjectToPdf(project.get(), file);
    EXPECT_EQ(InfoLine(file, "Pages"), "1");
}

TEST(PdfFileName, SlashesAndControlCharactersBecomeUnderscores) {
    // Slashes, tabs and newlines become underscores, and ".pdf" is appended.
    EXPECT_EQ(SafePdfFileName("5A/5B\tweek\n1", "page.pdf"), "5A_5B_week_1.pdf");
    // An empty name falls back to the given default.
    EXPECT_EQ(SafePdfFileName("", "page.pdf"), "page.pdf");
    // Letters outside ASCII are kept.
    EXPECT_EQ(SafePdfFileName("Cədvəl", "project.pdf"), "Cədvəl.pdf");
}

}  // namespace
}  // namespace korvane
