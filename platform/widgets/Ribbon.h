#pragma once
// A small ribbon: a bar manager owns large buttons (32-pixel icon, caption under
// it, hint as tool tip) and bars that hold them; the ribbon shows tabs of groups,
// each group showing one bar with the bar's caption under it. A tab too narrow for
// its groups turns them, from the right, into small buttons (16-pixel icon, caption
// beside it, three to a column), and reaches the buttons that still do not fit
// through an overflow button at its right end: no command is ever out of reach.
// Also the program's
// look and feel: whatever skin name is stored, the Fusion style with one light
// palette, and the hint pauses.

#include <QKeySequence>
#include <QPalette>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;

namespace korvane {

class TImageList;
class TBarManager;

class TBarLargeButton : public QToolButton {
  public:
    TBarLargeButton(TBarManager& manager, QWidget* parent);

    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    int ImageIndex() const { return fImageIndex; }
    void SetImageIndex(int index);
    // A key that clicks the button while its window is active and it is enabled.
    QKeySequence ShortCut() const { return fShortCut; }
    void SetShortCut(const QKeySequence& key);
    // Runs guarded: an exception ends in an error box.
    std::function<void()> OnClick;

    void RefreshImage();
    TBarManager& Manager() const { return fManager; }
    // Small: icon 16 with the caption on one line beside it; large: icon 32, caption under it.
    bool Small() const { return fSmall; }
    void SetSmall(bool small);

  private:
    void ShowCaption();
    TBarManager& fManager;
    bool fSmall = false;
    QString fCaption;
    int fImageIndex = -1;
    QKeySequence fShortCut;
    QAction* fShortCutAction = nullptr;
};

class TBar : public QWidget {
  public:
    explicit TBar(QWidget* parent);

    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    void AddButton(TBarLargeButton& button);
    const std::vector<TBarLargeButton*>& Buttons() const { return fButtons; }
    std::function<void()> OnCaptionChanged;

    // Shows the first `shown` buttons, large in a row or small three to a column; the
    // others are hidden (the tab's overflow menu reaches them).
    void Arrange(bool small, int shown);
    bool Small() const { return fSmall; }
    int ShownCount() const { return fShown; }
    // The width the arrangement needs, from the buttons' size hints.
    int ArrangedWidth(bool small, int shown) const;

  private:
    void PlaceButtons();
    QString fCaption;
    QGridLayout* fLayout;
    std::vector<TBarLargeButton*> fButtons;
    bool fSmall = false;
    int fShown = 0;
};

// Owns every button and bar (through the owner window, as Qt children).
class TBarManager : public QObject {
  public:
    explicit TBarManager(QWidget& owner);

    TBarLargeButton& AddLargeButton(const QString& objectName);
    TBar& AddBar(const QString& objectName);
    const std::vector<TBarLargeButton*>& LargeButtons() const { return fButtons; }
    const std::vector<TBar*>& Bars() const { return fBars; }

    // Not owned; the buttons take their images from it.
    const TImageList* LargeImages() const { return fLargeImages; }
    void SetLargeImages(const TImageList* images);
    QFont BarFont() const { return fFont; }
    void SetBarFont(const QFont& font);
    QWidget& Owner() const { return fOwner; }
    // The size the button asks for when large or small, whichever it shows now.
    QSize ButtonSizeHint(const TBarLargeButton& button, bool small) const;

  private:
    QWidget& fOwner;
    std::unique_ptr<QToolButton> fMeasure;  // never shown: measures either look
    const TImageList* fLargeImages = nullptr;
    QFont fFont;
    std::vector<TBarLargeButton*> fButtons;
    std::vector<TBar*> fBars;
};

class TRibbonTabGroup : public QWidget {
  public:
    explicit TRibbonTabGroup(QWidget* parent);
    TBar* ToolBar() const { return fBar; }
    void SetToolBar(TBar& bar);
    QString Caption() const;
    // The group's width with its bar arranged so (its caption may be the wider part).
    int ArrangedWidth(bool small, int shown) const;
    // Shown with at least one button; the separator before it follows it.
    void Arrange(bool small, int shown);
    void SetSeparator(QWidget* separator) { fSeparator = separator; }
    QWidget* Separator() const { return fSeparator; }

  private:
    TBar* fBar = nullptr;
    QLabel* fCaption;
    QWidget* fSeparator = nullptr;
};

class TRibbon;

class TRibbonTab : public QWidget {
  public:
    TRibbonTab(TRibbon& ribbon, QWidget* parent);
    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    TRibbonTabGroup& AddGroup(const QString& objectName);
    const std::vector<TRibbonTabGroup*>& Groups() const { return fGroups; }
    // The buttons the tab has no room for, in ribbon order; the overflow button's menu
    // lists them.
    std::vector<TBarLargeButton*> OverflowButtons() const;
    QToolButton* OverflowButton() const { return fOverflow; }
    QMenu* OverflowMenu() const { return fOverflowMenu; }
    // How often the tab has placed its groups: once per change of size or content.
    int LayoutPasses() const { return fLayoutPasses; }

  protected:
    // A tab narrower than its groups cuts them off at the right instead of
    // squeezing every caption or widening the window.
    QSize minimumSizeHint() const override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // How far the groups give way: the last `smallGroups` groups are small and the
    // last `overflowing` buttons of the tab are in the overflow menu.
    struct TFit {
        int SmallGroups = 0;
        int Overflowing = 0;
        bool operator==(const TFit&) const = default;
    };
    int ButtonCount() const;
    int FitWidth(const TFit& fit) const;
    TFit FitFor(int width) const;
    void ApplyFit(const TFit& fit);
    void PlaceContent();
    void FillOverflowMenu();
    TRibbon& fRibbon;
    QString fCaption;
    QWidget* fContent;
    QHBoxLayout* fLayout;
    QToolButton* fOverflow;
    QMenu* fOverflowMenu;
    std::vector<TRibbonTabGroup*> fGroups;
    TFit fFit;
    bool fPlacing = false;
    int fLayoutPasses = 0;
};

class TRibbon : public QTabWidget {
  public:
    TRibbon(QWidget* parent, TBarManager& manager);
    TRibbonTab& AddTab(const QString& objectName);
    const std::vector<TRibbonTab*>& Tabs() const { return fTabs; }
    TBarManager& BarManager() const { return fManager; }
    // The tool tip of every tab's overflow button.
    QString OverflowHint() const { return fOverflowHint; }
    void SetOverflowHint(const QString& hint);

  private:
    TBarManager& fManager;
    QString fOverflowHint;
    std::vector<TRibbonTab*> fTabs;
};

// The caption as the button shows it: a caption wider than maxWidth pixels is
// broken onto two lines at the blank that gives the narrower block; '&' shows as itself.
QString LargeButtonText(const QString& caption, const QFontMetrics& metrics, int maxWidth);
// The caption as a small button or a menu entry shows it: one line, '&' as itself.
QString SmallButtonText(const QString& caption);

// Fusion with the light palette for any skin name; the name is kept.
void ApplyLookAndFeel(const QString& skinName);
QString CurrentSkinName();
QPalette LightPalette();

// How long the pointer rests before a hint shows, and how long it stays.
void SetHintPauses(int pauseMs, int hidePauseMs);
int HintPause();
int HintHidePause();

}  // namespace korvane
