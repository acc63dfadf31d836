#pragma once
// Points the user's configuration folder at a fresh temporary folder for each test,
// so that no test reads or writes a real user's settings.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace korvane::test {

class TempConfigHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FOldConfigHome = qgetenv("XDG_CONFIG_HOME");
        FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    }
    void TearDown() override {
        if (FHadConfigHome)
            qputenv("XDG_CONFIG_HOME", FOldConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    QString IniPath() const { return FDir.path() + "/Tolvern/Korvane.ini"; }

    void WriteIni(const QByteArray& text) const {
        QDir().mkpath(FDir.path() + "/Tolvern");
        QFile file(IniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray ReadIni() const {
        QFile file(IniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;

private:
    QByteArray FOldConfigHome;
    bool FHadConfigHome = false;
};

}  // namespace korvane::test
