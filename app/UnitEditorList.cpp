#include "app/UnitEditorList.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <algorithm>

#include "document/KorvaneClasses.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {
namespace {

constexpr int kRowIDRole = Qt::UserRole;
const QColor kGridLineColor(0xD8, 0xD8, 0xD8);

// Qt's item views have no grid lines; each cell draws its right and bottom edge.
class TGridLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(kGridLineColor);
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

}  // namespace

QFont EditorFont(int pixelHeight, bool bold, const QString& family) {
    QFont font(SubstituteFontFamily(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QTreeWidget* MakeReportList(QWidget* parent, const QString& objectName,
                            std::initializer_list<int> widths) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(new TGridLineDelegate(list));
    list->setColumnCount(static_cast<int>(widths.size()));
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    int column = 0;
    for (const int width : widths) {
        if (width > 0) list->setColumnWidth(column, width);
        ++column;
    }
    // The selection stays as visible as when the list has the focus.
    QPalette palette = list->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list->setPalette(palette);
    return list;
}

void SetColumnCaptions(QTreeWidget& list, std::initializer_list<QString> captions) {
    QStringList labels;
    for (const QString& caption : captions) {
        if (labels.size() == list.columnCount()) break;
        labels << caption;
    }
    list.setHeaderLabels(labels);
    const QFontMetrics metrics(list.header()->font());
    for (int c = 0; c + 1 < labels.size(); ++c) {
        const int needed = metrics.horizontalAdvance(labels[c]) + 16;
        if (list.columnWidth(c) < needed) list.setColumnWidth(c, needed);
    }
}

int PlaceLabelled(QLabel& label, QWidget& field, int labelLeft, int fieldLeft, int top,
                  bool keepRight) {
    const int labelWidth = label.sizeHint().width();
    label.setGeometry(labelLeft, top, labelWidth, field.height());
    const QRect old = field.geometry();
    const int left = std::max(fieldLeft, labelLeft + labelWidth + 6);
    const int width = keepRight ? old.left() + old.width() - left : old.width();
    field.setGeometry(left, top, width, old.height());
    return left + width;
}

void SetRowBackground(QTreeWidgetItem& item, std::optional<TColor> color) {
    const QBrush brush = color ? QBrush(ToQColor(*color)) : QBrush();
    for (int c = 0; c < item.columnCount(); ++c) item.setBackground(c, brush);
}

std::optional<TColor> RowBackground(const QTreeWidgetItem& item) {
    const QBrush brush = item.background(0);
    if (brush.style() == Qt::NoBrush) return std::nullopt;
    return FromQColor(brush.color());
}

std::int32_t RowID(const QTreeWidgetItem& item) {
    return item.data(0, kRowIDRole).toInt();
}

void SetRowID(QTreeWidgetItem& item, std::int32_t id) {
    item.setData(0, kRowIDRole, id);
}

std::int32_t SelectedRowID(const QTreeWidget& list) {
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : RowID(*selected.front());
}

void SelectRow(QTreeWidget& list, int index) {
    QTreeWidgetItem* item = list.topLevelItem(index);
    if (item == nullptr) return;
    list.setCurrentItem(item);
    item->setSelected(true);
    list.scrollToItem(item);
}

int SelectedRowIndex(const QTreeWidget& list) {
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.indexOfTopLevelItem(selected.front());
}

QWidget* MakeFixedPanel(QWidget* parent, const QString& objectName, int height) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    panel->setFixedHeight(height);
    return panel;
}

QLabel* MakeTitlePanel(QWidget* parent, QWidget*& panel) {
    panel = MakeFixedPanel(parent, QStringLiteral("PanelTop"), 36);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(12, 8, 12, 0);
    auto* title = new QLabel(panel);
    title->setObjectName(QStringLiteral("LabelTitle"));
    title->setFont(EditorFont(19, true, QStringLiteral("Segoe UI Semibold")));
    layout->addWidget(title);
    return title;
}

void GuardedInputEdit(TKorvane_Project& project, const std::function<void(bool& changed)>& edit,
                      const std::function<void()>& refresh) {
    bool changed = false;
    if (RunGuarded([&] { edit(changed); }) || !changed) return;
    project.SetIsModified(true);
    refresh();
}

}  // namespace korvane
