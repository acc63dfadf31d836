#pragma once
// The user-settings dialog: the page designer's snap-grid step and the interface
// language on one tab, the product and its version on the other. Nothing is written
// until Apply; Apply leaves the dialog open.

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "platform/FileVersion.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace korvane {

// The items of the grid-step list stand for 5, 10, 15 and 20 mm; a stored step that
// is none of them shows as 10 mm.
inline constexpr int kGridStepItemsMm[] = {5, 10, 15, 20};
int GridStepItemOfMm(int mm);
// The millimetres of an item; nothing for no item.
std::optional<int> GridStepMmOfItem(int item);

// The About tab's version line: four blanks and "v 1.2.3.4", only the blanks without
// a version.
QString VersionLineText(const std::optional<TFileVersion>& version);

class TFormUserSettings : public QDialog {
    Q_OBJECT

  public:
    // Builds the dialog and loads the stored step and the current language.
    explicit TFormUserSettings(QWidget* owner = nullptr);

    // Writes the step (always) and switches the language (only to another one).
    void Apply();

    QTabWidget* fPageControl = nullptr;
    QWidget* fTabInterface = nullptr;
    QWidget* fTabAbout = nullptr;
    QLabel* fLblGridStep = nullptr;
    QComboBox* fCmbGridStep = nullptr;
    QLabel* fLblLang = nullptr;
    QComboBox* fCmbLang = nullptr;
    QPushButton* fBtnApply = nullptr;
    std::vector<QLabel*> fAboutLabels;
    QWidget* fPanelBottom = nullptr;
    QPushButton* fBtnClose = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildInterfaceTab();
    void BuildAboutTab();
    void BuildBottomPanel();
    void ApplyCaptions();
    void LoadSettings();
};

}  // namespace korvane
