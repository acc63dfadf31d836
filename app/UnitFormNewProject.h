#pragma once
// The dialog that collects a project's parameters: name, cycle form, hours per day,
// rooms, lesson times and breaks, the solver quality with its limits, what the cards
// show, and the shifts. New shows it empty; Project settings fills it from the current
// project first (LoadFromProject). The dialog changes nothing itself: the caller reads
// its properties after it was accepted.

#include <QDialog>
#include <cstdint>
#include <vector>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableTypes.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;
class QWidget;

namespace korvane {

// One break row: the break after lesson i + 1. Pnl owns the others.
struct TBreakRowRefs {
    QFrame* Pnl = nullptr;
    QFrame* Badge = nullptr;
    QLabel* LblNum = nullptr;
    QLabel* LblDesc = nullptr;
    QSpinBox* Spn = nullptr;
    QLabel* LblUnit = nullptr;
};

// Breaks of this length or more are marked in their rows.
inline constexpr int kLongBreakMinutes = 15;
inline constexpr int kMaxShiftHoursPerDay = 24;

class TFormNewProject : public QDialog {
    Q_OBJECT

  public:
    explicit TFormNewProject(QWidget* owner = nullptr);
    ~TFormNewProject() override;

    // Edit mode: the dialog shows the project's values. Not owned; call before showing.
    void LoadFromProject(TKorvane_Project& project);

    // The answers.
    QString ProjectName() const;
    TFormType FormType() const;
    std::int32_t HoursPerDay() const;
    bool UseRoomMode() const;
    std::int32_t StartTimeMinutes() const;
    std::int32_t LessonDurationMin() const;
    std::vector<std::int32_t> BreakDurations() const;
    TSolverQuality SolverQuality() const;
    std::uint32_t TimeLimitMs() const;
    std::int32_t AnnealingIterations() const;
    std::int64_t MaxBacktrackSteps() const;
    bool ShowTeachers() const;
    bool ShowRoom() const;
    std::int32_t ShiftCount() const;
    std::int32_t Shift1Hours() const;
    std::int32_t Shift2Hours() const;  // 0 below two shifts
    std::int32_t Shift3Hours() const;  // 0 below three shifts

    bool EditMode() const { return fEditMode; }
    bool BuiltOnce() const { return fBuiltOnce; }
    const std::vector<TBreakRowRefs>& Rows() const { return fRows; }

    // The dialog's size within the work area of a screen: its whole layout where it
    // fits, else smaller, its fields scrolling above the buttons.
    void FitToWorkArea(const QRect& workArea);

    // Components, by their names.
    QScrollArea* ScrollBoxContent = nullptr;
    QWidget* PanelContent = nullptr;
    QWidget *PanelTop = nullptr, *PanelEditLeft = nullptr, *PanelEditRight = nullptr,
            *PanelButtons = nullptr, *PanelQuality = nullptr;
    QLabel* LabelTitle = nullptr;
    QFrame *BevelTopSep = nullptr, *BevelMidSep = nullptr;
    QLabel *LabelLeftHeader = nullptr, *LabelName = nullptr, *LabelFormType = nullptr,
           *LabelHours = nullptr, *LabelStartTime = nullptr, *LabelLessonLength = nullptr;
    QLineEdit* EditName = nullptr;
    QComboBox* ComboFormType = nullptr;
    QSpinBox* SpinHours = nullptr;
    QCheckBox* ChkUseRooms = nullptr;
    QTimeEdit* DateStartTime = nullptr;
    QSpinBox* SpinLessonLength = nullptr;
    QLabel *LabelBreaks = nullptr, *LabelBreaksHint = nullptr;
    QScrollArea* ScrollBoxBreaks = nullptr;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;
    QLabel *LabelSolverQuality = nullptr, *LabelQualityHint = nullptr, *LabelTimeLimit = nullptr,
           *LabelAnnealing = nullptr, *LabelBacktrack = nullptr;
    QComboBox* ComboSolverQuality = nullptr;
    QSpinBox *SpinTimeLimitSec = nullptr, *SpinAnnealingIter = nullptr,
             *SpinBacktrackSteps = nullptr;
    QCheckBox *ChkShowTeachers = nullptr, *ChkShowRoom = nullptr;
    QLabel *LabelShiftCount = nullptr, *LabelShift1Hours = nullptr, *LabelShift2Hours = nullptr,
           *LabelShift3Hours = nullptr;
    QSpinBox *SpinShiftCount = nullptr, *SpinShift1Hours = nullptr, *SpinShift2Hours = nullptr,
             *SpinShift3Hours = nullptr;

    // The handlers, public so that tests can follow each step.
    void FormShow();
    void SetDefaults();
    void LoadValuesFromProject();
    void SelectSolverQuality(TSolverQuality quality);
    void ComboSolverQualityChange();
    void ShowQualityPreset();
    void SpinHoursChange();
    void SpinShiftCountChange();
    void SpinShiftHoursChange();
    void UpdateShiftVisibility();
    void SyncHoursFromShifts();
    void RebuildBreakRows();
    void AddBreakRow();
    void RemoveLastBreakRow();
    void RelabelBreakRows();
    void UpdateBreakRowColours(const TBreakRowRefs& row);
    void BreakSpinChange(QSpinBox* sender);
    void BtnOkClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildMainPanels();
    void BuildQualityPanel();
    void BuildCardsAndShifts();
    void SetTabOrder();
    QSpinBox* AddSpin(QWidget* parent, const QString& name, int left, int top, int width,
                      int height, int minimum, int maximum, int value);
    QLabel* AddLabel(QWidget* parent, const QString& name, int left, int top, int width,
                     int height);
    std::int32_t ShiftSum() const;
    void CentreOnMainWindow();

    std::vector<TBreakRowRefs> fRows;
    bool fBuiltOnce = false;
    bool fEditMode = false;
    TKorvane_Project* fInitProject = nullptr;
    TSolverQuality fPrevQuality = sqBalanced;
    QWidget* fBreakRowsHost = nullptr;
};

}  // namespace korvane
