#pragma once
// The program's screen cursors by number (1-14), loaded once at start-up, and the
// application-wide cursor with a guard that restores the previous one.

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <span>

namespace korvane {

constexpr int crDefault = 0;  // the platform's arrow
constexpr int crWait = 13;    // the platform's wait cursor

// Cursors 1-12: a 32 x 32 PNG each, under ":/cursors/<Name>" in the program's
// resources, with the hot spot given here.
struct TScreenCursorResource {
    int Id;
    const char* Name;
    QPoint HotSpot;
};
std::span<const TScreenCursorResource> ScreenCursorResources();
QString ScreenCursorResourcePath(const char* name);

// Loads cursors 1-12 from the resources (a missing picture gives a platform cursor
// of the same meaning), 13 = wait, 14 = CreateRotateCursor().
void LoadScreenCursors();
// The cursor of a number; the arrow for 0 or an unknown number.
QCursor ScreenCursor(int id);
// The 32 x 32 rotate cursor image drawn in code (cursor 14), hot spot (16, 16).
QImage CreateRotateCursor();

// Sets the application-wide cursor (0 = none set); returns the previous number.
int SetScreenCursor(int id);
int CurrentScreenCursor();

// Sets a cursor for a scope and puts the previous one back, also on an exception.
class TScreenCursorScope {
  public:
    explicit TScreenCursorScope(int id);
    ~TScreenCursorScope();
    TScreenCursorScope(const TScreenCursorScope&) = delete;
    TScreenCursorScope& operator=(const TScreenCursorScope&) = delete;

  private:
    int fPrevious;
};

}  // namespace korvane
