#pragma once
// The modal dialog in which the planner lists, adds, renames, deletes and reorders
// the teachers of a project and sets their target hours per cycle. Each row compares
// the teacher's assigned hours with the target. Changes go into the input at once.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/UnitVyTableInput.h"
#include "platform/KorvaneCanvas.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class TKorvane_Project;

// Every load of the teacher in full, split groups included.
std::int32_t TeacherLoadHours(const TScheduleInput& input, std::int32_t teacherID);
// How far the assigned hours may miss the target: a tenth of it, at least 1.
std::int32_t TeacherTolerance(std::int32_t target);
// Red without load or above target + tolerance, orange below target - tolerance,
// green in between; nothing (the window colour) for a teacher with load and no target.
std::optional<TColor> TeacherRowColor(std::int32_t assigned, std::int32_t target);
// The target column: "—" for no target.
QString TeacherTargetText(std::int32_t target);

class TFormEditTeachers : public QDialog {
  public:
    // Without a project every button does nothing.
    explicit TFormEditTeachers(TKorvane_Project* project, QWidget* parent = nullptr);

    void FormShow();
    void RefreshList();
    std::int32_t SelectedTeacherID() const;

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
    void BuildReorderButtons();
    void ListViewCustomDrawItem(QTreeWidgetItem& item) const;
    void ListViewSelectItem();
    void MoveSelected(int step);
    void GuardedEdit(const std::function<void(bool& changed)>& edit);

    TKorvane_Project* fProject;

    QLabel* LabelTitle = nullptr;
    QTreeWidget* ListView = nullptr;
    QWidget* PanelEdit = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QLabel* LabelTarget = nullptr;
    QSpinBox* SpinTarget = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* fBtnUp = nullptr;
    QPushButton* fBtnDown = nullptr;
};

}  // namespace korvane
