#pragma once
// A list of same-sized pictures addressed by index: the stand-in for an image
// list of a form, holding 32-bit pictures with premultiplied alpha.

#include <QIcon>
#include <QImage>
#include <vector>

namespace korvane {

class TImageList {
  public:
    TImageList(int width, int height) : fWidth(width), fHeight(height) {}

    int Width() const { return fWidth; }
    int Height() const { return fHeight; }
    int Count() const { return static_cast<int>(fImages.size()); }
    // A picture of another size is scaled (smoothly) to the list's size.
    int Add(const QImage& image);
    // A null image (and a null icon) for an index outside the list.
    QImage Image(int index) const;
    QIcon Icon(int index) const;

  private:
    int fWidth;
    int fHeight;
    std::vector<QImage> fImages;
};

}  // namespace korvane
