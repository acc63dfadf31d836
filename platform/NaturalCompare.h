#pragma once
// Natural order of names, as the editors and the designer list them: runs of the
// digits 0 to 9 compare by their value ("2A" before "10A"), everything else
// character by character after Unicode case folding ("b" and "B" alike). The order
// depends on no locale and is the same on every machine.

#include <QStringView>

namespace korvane {

// Negative when a comes first, positive when b does, 0 when they are alike (same
// letters up to case and same numbers, "01" and "1" included).
int NaturalCompare(QStringView a, QStringView b);

}  // namespace korvane
