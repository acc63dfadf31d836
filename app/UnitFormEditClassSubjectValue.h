#pragma once
// One modal dialog for the values kept per class and subject: the early-hour weights,
// the consecutive-lesson policies, and a read-only list of the splits into groups.
// Changes go into the project's input at once.

#include <QDialog>
#include <QString>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace korvane {

class TKorvane_Project;

enum TPrefMode : std::uint8_t { pmEarlyPref = 0, pmConsecutive, pmSplit };

// A finite decimal number (sign, digits, one decimal point or comma, an optional
// exponent; blanks around it ignored); anything else is 1.0.
double ParseWeight(const QString& text);
// At least one and at most three decimals: 3 gives "3.0", 0.12345 "0.123".
QString FormatWeight(double weight);
// The policy's text, empty for a value outside the enumeration.
QString PolicyText(int policy);

class TFormEditClassSubjectValue : public QDialog {
  public:
    // Without a project every button does nothing.
    explicit TFormEditClassSubjectValue(TKorvane_Project* project, QWidget* parent = nullptr);

    void Setup(TPrefMode mode);
    TPrefMode Mode() const { return fMode; }

    void BtnAddClick();
    void BtnUpdateClick() { BtnAddClick(); }
    void BtnDeleteClick();
    void BtnClearGlobalClick();

  private:
    void BuildControls();
    void FillCombos();
    void FillList();
    void ListSelectItem();
    std::int32_t ComboID(const QComboBox& combo) const;
    void Modified();

    TKorvane_Project* fProject;
    TPrefMode fMode = pmEarlyPref;

    QLabel* fTitleLbl = nullptr;
    QTreeWidget* fListView = nullptr;
    QLabel* fLblClass = nullptr;
    QComboBox* fComboClass = nullptr;
    QLabel* fLblSubject = nullptr;
    QComboBox* fComboSubject = nullptr;
    QLabel* fLblValue = nullptr;
    QLineEdit* fEditWeight = nullptr;
    QComboBox* fComboPolicy = nullptr;
    QPushButton* fBtnAdd = nullptr;
    QPushButton* fBtnUpdate = nullptr;
    QPushButton* fBtnDelete = nullptr;
    QPushButton* fBtnClearGlobal = nullptr;
    QPushButton* fBtnClose = nullptr;
};

}  // namespace korvane
