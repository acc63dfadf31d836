#pragma once
// The rules of the designer's property panel that need no window: how its lists map
// onto element fields, what the day boxes and the name list store, and the checked
// loading of a picture file.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/KorvaneReport.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class TKorvane_Project;

// The shape-kind list: item 0 rectangle, 1 rounded, 2 concave corners. A kind the
// list does not offer (a line or an ellipse from a file) shows the rectangle.
int ShapeKindIndex(TReportShapeKind kind);
TReportShapeKind ShapeKindOfIndex(int index);
// Whether the corner-radius row applies to an element of this kind.
bool HasCornerRadius(TReportShapeKind kind);

// The days a schedule element shows when its day filter is empty: the union of the
// classes' working days, or Monday to Friday without a project.
TWeekDays ReferenceDays(const TKorvane_Project* project);
// What the day boxes store: nothing (all days) when none are checked or exactly the
// reference days are, otherwise the checked days.
TWeekDays DayFilterOf(TWeekDays checked, TWeekDays reference);
// What the name list stores: the checked IDs in list order, or nothing (no filter)
// when none or all are checked.
std::vector<std::int32_t> FilterIDsOf(const std::vector<std::pair<std::int32_t, bool>>& items);

// The names the filter list offers for a perspective (0 classes, otherwise
// teachers), in natural name order, each with its ID.
std::vector<std::pair<std::int32_t, QString>> FilterNames(const TKorvane_Project& project,
                                                          std::int32_t perspective);

// Files above this size are refused unread: the picture decoders stop there, and
// the project file stores the picture's size in 32 bits.
inline constexpr qint64 kMaxPictureFileBytes = 256LL * 1024 * 1024;

// Replaces the element's picture with the file's only when the file is a picture
// that decodes; otherwise raises with the reason and leaves the element untouched.
void LoadPictureChecked(TKorvane_ImageElement& element, const QString& fileName);

}  // namespace korvane
