#pragma once
// A small ribbon: a bar manager owns large buttons (32-pixel icon, caption under
// it, hint as tool tip) and bars that hold them; the ribbon shows tabs of groups,
// each group showing one bar with the bar's caption under it. Also the program's
// look and feel: whatever skin name is stored, the Fusion style with one light
// palette, and the hint pauses.

#include <QKeySequence>
#include <QPalette>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <vector>

class QLabel;
class QHBoxLayout;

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

  private:
    TBarManager& fManager;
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

  private:
    QString fCaption;
    QHBoxLayout* fLayout;
    std::vector<TBarLargeButton*> fButtons;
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

  private:
    QWidget& fOwner;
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

  private:
    TBar* fBar = nullptr;
    QLabel* fCaption;
};

class TRibbon;

class TRibbonTab : public QWidget {
  public:
    TRibbonTab(TRibbon& ribbon, QWidget* parent);
    QString Caption() const { return fCaption; }
    void SetCaption(const QString& caption);
    TRibbonTabGroup& AddGroup(const QString& objectName);
    const std::vector<TRibbonTabGroup*>& Groups() const { return fGroups; }

  protected:
    // A tab narrower than its groups cuts them off at the right instead of
    // squeezing every caption or widening the window.
    QSize minimumSizeHint() const override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void PlaceContent();
    TRibbon& fRibbon;
    QString fCaption;
    QWidget* fContent;
    QHBoxLayout* fLayout;
    std::vector<TRibbonTabGroup*> fGroups;
};

class TRibbon : public QTabWidget {
  public:
    TRibbon(QWidget* parent, TBarManager& manager);
    TRibbonTab& AddTab(const QString& objectName);
    const std::vector<TRibbonTab*>& Tabs() const { return fTabs; }
    TBarManager& BarManager() const { return fManager; }

  private:
    TBarManager& fManager;
    std::vector<TRibbonTab*> fTabs;
};

// The caption as the button shows it: a caption wider than maxWidth pixels is
// broken onto two lines at the blank that gives the narrower block; '&' shows as itself.
QString LargeButtonText(const QString& caption, const QFontMetrics& metrics, int maxWidth);

// Fusion with the light palette for any skin name; the name is kept.
void ApplyLookAndFeel(const QString& skinName);
QString CurrentSkinName();
QPalette LightPalette();

// How long the pointer rests before a hint shows, and how long it stays.
void SetHintPauses(int pauseMs, int hidePauseMs);
int HintPause();
int HintHidePause();

}  // namespace korvane
