#pragma once
// What the list editors share: the report-style list with grid lines and rows
// coloured by the editors' one code, the dialog font, and the panels the dialogs
// are stacked from.

#include <QString>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "engine/UnitVyTableInput.h"
#include "platform/KorvaneCanvas.h"

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace korvane {

class TKorvane_Project;

// Over capacity, over target or no load.
inline constexpr TColor kRowOverColor = 0xD0D0FF;
// Under the minimum or under target.
inline constexpr TColor kRowUnderColor = 0xC0E0FF;
// Within range.
inline constexpr TColor kRowWithinColor = 0xD0FFD0;

// "Segoe UI" (substituted) of the given pixel height.
QFont EditorFont(int pixelHeight, bool bold = false, const QString& family = "Segoe UI");

// A read-only report list: one row per record, whole-row selection that stays
// visible when the list loses focus, grid lines, columns of the given widths (a width
// of 0 marks the auto-sized last column).
QTreeWidget* MakeReportList(QWidget* parent, const QString& objectName,
                            std::initializer_list<int> widths);
// Replaces the column captions (extra captions are ignored) and widens a column that is
// narrower than its caption, since fonts differ from those the widths were made for.
void SetColumnCaptions(QTreeWidget& list, std::initializer_list<QString> captions);

// The row's background over all its columns; nothing keeps the window colour.
void SetRowBackground(QTreeWidgetItem& item, std::optional<TColor> color);
// The row's background as set, nothing for the window colour.
std::optional<TColor> RowBackground(const QTreeWidgetItem& item);

// The record ID a row carries.
std::int32_t RowID(const QTreeWidgetItem& item);
void SetRowID(QTreeWidgetItem& item, std::int32_t id);
// The selected row's ID, -1 without a selected row.
std::int32_t SelectedRowID(const QTreeWidget& list);
// Selects the row at index (nothing outside the list) and shows it.
void SelectRow(QTreeWidget& list, int index);
// The index of the selected row, -1 without one.
int SelectedRowIndex(const QTreeWidget& list);

// A panel of fixed height whose children are placed by hand.
QWidget* MakeFixedPanel(QWidget* parent, const QString& objectName, int height);
// The title of a dialog: "Segoe UI Semibold", 19 pixels, bold, in a panel of 36.
QLabel* MakeTitlePanel(QWidget* parent, QWidget*& panel);

// The top of a list editor in the dialog's column layout: the title panel, then the
// list ("ListView", columns as MakeReportList), which takes the spare height.
struct TListEditorTop {
    QVBoxLayout* Layout = nullptr;
    QLabel* Title = nullptr;
    QTreeWidget* List = nullptr;
};
TListEditorTop MakeListEditorTop(QWidget& dialog, std::initializer_list<int> widths);
// The bottom of a list editor, added to layout: a panel with the default Close button
// at its right.
QPushButton* AddClosePanel(QWidget& dialog, QVBoxLayout& layout);

// A label of an edit panel, 24 pixels high.
QLabel* MakePanelLabel(QWidget* panel, const char* objectName, int left, int top, int width);
// The Add, Update and Delete buttons of an edit panel, side by side from left, 32
// pixels high; Enter in the panel's fields presses none of them.
void MakeEditButtons(QWidget* panel, int left, int top, int width, QPushButton*& add,
                     QPushButton*& update, QPushButton*& remove);
// The up and down arrow buttons right of beside, as high as it.
void MakeReorderButtons(QWidget* panel, const QPushButton& beside, QPushButton*& up,
                        QPushButton*& down);
// Runs the texts of Add, Update, Delete and Close through the text table.
void SetEditButtonTexts(QPushButton& add, QPushButton& update, QPushButton& remove,
                        QPushButton& close);

// The name box "EditName" of an edit panel; it takes no more than a name may hold.
QLineEdit* MakeNameEdit(QWidget* panel);
// What a name box holding `before` holds once it was given `after`: when after is
// longer than a name may be, what went in (told by whole characters, not units) cut
// to the whole characters that fit, and before as it was when none of them fits.
QString FittedName(const QString& before, const QString& after);
// The trimmed name the box holds; false, with the focus in the box, for none.
bool ReadName(QLineEdit& edit, QString& name);
// The selected row's ID; -1 after telling the planner to select a row first.
std::int32_t RequireSelectedRowID(const QTreeWidget& list);

// What deleting a subject or a teacher takes with it: its loads and their hours per
// cycle, every load in full.
struct TLoadsShare {
    std::int32_t Loads = 0;
    std::int32_t Hours = 0;
    friend bool operator==(const TLoadsShare&, const TLoadsShare&) = default;
};
TLoadsShare SubjectLoadsShare(const TScheduleInput& input, std::int32_t subjectID);
TLoadsShare TeacherLoadsShare(const TScheduleInput& input, std::int32_t teacherID);
// Asks before a delete: "Delete selected item?" for a record without loads, else the
// warning of withLoadsRow, which names the loads and hours that go too. True for Yes.
bool ConfirmDeleteWithLoads(int withLoadsRow, TLoadsShare share);

// Puts label at labelLeft and the field at fieldLeft, or further right when the
// label's text needs it; the field keeps its right edge when keepRight is set, else
// its width. Returns the field's right edge (exclusive).
int PlaceLabelled(QLabel& label, QWidget& field, int labelLeft, int fieldLeft, int top,
                  bool keepRight = false);

// Runs an edit of the project's input, an exception ending in an error box. The edit
// sets changed once it has changed the input; when it raises after that, the project
// is marked modified and refresh runs, so the list shows what the input holds.
void GuardedInputEdit(TKorvane_Project& project, const std::function<void(bool& changed)>& edit,
                      const std::function<void()>& refresh);
// Moves the selected row step rows on (nothing past either end) by swapping the IDs of
// the two records throughout the project, and keeps the moved record selected.
void MoveSelectedRow(TKorvane_Project& project, QTreeWidget& list, int step,
                     const std::function<void(std::int32_t a, std::int32_t b)>& swapIDs,
                     const std::function<void()>& refresh);

}  // namespace korvane
