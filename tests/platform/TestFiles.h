#pragma once
// Files a test writes into its own temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace korvane::test {

// Writes bytes as name in dir; the file's path.
inline QString WriteFileIn(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A folder and a FIFO in dir under names of files (e.g. "folder.korvane"): something
// there, but no file to read. Their paths.
inline QStringList FolderAndFifoIn(const QTemporaryDir& dir, const QString& folderName,
                                   const QString& fifoName) {
    const QString folder = dir.filePath(folderName);
    const QString fifo = dir.filePath(fifoName);
    EXPECT_TRUE(QDir(dir.path()).mkdir(folderName));
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    return {folder, fifo};
}

}  // namespace korvane::test
