#include "designer/KorvanePdfExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/designer/DesignerFixtures.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using namespace korvane::test;

TEST(PdfSmoke, Writes) {
    WidgetApp();
    auto project = MakePageProject(210, 297);
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{100, 100, 300, 140});
    text.SetText("Hello");
    QTemporaryDir dir;
    const QString file = dir.filePath("a.pdf");
    ExportProjectToPdf(project.get(), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    printf("%s\n", bytes.right(600).constData());
    printf("%s\n", RunTool("pdfinfo", {file}).toUtf8().constData());
    printf("%s\n", RunTool("pdftotext", {"-bbox", file, "-"}).toUtf8().constData());
    printf("%s\n", RunTool("pdffonts", {file}).toUtf8().constData());
}

}  // namespace
}  // namespace korvane
