#pragma once
// The teaching-load editor: which teacher teaches which subject to which class for
// how many hours per cycle, by class (one row per class-subject pair with up to four
// teachers, two or more splitting the class into groups), by teacher (one row per
// load) or all loads read-only. Every change goes into the project's input at once.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/KorvaneCanvas.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

namespace korvane {

class TKorvane_Project;
struct TPairEdit;
struct TLoad;

enum TViewMode : std::uint8_t { vmByClass = 0, vmByTeacher, vmAll };

// The font colours of a class's hour total.
inline constexpr TColor kTotalRedColor = 0x0000C0;     // red 192
inline constexpr TColor kTotalOrangeColor = 0x0064DC;  // red 220, green 100
inline constexpr TColor kTotalGreenColor = 0x008000;   // green 128

class TFormEditWorkload : public QDialog {
  public:
    // Without a project every button does nothing.
    explicit TFormEditWorkload(TKorvane_Project* project, QWidget* parent = nullptr);

    TViewMode Mode() const { return fMode; }

    void FormShow();
    void ComboModeChange();
    void ComboSelectorChange() { RefreshList(); }
    void ListViewSelectItem();
    void BtnAddClick();
    void BtnUpdateClick();
    void BtnDeleteClick();
    void BtnCloseClick() { done(QDialog::Accepted); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void BuildTopPanel(QWidget* panel);
    void BuildEditPanel();
    void FillEditCombos();
    void ApplyView();
    void BuildColumns();
    void ApplyVisibility();
    void FillSelector();
    void RefreshList();
    void RefreshByClass();
    void RefreshByTeacher();
    void RefreshAll();
    void SetTotal(const QString& text, std::optional<TColor> color);
    void SelectPairRow(std::int32_t subjectID);
    void SelectLoadRow(std::int32_t position);
    TPairEdit PanelPair(std::int32_t subjectID, bool chooseRoom) const;
    TLoad PanelLoad() const;
    // Runs an action on the input: a refusal shows its text, a change marks the
    // project modified and refreshes the list, an exception is shown and the list
    // still follows what the input holds.
    void RunAction(const std::function<int(bool& changed)>& action);
    bool Editable() const;

    TKorvane_Project* fProject;
    TViewMode fMode = vmByClass;
    // Set when the planner picks a room after selecting a row: only then does Update
    // write the pair's requirement (the combo cannot show a class's own room).
    bool fRoomPicked = false;

    QLabel* LabelTitle = nullptr;
    QLabel* LabelMode = nullptr;
    QComboBox* ComboMode = nullptr;
    QLabel* LabelSelector = nullptr;
    QComboBox* ComboSelector = nullptr;
    QLabel* LabelTotal = nullptr;
    QTreeWidget* ListView = nullptr;
    QWidget* PanelEdit = nullptr;
    QLabel* LabelSubject = nullptr;
    QComboBox* ComboSubject = nullptr;
    QLabel* LabelHours = nullptr;
    QSpinBox* SpinHours = nullptr;
    QLabel* LabelTeachers = nullptr;
    std::vector<QComboBox*> fTeacherCombos;  // ComboT1 to ComboT4
    QLabel* LabelClassEdit = nullptr;
    QComboBox* ComboClassEdit = nullptr;
    QLabel* LabelRoom = nullptr;
    QComboBox* ComboRoom = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClose = nullptr;
};

}  // namespace korvane
