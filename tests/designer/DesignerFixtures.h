#pragma once
// Projects, layouts and picture helpers shared by the designer tests.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"
#include "tests/document/SmallSchool.h"

namespace korvane::test {

// A project of the given page in mm with one empty layout per name.
inline std::unique_ptr<TKorvane_Project> MakePageProject(std::int32_t widthMm,
                                                         std::int32_t heightMm,
                                                         QStringList layoutNames = {"Page 1"}) {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Project");
    project->SetPageSize(rpsCustom);
    project->SetPageWidth(widthMm);
    project->SetPageHeight(heightMm);
    for (const QString& name : layoutNames) {
        auto layout = std::make_unique<TKorvane_PrintLayout>();
        layout->SetName(name);
        project->PrintLayouts().push_back(std::move(layout));
    }
    return project;
}

template <typename T>
T& AddItem(TKorvane_PrintLayout& layout, const TRect& bounds) {
    auto item = std::make_unique<T>();
    item->SetBounds(bounds);
    T& ref = *item;
    layout.Items().push_back(std::move(item));
    return ref;
}

// The bytes of a small PNG picture: a red square with a blue right half.
inline QByteArray SmallPngBytes(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(220, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) image.setPixelColor(x, y, QColor(0, 0, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs a command-line tool and returns its standard output; empty when it fails.
inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString OutputPath(const QString& name) {
    return QStringLiteral(KORVANE_BINARY_DIR) + QStringLiteral("/") + name;
}

// The largest difference of one colour channel between two pictures of one size. A
// rounded corner drawn at another device offset may differ by one step of its edge's
// antialiasing; anything drawn in the wrong place differs by far more.
inline int ChannelDistance(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    int distance = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            distance = std::max({distance, std::abs(qRed(p) - qRed(q)),
                                 std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return distance;
}

}  // namespace korvane::test
