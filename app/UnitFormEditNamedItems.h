#pragma once
// One generic modal dialog for lists whose items have only an ID and a name. It knows
// nothing of the project: the caller hands it a title and closures that read, add,
// rename and remove the items and report a change.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/KorvaneCanvas.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

// One row of the list.
struct TNamedItemRec {
    std::int32_t ID = -1;
    QString Name;
    QString Info;
    TColor BgColor = 0;  // 0: the window colour
};

using TGetNamedItems = std::function<std::vector<TNamedItemRec>()>;
using TAddNamedItem = std::function<std::int32_t(const QString& name)>;
using TUpdateNamedItem = std::function<void(std::int32_t id, const QString& name)>;
using TRemoveNamedItem = std::function<bool(std::int32_t id)>;
using TNamedItemsChanged = std::function<void()>;
// Asks whether the item may go; true for Yes.
using TConfirmNamedItemDelete = std::function<bool(std::int32_t id)>;

// The rows in the order the list shows them: by ascending ID.
std::vector<TNamedItemRec> SortedNamedItems(std::vector<TNamedItemRec> items);

class TFormEditNamedItems : public QDialog {
  public:
    explicit TFormEditNamedItems(QWidget* parent = nullptr);

    // Each closure may be empty: a list with only AGetItems is read-only.
    void Setup(const QString& title, TGetNamedItems getItems, TAddNamedItem addItem,
               TUpdateNamedItem updateItem, TRemoveNamedItem removeItem,
               TNamedItemsChanged onChanged);
    // The question Delete asks in place of "Delete selected item?", for items whose
    // removal takes more with it.
    void SetConfirmDelete(TConfirmNamedItemDelete confirmDelete);

    void FormShow();
    void RefreshList();
    std::int32_t SelectedItemID() const;

    void BtnAddClick();
    void BtnUpdateClick();
    void BtnDeleteClick();
    void BtnCloseClick();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void ListViewCustomDrawItem(QTreeWidgetItem& item) const;
    void ListViewSelectItem();
    void Changed();

    TGetNamedItems fGetItems;
    TAddNamedItem fAddItem;
    TUpdateNamedItem fUpdateItem;
    TRemoveNamedItem fRemoveItem;
    TNamedItemsChanged fOnChanged;
    TConfirmNamedItemDelete fConfirmDelete;
    std::unordered_map<std::int32_t, TColor> fItemColors;

    QLabel* LabelTitle = nullptr;
    QTreeWidget* ListView = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* EditName = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClose = nullptr;
};

}  // namespace korvane
