// Cost of a picture element in the page designer: choosing the picture file (the
// property panel's check), the first paint of the designer's canvas showing it (a
// 1460 × 968 canvas, the page fitted), and the PDF export of the page. Each step of
// each picture runs in a fresh child process of its own, so that its peak memory
// (the child's largest resident size) is its own; a child that only starts the
// program gives the ground all the others stand on. The pictures are written to a
// temporary folder first: 8000 × 8000 JPEGs centred and fitted proportionally in a
// 180 × 140 frame, a 5000 × 5000 PNG, a 5000 × 5000 24-bit BMP (75 MB), a JPEG whose
// header claims 65000 × 65000 and a JPEG cut in half. A timing harness only: it
// never fails on a slow result; a refused picture is reported with its message.
//
//   korvane-bench-picture

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerPropPanel.h"
#include "designer/KorvanePdfExport.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"


namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

enum TStep { stStart, stChoose, stPaint, stPdf };
const char* const kStepNames[] = {"start", "choose", "first paint", "PDF export"};

struct TPictureCase {
    const char* Name;
    const char* File;
    TReportImageFit Fit;
};

constexpr TPictureCase kCases[] = {
    {"8000 x 8000 JPEG, Centered", "big.jpg", rifCenter},
    {"8000 x 8000 JPEG, Proportional", "big.jpg", rifProportional},
    {"5000 x 5000 PNG, Proportional", "big.png", rifProportional},
    {"5000 x 5000 PNG, Centered", "big.png", rifCenter},
    {"5000 x 5000 BMP (75 MB), Proportional", "big.bmp", rifProportional},
    {"JPEG claiming 65000 x 65000", "lying.jpg", rifProportional},
    {"2000 x 2000 JPEG cut in half", "cut.jpg", rifProportional},
    {"2000 x 2000 BMP cut in half", "cut.bmp", rifProportional},
};

// A photograph-like picture: a gradient crossed by lines, so that it does not
// compress to nothing.
QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 200));
    gradient.setColorAt(1, QColor(240, 200, 40));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::black, 9));
    for (int x = 0; x < width; x += 50) painter.drawLine(x, 0, width - x, height);
    return image;
}

QByteArray Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// The frame's height and width in the JPEG's start-of-frame segment set to size.
QByteArray WithClaimedSize(QByteArray jpeg, int size) {
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) != 0xFF || marker < 0xC0 || marker > 0xC2) continue;
        for (const qsizetype at : {i + 5, i + 7}) {
            jpeg[at] = static_cast<char>(size >> 8);
            jpeg[at + 1] = static_cast<char>(size & 0xFF);
        }
        break;
    }
    return jpeg;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void WritePictures(const QDir& dir) {
    const QImage photo = Photo(8000, 8000);
    WriteFile(dir.filePath("big.jpg"), Saved(photo, "JPEG"));
    const QImage smaller = photo.scaled(5000, 5000);
    WriteFile(dir.filePath("big.png"), Saved(smaller, "PNG"));
    WriteFile(dir.filePath("big.bmp"), Saved(smaller.convertToFormat(QImage::Format_RGB888), "BMP"));
    WriteFile(dir.filePath("lying.jpg"), WithClaimedSize(Saved(Photo(64, 64), "JPEG"), 65000));
    const QByteArray cut = Saved(photo.scaled(2000, 2000), "JPEG");
    WriteFile(dir.filePath("cut.jpg"), cut.left(cut.size() / 2));
    const QByteArray cutBmp = Saved(photo.scaled(2000, 2000).convertToFormat(QImage::Format_RGB888), "BMP");
    WriteFile(dir.filePath("cut.bmp"), cutBmp.left(cutBmp.size() / 2));
}

std::unique_ptr<TKorvane_Project> PageWith(std::unique_ptr<TKorvane_ImageElement> image) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Bench");
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    layout->Items().push_back(std::move(image));
    project->PrintLayouts().push_back(std::move(layout));
    return project;
}

std::string MsSince(Clock::time_point start) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f",
                  std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return text;
}

// One step of one case: the milliseconds it took, and the message it was refused with.
std::string RunStep(const TPictureCase& c, TStep step, const QDir& dir) {
    if (step == stStart) return "0";
    const QString path = dir.filePath(QString::fromLatin1(c.File));
    auto image = std::make_unique<TKorvane_ImageElement>();
    image->SetBounds(TRect{300, 400, 480, 540});
    image->SetFitMode(c.Fit);
    TKorvane_ImageElement* element = image.get();
    const auto project = PageWith(std::move(image));
    const Clock::time_point start = Clock::now();
    try {
        if (step == stChoose) {
            LoadPictureChecked(*element, path);
        } else {
            element->LoadFromFile(path);
            if (step == stPdf) {
                const Clock::time_point loaded = Clock::now();
                ExportProjectToPdf(project.get(), dir.filePath("bench.pdf"));
                return MsSince(loaded);
            }
            TDesignerPaintState state;
            state.Layout = project->PrintLayouts()[0].get();
            state.Project = project.get();
            state.View.ClientWidth = 1460;
            state.View.ClientHeight = 968;
            FitViewToPage(state.View, project->PageBoundsPx(96));
            QImage canvas(state.View.ClientWidth, state.View.ClientHeight,
                          QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&canvas);
            PaintDesignerCanvas(painter, state);
            if (element->DecodeFailed()) {
                // The canvas shows the placeholder; the export would raise this.
                QImage probe(10, 10, QImage::Format_ARGB32_Premultiplied);
                QPainter p(&probe);
                TKorvaneCanvas pc(p);
                element->Draw(pc);
            }
        }
    } catch (const std::exception& e) {
        return MsSince(start) + " refused: " + e.what();
    }
    return MsSince(start);
}

struct TChildResult {
    std::string Outcome;
    long MaxRssKb = 0;
};

TChildResult RunChild(const char* self, int caseIndex, TStep step, const QString& dir) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {"pipe failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        const std::string c = std::to_string(caseIndex), s = std::to_string(step);
        const std::string d = dir.toStdString();
        execl(self, self, "--child", c.c_str(), s.c_str(), d.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child failed)";
    return {out, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        const int index = std::atoi(argv[2]);
        const auto step = static_cast<TStep>(std::atoi(argv[3]));
        std::printf("%s\n", RunStep(kCases[index], step, QDir(QString::fromLocal8Bit(argv[4]))).c_str());
        return 0;
    }
    QTemporaryDir dir;
    {
        QApplication app(argc, argv);
        WritePictures(QDir(dir.path()));
    }
    const TChildResult ground = RunChild("/proc/self/exe", 0, stStart, dir.path());
    std::printf("ground (program start): %ld MB\n\n", ground.MaxRssKb / 1024);
    std::printf("%-40s %-12s %10s %8s\n", "picture", "step", "ms", "peak MB");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i)
        for (const TStep step : {stChoose, stPaint, stPdf}) {
            const TChildResult r = RunChild("/proc/self/exe", i, step, dir.path());
            const std::size_t gap = r.Outcome.find(' ');
            const std::string ms = r.Outcome.substr(0, gap);
            const std::string note = gap == std::string::npos ? "" : r.Outcome.substr(gap);
            std::printf("%-40s %-12s %10s %8ld%s\n", kCases[i].Name, kStepNames[step], ms.c_str(),
                        r.MaxRssKb / 1024, note.c_str());
            std::fflush(stdout);
        }
    return 0;
}
