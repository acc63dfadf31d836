#pragma once
// The modal dialog in which the planner lists, adds, changes, deletes and reorders
// the classes of a project. Each row is coloured by how the class's load fits the
// hours its days allow. Changes go into the project's input at once.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "engine/UnitVyTableInput.h"
#include "platform/KorvaneCanvas.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class TKorvane_Project;

// Seven characters, Monday first: the day's letter, or "·" for a day off.
QString WorkingDaysText(TWeekDays days);
// Per subject the largest load of the class, summed: the loads of one subject with
// several teachers are groups taught at the same time.
std::int32_t ClassLoadHours(const TScheduleInput& input, std::int32_t classID);
// Working days x the daily maximum x the weeks of the cycle.
std::int32_t ClassCapacityHours(const TScheduleInput& input, const TClassInfo& cls);
// Working days x the daily minimum x the weeks of the cycle.
std::int32_t ClassMinimumHours(const TScheduleInput& input, const TClassInfo& cls);
// Red for no load or over capacity, orange under the minimum, green otherwise.
TColor ClassRowColor(const TScheduleInput& input, const TClassInfo& cls);
// "Shift n", or "No shift" for 0.
QString ShiftText(std::int32_t shift);

class TFormEditClasses : public QDialog {
  public:
    // Without a project every button does nothing.
    explicit TFormEditClasses(TKorvane_Project* project, QWidget* parent = nullptr);

    void FormShow();
    void RefreshList();

    TWeekDays GetCheckedDays() const;
    void SetCheckedDays(TWeekDays days);
    std::int32_t SelectedShift() const;
    void SelectShift(std::int32_t shift);
    std::int32_t SelectedClassID() const;

    void BtnAddClick();
    void BtnUpdateClick();
    void BtnDeleteClick();
    void BtnUpClick();
    void BtnDownClick();
    void BtnCloseClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildShiftControls();
    void BuildReorderButtons();
    void LayoutEditPanel();
    void ListViewCustomDrawItem(QTreeWidgetItem& item) const;
    void ListViewSelectItem();
    // Name, days and the daily range as the boxes hold them; false (after the focus or
    // a message) when they are refused.
    bool ReadEdits(TClassInfo& info);
    void MoveSelected(int step);
    // An exception half-way may leave the input changed: keep the list and the
    // modified mark in step with it.
    void GuardedEdit(const std::function<void(bool& changed)>& edit);

    TKorvane_Project* fProject;
    bool fShiftControlsShown = false;
    // A shift item chosen since the row was selected; Update writes the stored shift
    // otherwise, which the combo may lack after the shift count went down.
    bool fShiftPicked = false;

    QLabel* LabelTitle = nullptr;
    QTreeWidget* ListView = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelDays = nullptr;
    std::array<QCheckBox*, kDaysPerWeek> fDayBoxes{};
    QLabel* LabelMin = nullptr;
    QSpinBox* SpinMin = nullptr;
    QLabel* LabelMax = nullptr;
    QSpinBox* SpinMax = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClose = nullptr;
    QWidget* PanelEdit = nullptr;
    QLabel* fLabelShift = nullptr;
    QComboBox* fComboShift = nullptr;
    QPushButton* fBtnUp = nullptr;
    QPushButton* fBtnDown = nullptr;
};

}  // namespace korvane
