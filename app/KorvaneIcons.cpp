/*
 * Loads the program's PNG icons from the compiled-in resources and packs them into image lists.
 * InitResourcesOnce registers the resources the first time a loader runs. LoadPngBitmap turns a
 * name from kIconNames into ":/icons/<name>", decodes the PNG and premultiplies it.
 * CreateImageList walks one range of that table into a new list. The table's order is the
 * contract: the main list takes indices 0 to kMainIconCount - 1, and the designer list takes the
 * rest up to kIconCount - 1.
 */
#include "app/KorvaneIcons.h"

#include <QFile>
#include <array>

// Q_INIT_RESOURCE must stand outside any namespace; the resources sit in a static
// library, where nothing would otherwise pull them into the program.
static void InitResourcesOnce() {
    // A function-local static set by a lambda runs the registration only once, on the first call,
    // even when several threads call at the same time.
    static const bool done = [] {
        Q_INIT_RESOURCE(korvane);
        return true;
    }();
    (void)done;
}

namespace korvane {

namespace {

constexpr std::array<const char*, kIconCount> kIconNames = {
    "PNG_NEW",          "PNG_OPEN",           "PNG_SAVE",
    "PNG_SAVEAS",       "PNG_EXIT",           "PNG_RUN",
    "PNG_TESTDATA",     "PNG_SUBJECTS",       "PNG_TEACHERS",
    "PNG_CLASSES",      "PNG_LOADS",          "PNG_ROOMS",
    "PNG_SETTINGS",     "PNG_EARLY",          "PNG_CONSEC",
    "PNG_SPLIT",        "PNG_TEACHERUNAVAIL", "PNG_ALLOWEDGAP",
    "PNG_DESIGNER",     "PNG_UNDO",           "PNG_REDO",
    "PNG_XLSX",         "PNG_XLSXTEMPLATE",   "PNG_XLSXIMPORT",
    "PNG_STATS",        "PNG_XLSXMAPPING",    "PNG_HELP",
    "PNG_USERSETTINGS", "PNG_COPY",           "PNG_CUT",
    "PNG_PASTE",        "PNG_DUPLICATE",      "PNG_DELETE",
    "PNG_BRINGTOFRONT", "PNG_SENDTOBACK"};

std::unique_ptr<TImageList> CreateImageList(int size, int first, int last) {
    auto list = std::make_unique<TImageList>(size, size);
    // first and last are both inclusive table indices; for example, 28 to 34 gives the designer's
    // seven entries.
    for (int i = first; i <= last; ++i) {
        if (auto bitmap = LoadPngBitmap(QString::fromLatin1(kIconNames[i]))) list->Add(*bitmap);
    }
    return list;
}

}  // namespace

std::span<const char* const> IconResourceNames() {
    return kIconNames;
}

QString IconResourceName(int index) {
    if (index < 0 || index >= kMainIconCount) return {};
    return QString::fromLatin1(kIconNames[index]);
}

QString IconResourcePath(const QString& resName) {
    return QStringLiteral(":/icons/") + resName;
}

void InitKorvaneResources() {
    InitResourcesOnce();
}

QImage PremultiplyAlpha(const QImage& image) {
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(straight.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const int a = qAlpha(in[x]);
            // Example: a = 128 and c = 200 give (25600 + 127) / 255 = 100; a = 255 leaves c
            // unchanged, and a = 0 makes every channel 0.
            auto scale = [a](int c) { return (c * a + 127) / 255; };
            out[x] = qRgba(scale(qRed(in[x])), scale(qGreen(in[x])), scale(qBlue(in[x])), a);
        }
    }
    return result;
}

std::optional<QImage> LoadPngBitmap(const QString& resName) {
    InitKorvaneResources();
    QFile resource(IconResourcePath(resName));
    // The resources are registered first so the path can resolve; an empty name or a resource that
    // does not open yields nothing.
    if (resName.isEmpty() || !resource.open(QIODevice::ReadOnly)) return std::nullopt;
    const QImage png = QImage::fromData(resource.readAll(), "PNG");
    if (png.isNull()) return std::nullopt;
    return PremultiplyAlpha(png);
}

std::unique_ptr<TImageList> CreateMainImageList(int size) {
    return CreateImageList(size, 0, kMainIconCount - 1);
}

std::unique_ptr<TImageList> CreateDesignerImageList(int size) {
    return CreateImageList(size, kMainIconCount, kIconCount - 1);
}

}  // namespace korvane
