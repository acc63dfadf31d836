#pragma once
// Test helpers for written XLSX files: one part of the package as text (read with
// Python's zipfile module, so that no code of ours reads what ours wrote), and a
// locale with a decimal comma for the tests of locale-independent output.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvane::test {

// The part's XML, or empty when the file or the part is missing.
inline QString XlsxPart(const QString& file, const QString& part) {
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\n"
                        "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
         file, part});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) return {};
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Where a locale compiled into the build tree lies; empty for an installed one.
// LOCPATH is set only while a locale is being loaded: glibc's newlocale leaks its
// copy of the search path whenever LOCPATH is set, which the leak checker would
// lay at the code under test.
inline std::string& CommaLocalePath() {
    static std::string path;
    return path;
}

inline bool SetNumericLocale(const std::string& name) {
    if (!CommaLocalePath().empty()) setenv("LOCPATH", CommaLocalePath().c_str(), 1);
    const bool ok = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

// An installed locale whose decimal separator is a comma, or one compiled from the
// system's locale sources into the build tree; empty when neither works.
inline std::string CommaLocale() {
    auto usable = [](const char* name) {
        const bool ok =
            SetNumericLocale(name) && std::string(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_NUMERIC, "C");
        return ok;
    };
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "tr_TR.UTF-8", "fr_FR.UTF-8"})
        if (usable(name)) return name;
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KORVANE_BINARY_DIR) / "test-locales";
    if (!fs::exists("/usr/share/i18n/locales/de_DE")) return {};
    if (!fs::exists(root / "de_DE.utf8")) {
        fs::create_directories(root);
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + (root / "de_DE.utf8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    CommaLocalePath() = root.string();
    if (usable("de_DE.UTF-8")) return "de_DE.UTF-8";
    CommaLocalePath().clear();
    return {};
}

// Sets LC_NUMERIC of the process to a comma locale for the scope.
class CommaNumericScope {
  public:
    explicit CommaNumericScope(const std::string& locale) { SetNumericLocale(locale); }
    ~CommaNumericScope() { std::setlocale(LC_NUMERIC, "C"); }
    CommaNumericScope(const CommaNumericScope&) = delete;
    CommaNumericScope& operator=(const CommaNumericScope&) = delete;
};

}  // namespace korvane::test
