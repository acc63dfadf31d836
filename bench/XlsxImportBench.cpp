// Time and peak memory of the XLSX imports on workbooks within every cap of the
// reader that a reader of whole trees pays for in gigabytes, and on workbooks of
// hostile shapes that try the reader's bounds (tests/platform/LargeWorkbooks.h). The workbooks are written first, each by a child process;
// then every case runs in a child of its own, so that its peak resident size is
// its own, on the one core a process uses.
//
// Usage: korvane-bench-xlsx-import [folder [archives]]   (default: a temporary folder; with
// "archives", only the archives of odd end records and directories)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>

#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormImportMapping.h"
#include "document/KorvaneClasses.h"
#include "platform/WorkbookReader.h"
#include "tests/platform/LargeWorkbooks.h"
#include "tests/platform/ZipArchiveShapes.h"

namespace {

using namespace korvane;
using test::TLargeWorkbook;

// Runs work in a child process; false when it did not end well.
bool InChild(const std::function<void()>& work) {
    // Output still buffered here would be copied into the child and printed twice, once by each
    // process.
    std::fflush(stdout);
    // The child runs the work and ends with _exit, which skips the destructors of everything it
    // inherited; the parent only waits for it.
    const pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (const std::exception& e) {
            std::printf("  failed: %s\n", e.what());
            std::fflush(stdout);
            // An escaping std::exception becomes exit status 1 after its message is printed; any
            // other exception is not caught here.
            _exit(1);
        }
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    // True only for a normal exit with status 0, so a child killed by a signal (for instance when
    // memory runs out) also counts as not ending well.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Timing and getrusage both run inside the forked child, so the peak resident size and CPU time
// printed are that child's alone and not the sum of earlier cases.
void Measure(const char* name, const std::function<QString()> run) {
    const bool ok = InChild([&] {
        const auto start = std::chrono::steady_clock::now();
        const QString outcome = run();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto cpu = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        // ru_maxrss is divided by 1024 on the assumption that it is in kilobytes; the outcome text
        // is cut to its first 60 characters.
        std::printf("%-44s %7.2f s %7.2f s %7ld MB   %s\n", name, seconds,
                    cpu(usage.ru_utime) + cpu(usage.ru_stime), usage.ru_maxrss / 1024,
                    outcome.left(60).toUtf8().constData());
    });
    // Reached when the case threw, crashed or was killed; the row then has no figures.
    if (!ok) std::printf("%-44s did not finish\n", name);
}

// The outcome gives the number of error lines, the classes the import produced, and the first
// error line, which is empty when there were none.
QString FixedImport(const QString& path) {
    TKorvane_Project project(psNew, QStringLiteral("Bench"));
    QStringList errors;
    ImportFromXlsx(&project, path, errors);
    return QStringLiteral("%1 lines, %2 classes: %3")
        .arg(errors.size())
        .arg(project.Input().ClassCount())
        .arg(errors.value(0));
}

// All four mapped sheets point at the one named sheet, so one sheet's columns serve as classes,
// subjects, teachers and loads at once: class in column 0, subject in 1, teacher in 2, hours in 3.
QString MappedImport(const QString& path, const QString& sheet) {
    TKorvane_Project project(psNew, QStringLiteral("Bench"));
    TImportMapping mapping;
    for (TMappedSheet* mapped : {&mapping.Classes, &mapping.Subjects, &mapping.Teachers, &mapping.Loads})
        *mapped = {sheet, 2};
    mapping.SubjectName = 1;
    mapping.TeacherName = 2;
    mapping.LoadSubject = 1;
    mapping.LoadClass = 0;
    mapping.LoadTeacher = 2;
    mapping.LoadHours = 3;
    const QStringList errors = ImportMapped(project, path, mapping);
    return QStringLiteral("%1 lines: %2").arg(errors.size()).arg(errors.value(0));
}

// The reader alone, the columns the fixed import reads from every sheet.
QString ReadSheets(const QString& path) {
    // Only columns 0 to 3 are read from each sheet, and the row count adds each sheet's LastRow.
    TWorkbookReader reader(path);
    int cells = 0;
    for (int i = 0; i < reader.SheetNames().size(); ++i)
        cells += reader.Sheet(i, TColumnSet::Of({0, 1, 2, 3})).LastRow();
    return QStringLiteral("%1 rows").arg(cells);
}

// What the mapping dialog's Browse does: the names, into its four sheet lists.
QString BrowseNames(const QString& path) {
    // The names are copied into four lists to pay what the dialog pays; the lists are then dropped
    // and only the count is reported.
    const QStringList names = TWorkbookReader(path).SheetNames();
    std::vector<QStringList> combos(4);
    for (QStringList& combo : combos)
        for (const QString& name : names) combo.append(QString(name));
    return QStringLiteral("%1 names offered").arg(names.size());
}

// A reader's refusal becomes the case's outcome text and the case still counts as finished; any
// other exception reaches InChild and is reported as a failure.
QString Refusal(const std::function<QString()>& run) {
    try {
        return run();
    } catch (const EWorkbookRead& e) {
        return QString::fromUtf8(e.what());
    }
}

// Archives whose end records and directory try how the reader opens them.
void MeasureArchiveShapes(const QDir& folder, const QStringList& fixed) {
    const struct {
        const char* Name;
        std::function<QByteArray()> Make;
    } archives[] = {
        {"last header past the stated size, 655,360 more",
         [&] { return test::LastHeaderPastTheStatedSize(test::SchoolArchive(fixed), 655360); }},
        {"9,782 entries, 100 end records after",
         [&] { return test::EndRecordCopiesAfter(test::SchoolArchive(fixed, 9782 - 7), 100); }},
        {"9,012 headers, 1,000 comments past the file",
         [&] { return test::EndRecordsWithCommentsPastTheFile(test::SchoolArchive(fixed, 9012 - 7), 1000); }},
    };
    for (const auto& archive : archives) {
        // Every shape is written to the same path and removed after its cases, so only one such
        // archive is ever on disk.
        const QString path = folder.filePath("archive-shape.xlsx");
        // Writing in a child keeps the parent's memory small, so the children forked later for the
        // measurements do not start from the writer's footprint.
        if (!InChild([&] { test::WriteAll(path, archive.Make()); })) {
            std::printf("%-44s could not be written\n", archive.Name);
            continue;
        }
        std::printf("%-44s %8lld KB\n", archive.Name, QFileInfo(path).size() / 1024);
        Measure("fixed import", [&] { return FixedImport(path); });
        Measure("mapping import", [&] { return MappedImport(path, fixed[0]); });
        Measure("mapping Browse", [&] { return Refusal([&] { return BrowseNames(path); }); });
        QFile::remove(path);
    }

}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir temporary;
    // Without a folder argument the workbooks go into the temporary folder, which is deleted when
    // main returns.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    QDir().mkpath(folder.path());
    const QString numbers = folder.filePath("four-sheets-of-numbers.xlsx");
    const QString shared = folder.filePath("sheet-of-shared-text.xlsx");
    const QString names = folder.filePath("many-sheet-names.xlsx");
    const QString entries = folder.filePath("many-entries.xlsx");
    const QStringList fixed = {ClassesSheetName(), SubjectsSheetName(), TeachersSheetName(),
                               LoadsSheetName()};
    // The "archives" mode measures only the archive shapes and skips every other workbook.
    if (argc > 2 && QByteArray(argv[2]) == "archives") {
        MeasureArchiveShapes(folder, fixed);
        return 0;
    }
    // The && chain stops at the first write that fails; the remaining workbooks are then not
    // written at all.
    const bool written =
        InChild([&] { test::WriteLargeWorkbook(TLargeWorkbook::lwFourSheetsOfNumbers, numbers, fixed); }) &&
        InChild([&] { test::WriteLargeWorkbook(TLargeWorkbook::lwSheetOfSharedText, shared, {fixed[0]}); }) &&
        InChild([&] { test::WriteLargeWorkbook(TLargeWorkbook::lwManySheetNames, names); }) &&
        InChild([&] { test::WriteLargeWorkbook(TLargeWorkbook::lwManyEntries, entries); });
    if (!written) {
        std::fprintf(stderr, "the workbooks could not be written into %s\n",
                     folder.path().toLocal8Bit().constData());
        return 1;
    }
    for (const QString& path : {numbers, shared, names, entries})
        std::printf("%-30s %8lld KB\n", QFileInfo(path).fileName().toUtf8().constData(),
                    QFileInfo(path).size() / 1024);
    std::printf("%-44s %9s %9s %10s   %s\n", "case", "time", "CPU", "peak RSS", "outcome");
    Measure("fixed import, four sheets of numbers", [&] { return FixedImport(numbers); });
    // The mapped import of the numbers workbook reads its loads sheet, fixed[3].
    Measure("mapping import, four sheets of numbers", [&] { return MappedImport(numbers, fixed[3]); });
    Measure("fixed import, a sheet of shared text", [&] { return FixedImport(shared); });
    Measure("mapping import, a sheet of shared text", [&] { return MappedImport(shared, fixed[0]); });
    // Browse is not wrapped in Refusal here, so a refusal of this workbook is reported as "did not
    // finish".
    Measure("mapping Browse, 1.25 M sheet names", [&] { return BrowseNames(names); });
    Measure("fixed import, 1.25 M sheet names", [&] { return FixedImport(names); });
    Measure("reader alone, four sheets of numbers", [&] { return ReadSheets(numbers); });
    // A copy of Refusal that the lambdas below capture by reference.
    const auto refusal = Refusal;
    Measure("mapping Browse, 200,000 entries", [&] { return refusal([&] { return BrowseNames(entries); }); });
    Measure("fixed import, 200,000 entries", [&] { return FixedImport(entries); });
    // The mapping names sheet "S1" in the workbook of many entries.
    Measure("mapping import, 200,000 entries", [&] { return MappedImport(entries, "S1"); });

    // One wrapped-count workbook of 1 block and one of 10 are written and measured in turn, each
    // removed before the next is written.
    for (const int blocks : {1, 10}) {
        const QString path = folder.filePath(QStringLiteral("wrapped-count-%1.xlsx").arg(blocks));
        // A write that fails skips only this block count; the other count is still tried.
        if (!InChild([&] { test::WriteWrappedCountWorkbook(path, blocks, fixed); })) {
            std::printf("wrapped-count workbook of %d blocks could not be written\n", blocks);
            continue;
        }
        const QByteArray name = "count wrapped " + QByteArray::number(blocks) + " x 65,536";
        std::printf("%-30s %8lld KB\n", QFileInfo(path).fileName().toUtf8().constData(),
                    QFileInfo(path).size() / 1024);
        Measure(("fixed import, " + name).constData(), [&] { return FixedImport(path); });
        Measure(("mapping import, " + name).constData(), [&] { return MappedImport(path, fixed[0]); });
        Measure(("mapping Browse, " + name).constData(),
                [&] { return refusal([&] { return BrowseNames(path); }); });
        QFile::remove(path);
    }

    // Each hostile shape is written to a file named after it and is measured with the same three
    // cases as the wrapped counts.
    for (const test::THostileShape& shape : test::kHostileShapes) {
        const QString path = folder.filePath(QString::fromLatin1(shape.Name) + ".xlsx");
        if (!InChild([&] { test::WriteHostileWorkbook(shape, path, fixed); })) {
            std::printf("%-44s could not be written\n", shape.Name);
            continue;
        }
        const QByteArray name = QByteArray(shape.Name);
        Measure(("fixed import, " + name).constData(), [&] { return FixedImport(path); });
        Measure(("mapping import, " + name).constData(), [&] { return MappedImport(path, fixed[0]); });
        Measure(("mapping Browse, " + name).constData(),
                [&] { return refusal([&] { return BrowseNames(path); }); });
        QFile::remove(path);
    }
    // Cases that did not finish do not change the exit status; only a failure to write the four
    // main workbooks returns 1.
    return 0;
}
