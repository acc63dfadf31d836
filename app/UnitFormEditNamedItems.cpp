#include "app/UnitFormEditNamedItems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

std::vector<TNamedItemRec> SortedNamedItems(std::vector<TNamedItemRec> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TNamedItemRec& a, const TNamedItemRec& b) { return a.ID < b.ID; });
    return items;
}

TFormEditNamedItems::TFormEditNamedItems(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormEditNamedItems"));
    setFont(EditorFont(15));
    setSizeGripEnabled(true);
    BuildControls();
    resize(560, 480);
}

void TFormEditNamedItems::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* panelTop = nullptr;
    LabelTitle = MakeTitlePanel(this, panelTop);
    layout->addWidget(panelTop);

    ListView = MakeReportList(this, QStringLiteral("ListView"), {60, 320, 0});
    layout->addWidget(ListView, 1);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });

    QWidget* panelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 80);
    LabelName = new QLabel(panelEdit);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setGeometry(8, 8, 46, 24);
    EditName = new QLineEdit(panelEdit);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(56, 8, 492, 24);
    const auto button = [panelEdit](const char* name, int left) {
        auto* b = new QPushButton(panelEdit);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 40, 100, 32);
        b->setAutoDefault(false);
        return b;
    };
    BtnAdd = button("BtnAdd", 56);
    BtnUpdate = button("BtnUpdate", 162);
    BtnDelete = button("BtnDelete", 268);
    layout->addWidget(panelEdit);

    QWidget* panelButtons = MakeFixedPanel(this, QStringLiteral("PanelButtons"), 44);
    auto* buttonsLayout = new QHBoxLayout(panelButtons);
    buttonsLayout->setContentsMargins(8, 6, 12, 6);
    buttonsLayout->addStretch(1);
    BtnClose = new QPushButton(panelButtons);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setFixedSize(100, 32);
    BtnClose->setDefault(true);
    buttonsLayout->addWidget(BtnClose);
    layout->addWidget(panelButtons);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnAddClick(); }); });
    connect(BtnUpdate, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnUpdateClick(); }); });
    connect(BtnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnDeleteClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

void TFormEditNamedItems::Setup(const QString& title, TGetNamedItems getItems,
                                TAddNamedItem addItem, TUpdateNamedItem updateItem,
                                TRemoveNamedItem removeItem, TNamedItemsChanged onChanged) {
    setWindowTitle(title);
    LabelTitle->setText(title);
    fGetItems = std::move(getItems);
    fAddItem = std::move(addItem);
    fUpdateItem = std::move(updateItem);
    fRemoveItem = std::move(removeItem);
    fOnChanged = std::move(onChanged);
}

void TFormEditNamedItems::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormEditNamedItems::FormShow() {
    LabelName->setText(TextOf(36) + ":");
    BtnAdd->setText(TextOf(32));
    BtnUpdate->setText(TextOf(33));
    BtnDelete->setText(TextOf(34));
    BtnClose->setText(TextOf(35));
    SetColumnCaptions(*ListView, {TextOf(44), TextOf(36), TextOf(43)});
    PlaceLabelled(*LabelName, *EditName, 8, 56, 8, true);
    RefreshList();
    EditName->setFocus();
}

void TFormEditNamedItems::RefreshList() {
    if (!fGetItems) return;
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    fItemColors.clear();
    for (const TNamedItemRec& rec : SortedNamedItems(fGetItems())) {
        auto* item = new QTreeWidgetItem(ListView, {QString::number(rec.ID), rec.Name, rec.Info});
        SetRowID(*item, rec.ID);
        if (rec.BgColor != 0) fItemColors[rec.ID] = rec.BgColor;
        ListViewCustomDrawItem(*item);
    }
    ListView->setUpdatesEnabled(true);
}

void TFormEditNamedItems::ListViewCustomDrawItem(QTreeWidgetItem& item) const {
    const auto it = fItemColors.find(RowID(item));
    SetRowBackground(item, it == fItemColors.end() ? std::nullopt : std::optional(it->second));
}

void TFormEditNamedItems::ListViewSelectItem() {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    if (!selected.isEmpty()) EditName->setText(selected.front()->text(1));
}

std::int32_t TFormEditNamedItems::SelectedItemID() const {
    return SelectedRowID(*ListView);
}

void TFormEditNamedItems::Changed() {
    if (fOnChanged) fOnChanged();
}

void TFormEditNamedItems::BtnAddClick() {
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        EditName->setFocus();
        return;
    }
    if (fAddItem) fAddItem(name);
    EditName->clear();
    EditName->setFocus();
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnUpdateClick() {
    const std::int32_t id = SelectedItemID();
    if (id < 0) {
        AppDialogs().Message(TextOf(315));
        return;
    }
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        EditName->setFocus();
        return;
    }
    if (fUpdateItem) fUpdateItem(id, name);
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnDeleteClick() {
    const std::int32_t id = SelectedItemID();
    if (id < 0) {
        AppDialogs().Message(TextOf(315));
        return;
    }
    if (!AppDialogs().AskYesNo(TextOf(316))) return;
    if (fRemoveItem) fRemoveItem(id);
    EditName->clear();
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnCloseClick() {
    accept();
}

}  // namespace korvane
