#pragma once
// A status bar of text panels laid side by side from x = 0, with a mouse-down
// callback that gets the button and the x position in the bar. The panels after
// the first have fixed widths; the first takes what they leave of the bar, at
// least its own width.

#include <QStatusBar>
#include <functional>
#include <vector>

class QLabel;

namespace korvane {

class TStatusBar : public QStatusBar {
  public:
    TStatusBar(QWidget* parent, const std::vector<int>& panelWidths);

    int PanelCount() const { return static_cast<int>(fPanels.size()); }
    int PanelWidth(int index) const;
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    QLabel* Panel(int index) const;

    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

  private:
    void LayoutPanels();
    std::vector<int> fWidths;
    std::vector<QLabel*> fPanels;
};

}  // namespace korvane
