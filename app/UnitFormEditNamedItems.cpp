/*
 * Backs a generic modal list editor for items with an ID and a name. Through Setup the caller
 * supplies callbacks that read, add, rename and remove the items, and one told of each change;
 * SetConfirmDelete may add a delete question. Setup must run before the dialog is shown, because
 * without the read callback the list stays empty. Add, Update and Delete run inside RunGuarded,
 * call their callback when one is set, refill the list from the read callback and then report the
 * change. Rows are sorted by ID and coloured from the records.
 */
#include "app/UnitFormEditNamedItems.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

std::vector<TNamedItemRec> SortedNamedItems(std::vector<TNamedItemRec> items) {
    // A stable sort keeps records with equal IDs in the order the read callback gave them.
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
    // Three widths, for the ID, name and info columns.
    const TListEditorTop top = MakeListEditorTop(*this, {60, 320, 0});
    LabelTitle = top.Title;
    ListView = top.List;
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });

    QWidget* panelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 80);
    LabelName = MakePanelLabel(panelEdit, "LabelName", 8, 8, 46);
    EditName = MakeNameEdit(panelEdit);
    EditName->setGeometry(56, 8, 492, 24);
    MakeEditButtons(panelEdit, 56, 40, 100, BtnAdd, BtnUpdate, BtnDelete);
    top.Layout->addWidget(panelEdit);
    BtnClose = AddClosePanel(*this, *top.Layout);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnAddClick(); }); });
    connect(BtnUpdate, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnUpdateClick(); }); });
    connect(BtnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnDeleteClick(); }); });
    // Close alone is not wrapped in RunGuarded.
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

void TFormEditNamedItems::Setup(const QString& title, TGetNamedItems getItems,
                                TAddNamedItem addItem, TUpdateNamedItem updateItem,
                                TRemoveNamedItem removeItem, TNamedItemsChanged onChanged) {
    // The title is set here, not in FormShow, so it holds across shows. Any callback may be empty:
    // an empty add, update or remove leaves its button only refreshing the list and reporting the
    // change.
    setWindowTitle(title);
    LabelTitle->setText(title);
    fGetItems = std::move(getItems);
    fAddItem = std::move(addItem);
    fUpdateItem = std::move(updateItem);
    fRemoveItem = std::move(removeItem);
    fOnChanged = std::move(onChanged);
}

void TFormEditNamedItems::SetConfirmDelete(TConfirmNamedItemDelete confirmDelete) {
    // When none is set, Delete asks a general yes/no question instead.
    fConfirmDelete = std::move(confirmDelete);
}

void TFormEditNamedItems::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored after being minimised is shown again by the window system: it
    // keeps what the planner typed and selected.
    if (!event->spontaneous()) FormShow();
}

void TFormEditNamedItems::FormShow() {
    LabelName->setText(TextOf(36) + ":");
    SetEditButtonTexts(*BtnAdd, *BtnUpdate, *BtnDelete, *BtnClose);
    SetColumnCaptions(*ListView, {TextOf(44), TextOf(36), TextOf(43)});
    PlaceLabelled(*LabelName, *EditName, 8, 56, 8, true);
    RefreshList();
    EditName->setFocus();
}

void TFormEditNamedItems::RefreshList() {
    if (!fGetItems) return;
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    // Colours are rebuilt with the rows; a BgColor of 0 is not stored, and for a repeated ID the
    // later record's colour wins.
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
    // Rows with no stored colour get no background colour.
    SetRowBackground(item, it == fItemColors.end() ? std::nullopt : std::optional(it->second));
}

void TFormEditNamedItems::ListViewSelectItem() {
    const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
    // Only the name column is copied; Update reads the selected row's ID again when clicked.
    if (!selected.isEmpty()) EditName->setText(selected.front()->text(1));
}

std::int32_t TFormEditNamedItems::SelectedItemID() const {
    return SelectedRowID(*ListView);
}

void TFormEditNamedItems::Changed() {
    if (fOnChanged) fOnChanged();
}

void TFormEditNamedItems::BtnAddClick() {
    QString name;
    if (!ReadName(*EditName, name)) return;
    if (fAddItem) fAddItem(name);
    // The box is cleared even when no add callback is set.
    EditName->clear();
    EditName->setFocus();
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnUpdateClick() {
    const std::int32_t id = RequireSelectedRowID(*ListView);
    if (id < 0) return;
    QString name;
    if (!ReadName(*EditName, name)) return;
    if (fUpdateItem) fUpdateItem(id, name);
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnDeleteClick() {
    const std::int32_t id = RequireSelectedRowID(*ListView);
    if (id < 0) return;
    // A set confirmation callback decides alone, given the item's ID.
    const bool confirmed = fConfirmDelete ? fConfirmDelete(id) : AppDialogs().AskYesNo(TextOf(316));
    if (!confirmed) return;
    if (fRemoveItem) fRemoveItem(id);
    EditName->clear();
    // The list is refilled before the change is reported.
    RefreshList();
    Changed();
}

void TFormEditNamedItems::BtnCloseClick() {
    accept();
}

}  // namespace korvane
