/*
 * Builds one sunken label per configured width and lays the labels out left to right across the
 * bar, redoing the layout on every resize so that the first panel takes up the change. Text is set
 * and read by index, and an index out of range is ignored. A mouse press goes to OnMouseDown
 * through RunGuarded and is then accepted.
 */
#include "platform/widgets/StatusBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>

#include "platform/widgets/RunGuarded.h"

namespace korvane {

TStatusBar::TStatusBar(QWidget* parent, const std::vector<int>& panelWidths)
    : QStatusBar(parent), fWidths(panelWidths) {
    setSizeGripEnabled(false);
    for (size_t i = 0; i < fWidths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setContentsMargins(4, 0, 4, 0);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);

        fPanels.push_back(panel);
    }
    LayoutPanels();
}

int TStatusBar::PanelWidth(int index) const {
    if (index < 0 || index >= PanelCount()) return 0;
    if (index > 0) return fWidths[size_t(index)];
    // The first panel takes the width the others leave, and never less than its own.
    const int others = std::accumulate(fWidths.begin() + 1, fWidths.end(), 0);
    // For example, widths {100, 80, 60} in a 500-pixel bar give the first panel max(100, 500 -
    // 140) = 360; in a 200-pixel bar it keeps its 100 and the panels run past the right edge.
    return std::max(fWidths[0], width() - others);
}

QLabel* TStatusBar::Panel(int index) const {
    return index >= 0 && index < PanelCount() ? fPanels[size_t(index)] : nullptr;
}

QString TStatusBar::PanelText(int index) const {
    const QLabel* panel = Panel(index);
    return panel ? panel->text() : QString();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
    if (QLabel* panel = Panel(index)) {
        panel->setText(text);
        panel->setToolTip(text);  // a long path is cut off by the panel
    }
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        RunGuarded([&] { OnMouseDown(event->button(), at.x(), at.y()); });
    }
    event->accept();
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    LayoutPanels();
}

QSize TStatusBar::sizeHint() const {
    // The height follows the font, plus 8 pixels; the width is the status bar's own hint.
    const int height = fontMetrics().height() + 8;
    return {QStatusBar::sizeHint().width(), height};
}

void TStatusBar::LayoutPanels() {
    int x = 0;
    for (size_t i = 0; i < fPanels.size(); ++i) {
        const int panelWidth = PanelWidth(static_cast<int>(i));
        // Each panel fills the bar's full height, and x accumulates, so the panels abut with no
        // gap between them.
        fPanels[i]->setGeometry(x, 0, panelWidth, height());
        x += panelWidth;
    }
}

}  // namespace korvane
