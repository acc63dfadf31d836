/*
 * Stores each added picture at the list's fixed size, converted to premultiplied ARGB32, and hands
 * it back by index as an image or an icon.
 */
#include "platform/widgets/ImageList.h"

#include <QPixmap>

namespace korvane {

int TImageList::Add(const QImage& image) {
    QImage fitted =
        image.size() == QSize(fWidth, fHeight)
            ? image
            : image.scaled(fWidth, fHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    fImages.push_back(fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // The index of the picture just added.
    return Count() - 1;
}

QImage TImageList::Image(int index) const {
    if (index < 0 || index >= Count()) return {};
    return fImages[static_cast<size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
    const QImage image = Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace korvane
