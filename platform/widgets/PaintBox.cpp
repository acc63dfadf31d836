#include "platform/widgets/PaintBox.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtDebug>
#include <exception>

#include "platform/widgets/RunGuarded.h"

namespace korvane {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
    if (!OnPaint) return;
    fPaintRect = event->rect();
    QPainter painter(this);
    // A box here would be painted over and raised again at once: a failed paint
    // leaves the area as it is and says so on the log.
    try {
        OnPaint(*this, painter);
    } catch (const std::exception& e) {
        qWarning("Paint failed: %s", e.what());
    } catch (...) {
        qWarning("Paint failed.");
    }
}

namespace {

void RunMouse(const std::function<void(TPaintBox&, QMouseEvent&)>& handler, TPaintBox& box,
              QMouseEvent* event) {
    if (handler) RunGuarded([&] { handler(box, *event); });
}

}  // namespace

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    RunMouse(OnMouseDown, *this, event);
}
void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    RunMouse(OnMouseMove, *this, event);
}
void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    RunMouse(OnMouseUp, *this, event);
}
void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    RunMouse(OnDblClick, *this, event);
}

void TPaintBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (OnMouseLeave) RunGuarded([&] { OnMouseLeave(*this); });
}

}  // namespace korvane
