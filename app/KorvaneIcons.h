#pragma once
// The program's PNG icons as lists of premultiplied 32-bit pictures: the main list
// of the ribbon (entries 0-27, their index is the ribbon's image index) and the
// page designer's list (entries 28-34 as its indices 0-6).

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <span>

#include "platform/widgets/ImageList.h"

namespace korvane {

inline constexpr int kMainIconCount = 28;
inline constexpr int kIconCount = 35;

// Every icon resource name, in table order ("PNG_NEW" ... "PNG_SENDTOBACK").
std::span<const char* const> IconResourceNames();
// The entry for 0 <= index <= 27, empty otherwise.
QString IconResourceName(int index);
// Where a resource name lives in the program's resources (":/icons/PNG_NEW").
QString IconResourcePath(const QString& resName);

// Makes the resources compiled into korvane_app known; the loaders call it.
void InitKorvaneResources();

// Each colour channel c of a straight-alpha picture becomes (c * a + 127) div 255.
QImage PremultiplyAlpha(const QImage& image);
// One icon, premultiplied; nothing when the program has no such resource.
std::optional<QImage> LoadPngBitmap(const QString& resName);

// A missing resource is skipped (later icons move up one place).
std::unique_ptr<TImageList> CreateMainImageList(int size);
std::unique_ptr<TImageList> CreateDesignerImageList(int size);

}  // namespace korvane
