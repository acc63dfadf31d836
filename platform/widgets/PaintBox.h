#pragma once
// A mouse-tracking widget whose painting and mouse handling are callbacks of its
// owner: the stand-in for a paint box on a form.

#include <QWidget>
#include <functional>

class QPainter;

namespace korvane {

class TPaintBox : public QWidget {
  public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // Called from paintEvent with a painter on the widget; exceptions are caught
    // there (a paint event never raises).
    std::function<void(TPaintBox& sender, QPainter& painter)> OnPaint;
    std::function<void(TPaintBox& sender, QMouseEvent& event)> OnMouseDown;
    std::function<void(TPaintBox& sender, QMouseEvent& event)> OnMouseMove;
    std::function<void(TPaintBox& sender, QMouseEvent& event)> OnMouseUp;
    std::function<void(TPaintBox& sender, QMouseEvent& event)> OnDblClick;
    std::function<void(TPaintBox& sender)> OnMouseLeave;
    // Free for the owner (a sheet index, say).
    int Tag = -1;
    // The part of the box the paint in progress redraws (the whole box or less).
    QRect PaintRect() const { return fPaintRect; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QRect fPaintRect;
};

}  // namespace korvane
