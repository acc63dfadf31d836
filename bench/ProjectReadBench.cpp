// Time and peak memory of opening a project file whose input JSON stands behind
// a long run of blanks, once with the JSON stored as a single-byte string
// (Windows-1252, with bytes above 127) and once as a UTF-8 string. Each file is
// opened in a process of its own, so that its peak memory (VmHWM) is its own.
//
//   korvane-bench-project-read [--blanks MB] [--repeats R]
//   korvane-bench-project-read --open FILE     (one measured opening)

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchSchools.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneProjectFile.h"
#include "document/KorvaneUtils.h"
#include "document/KorvaneValueStream.h"
#include "engine/UnitVyTableJson.h"
#include "tests/document/StoredInputJson.h"

namespace {

using namespace korvane;

// The peak resident memory of this process image in MB.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

int OpenOnce(const char* fileName) {
    const auto t0 = std::chrono::steady_clock::now();
    TKorvane_Project project(psNew, "");
    project.LoadFromFile(QString::fromLocal8Bit(fileName));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.2f %.0f %d\n", seconds, PeakMegabytes(), project.Input().SubjectCount());
    return 0;
}

struct TForm {
    const char* Name;
    std::uint8_t Tag;
};

void WriteForm(const QString& path, const TForm& form, long long blanksMb) {
    TKorvane_Project source(psModified, "Bench");
    TScheduleInput& in = source.Input();
    in.AddClass("5A", DefaultWorkingDays(), 1, 6);
    in.AddTeacher("Müller");
    in.AddSubject("Café");
    in.AddLoad(1, 1, 1, 2);
    QByteArray body;
    {
        TKorvaneValueWriter writer(body);
        source.WriteTo(writer);
    }
    // The class room's own name ("5A otağı") has letters Windows-1252 lacks.
    const QString json =
        QString::fromStdString(ToJson(in)).replace(QString::fromUtf8("otağı"), "Raum");
    // Its letters are all Latin-1, which Windows-1252 keeps at the same bytes.
    const QByteArray text = form.Tag == vtUtf8 ? json.toUtf8() : json.toLatin1();
    body = test::WithStoredInput(
        body, test::StoredString(form.Tag, QByteArray(blanksMb * 1024 * 1024, ' ') + text));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the file");
    file.write(TKorvaneUtils::SaveToStreamZip(body));
}

struct TOpening {
    double Seconds = 0;
    double PeakMb = 0;
};

TOpening OpenInChild(const QString& path) {
    const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --open '" +
                                path.toStdString() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) throw std::runtime_error("cannot start the measured opening");
    TOpening out;
    int subjects = 0;
    const int read = std::fscanf(child, "%lf %lf %d", &out.Seconds, &out.PeakMb, &subjects);
    if (pclose(child) != 0 || read != 3 || subjects != 1)
        throw std::runtime_error("the file did not open");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && !std::strcmp(argv[1], "--open")) return OpenOnce(argv[2]);
        long long blanksMb = 480;
        long long repeats = 3;
        for (int i = 1; i < argc; ++i) {
            const bool hasValue = i + 1 < argc;
            if (!std::strcmp(argv[i], "--blanks") && hasValue &&
                bench::ParseNumber(argv[++i], 0, 500, blanksMb))
                continue;
            if (!std::strcmp(argv[i], "--repeats") && hasValue &&
                bench::ParseNumber(argv[++i], 1, 100, repeats))
                continue;
            throw std::runtime_error(
                "usage: korvane-bench-project-read [--blanks MB] [--repeats R]");
        }
        const QTemporaryDir dir;
        std::printf("opening a project whose input JSON follows %lld MB of blanks; median of %lld\n\n",
                    blanksMb, repeats);
        std::printf("%-12s %10s %10s %10s\n", "string form", "file MB", "seconds", "peak MB");
        for (const TForm& form : {TForm{"single-byte", vtLongAscii}, TForm{"UTF-8", vtUtf8}}) {
            const QString path = dir.filePath(QString::fromLatin1(form.Name) + ".korvane");
            WriteForm(path, form, blanksMb);
            std::vector<TOpening> runs;
            for (long long r = 0; r < repeats; ++r) runs.push_back(OpenInChild(path));
            const auto median = [&runs](auto field) {
                std::vector<double> v;
                for (const TOpening& o : runs) v.push_back(o.*field);
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            std::printf("%-12s %10.1f %10.2f %10.0f\n", form.Name,
                        QFile(path).size() / (1024.0 * 1024.0), median(&TOpening::Seconds),
                        median(&TOpening::PeakMb));
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-bench-project-read: %s\n", e.what());
        return 1;
    }
}
