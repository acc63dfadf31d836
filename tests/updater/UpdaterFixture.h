#pragma once
// A fresh world for each updater test: temporary settings and lock folders, an
// install folder, and a local HTTP server whose /files/ folder holds the manifest
// and the packages; the settings point the update server at it.

#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "platform/FileVersion.h"
#include "platform/SettingsStore.h"
#include "tests/platform/TempConfigHome.h"
#include "tests/platform/TestHttpServer.h"
#include "tests/platform/ZipBuilder.h"

namespace korvane::test {

// A program file carrying a version record between other bytes; without a
// version it carries none.
inline QByteArray ProgramBytes(const QByteArray& payload, std::optional<TFileVersion> version) {
    QByteArray bytes =
        "\x7f"
        "ELF" +
        payload;
    if (version) bytes += FileVersionRecordBytes(*version);
    return bytes + QByteArray(64, '\0');
}

inline QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdaterFixture : public TempConfigHomeTest {
  protected:
    void SetUp() override {
        TempConfigHomeTest::SetUp();
        ASSERT_TRUE(fRuntime.isValid() && fInstall.isValid() && fFiles.isValid());
        fOldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
        QDir(fFiles.path()).mkpath("korvane");
        fServer = std::make_unique<TTestHttpServer>(fFiles.path());
        SetServer(fServer->URL("/files"));
    }
    void TearDown() override {
        if (fOldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", fOldRuntime);
        TempConfigHomeTest::TearDown();
    }

    static void SetServer(const QString& url) {
        TSettingsStore().WriteString("Update", "ServerURL", url);
    }
    void WriteServed(const QString& name, const QByteArray& bytes) const {
        WriteAll(fFiles.filePath(name), bytes);
    }
    void WriteManifest(const QByteArray& json) const { WriteServed("korvane/version.json", json); }
    void WriteManifest(const QJsonObject& json) const {
        WriteManifest(QJsonDocument(json).toJson());
    }

    // A package with these entries served as /files/<name>, and a manifest announcing it.
    QJsonObject ServePackage(const std::vector<TZipFixtureEntry>& entries, uint32_t versionNum,
                             const QString& name = "Korvane_2_6.zip") const {
        WriteZip(fFiles.filePath(name), entries);
        const QByteArray package = FileBytes(fFiles.filePath(name));
        QJsonObject manifest{{"version", "2.6"},
                             {"version_num", double(versionNum)},
                             {"url", fServer->URL("/files/" + name + "?from=test")},
                             {"sha256", Sha256Hex(package)},
                             {"size_bytes", double(package.size())}};
        WriteManifest(manifest);
        return manifest;
    }

    QString InstalledPath(const QString& name = "Korvane") const { return fInstall.filePath(name); }
    void InstallProgram(const QByteArray& bytes, mode_t mode = 0755) const {
        WriteAll(InstalledPath(), bytes);
        chmod(QFile::encodeName(InstalledPath()).constData(), mode);
    }

    QTemporaryDir fRuntime, fInstall, fFiles;
    std::unique_ptr<TTestHttpServer> fServer;
    QByteArray fOldRuntime;
};

}  // namespace korvane::test
