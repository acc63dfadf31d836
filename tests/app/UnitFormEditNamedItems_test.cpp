// The named-items dialog over a list held by the test: the order and colours of the
// rows, and which actions reach the closures and report a change.

#include "app/UnitFormEditNamedItems.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <map>

#include "app/UnitEditorList.h"
#include "tests/app/ListEditorFixture.h"

namespace korvane {
namespace {

using test::Child;
using test::Click;
using test::ClickRow;
using test::List;

// The items behind the dialog, with every closure counting what it was asked.
struct TItemStore {
    // Keyed by ID, so the store's own iteration runs by ascending ID.
    std::map<std::int32_t, TNamedItemRec> Items;
    // The first item added gets ID 10.
    std::int32_t NextID = 10;
    // Counts calls of the change closure, which the dialog makes only after an action succeeds.
    int Changes = 0;

    void Attach(TFormEditNamedItems& dialog) {
        // The closures are passed in order: list, add, rename, delete and changed. Add returns the
        // new ID. Delete reports true only when it erased an item.
        dialog.Setup(
            "Things",
            [this] {
                std::vector<TNamedItemRec> out;
                for (const auto& [id, rec] : Items) out.push_back(rec);
                // Returned in reverse, so the ascending order in the list has to come from the
                // dialog's own sort.
                std::reverse(out.begin(), out.end());  // the dialog sorts
                return out;
            },
            [this](const QString& name) {
                Items[NextID] = {NextID, name, {}, 0};
                return NextID++;
            },
            [this](std::int32_t id, const QString& name) { Items.at(id).Name = name; },
            [this](std::int32_t id) { return Items.erase(id) == 1; }, [this] { ++Changes; });
    }
};

class NamedItemsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WidgetApp();
        SetCurrentLanguage(0);
        // Item 2 has a green background, and item 5 is the only one with a third column.
        store.Items = {{5, {5, "Five", "i5", 0}},
                       {2, {2, "Two", "", RGBColor(0, 255, 0)}},
                       {9, {9, "Nine", "", 0}}};
        store.Attach(dialog);
        dialog.show();
    }
    QLineEdit& Name() { return Child<QLineEdit>(dialog, "EditName"); }

    test::TAppFirst app;
    test::TStrictDialogs boxes;
    TItemStore store;
    TFormEditNamedItems dialog;
};

TEST_F(NamedItemsDialog, ListsItemsByAscendingIDWithTheirOwnBackground) {
    QTreeWidget& list = List(dialog);
    EXPECT_EQ(test::FirstColumn(list), QStringList({"2", "5", "9"}));
    EXPECT_EQ(test::RowTexts(list, 1), QStringList({"5", "Five", "i5"}));
    EXPECT_EQ(RowBackground(*list.topLevelItem(0)), RGBColor(0, 255, 0));
    // A colour of 0 means no background at all, not black.
    EXPECT_EQ(RowBackground(*list.topLevelItem(1)), std::nullopt);
    EXPECT_EQ(list.headerItem()->text(2), "Hours/cycle");
}

TEST_F(NamedItemsDialog, SelectingARowCopiesItsNameIntoTheBox) {
    ClickRow(List(dialog), 2);
    EXPECT_EQ(Name().text(), "Nine");
    // The selected ID is read from the row, not looked up from the name.
    EXPECT_EQ(dialog.SelectedItemID(), 9);
}

TEST_F(NamedItemsDialog, AddTakesTheTrimmedNameAndEmptiesTheBox) {
    Name().setText("  Ten ");
    Click(dialog, "BtnAdd");
    // The new item gets NextID 10, and its name is trimmed before it reaches the add closure.
    EXPECT_EQ(store.Items.at(10).Name, "Ten");
    EXPECT_EQ(Name().text(), "");
    EXPECT_EQ(List(dialog).topLevelItemCount(), 4);
    EXPECT_EQ(store.Changes, 1);
}

TEST_F(NamedItemsDialog, UpdateRenamesTheSelectedItemAndKeepsTheName) {
    ClickRow(List(dialog), 1);
    Name().setText("Fifth");
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(store.Items.at(5).Name, "Fifth");
    // After an Update the name stays in the box. After an Add it is cleared.
    EXPECT_EQ(Name().text(), "Fifth");
    EXPECT_EQ(test::RowTexts(List(dialog), 1).at(1), "Fifth");
    EXPECT_EQ(store.Changes, 1);
}

TEST_F(NamedItemsDialog, AConfirmClosureAsksInPlaceOfTheShortQuestion) {
    std::vector<std::int32_t> asked;
    bool answer = false;
    // The closure replaces the dialog's yes/no box. It is called with the row's ID on each Delete,
    // and only true goes on to delete.
    dialog.SetConfirmDelete([&](std::int32_t id) {
        asked.push_back(id);
        return answer;
    });
    ClickRow(List(dialog), 1);
    Click(dialog, "BtnDelete");
    EXPECT_EQ(store.Items.count(5), 1u);
    // A refused delete does not call the change closure.
    EXPECT_EQ(store.Changes, 0);
    answer = true;
    Click(dialog, "BtnDelete");
    EXPECT_EQ(store.Items.count(5), 0u);
    EXPECT_EQ(store.Changes, 1);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{5, 5}));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(NamedItemsDialog, MinimisedAndRestoredItKeepsTheTypedNameAndTheSelection) {
    ClickRow(List(dialog), 2);
    Name().setText("Ninth");
    dialog.showMinimized();
    QApplication::processEvents();
    dialog.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(Name().text(), "Ninth");
    EXPECT_EQ(dialog.SelectedItemID(), 9);
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(store.Items.at(9).Name, "Ninth");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(NamedItemsDialog, DeleteRemovesOnlyOnYes) {
    ClickRow(List(dialog), 0);
    boxes.Answers = {TDialogAnswer::daNo};
    Click(dialog, "BtnDelete");
    EXPECT_EQ(store.Items.count(2), 1u);
    // After a No, the row stays selected and its name stays in the box.
    EXPECT_EQ(Name().text(), "Two");
    EXPECT_EQ(store.Changes, 0);

    boxes.Answers = {TDialogAnswer::daYes};
    Click(dialog, "BtnDelete");
    EXPECT_EQ(store.Items.count(2), 0u);
    // After a Yes, the box is emptied along with the deleted row.
    EXPECT_EQ(Name().text(), "");
    EXPECT_EQ(test::FirstColumn(List(dialog)), QStringList({"5", "9"}));
    EXPECT_EQ(store.Changes, 1);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Type, TBoxType::btYesNo);
    EXPECT_EQ(boxes.Boxes[0].Text, "Delete selected item?");
}

TEST_F(NamedItemsDialog, RefusedActionsChangeNothingAndReportNoChange) {
    Name().setText("   ");
    Click(dialog, "BtnAdd");
    // A blank name shows no box; it only puts the focus back.
    EXPECT_TRUE(boxes.Boxes.empty());  // a blank name only puts the focus back

    Name().setText("Orphan");
    // Update and Delete without a selected row each show a plain message, not a question.
    Click(dialog, "BtnUpdate");
    Click(dialog, "BtnDelete");
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    for (const TRecordedBox& box : boxes.Boxes) {
        EXPECT_EQ(box.Type, TBoxType::btMessage);
        EXPECT_EQ(box.Text, "Select a row first.");
    }

    ClickRow(List(dialog), 0);
    // A blank name is refused for Update too, and no closure is called.
    Name().setText(" ");
    Click(dialog, "BtnUpdate");
    EXPECT_EQ(store.Items.at(2).Name, "Two");
    EXPECT_EQ(store.Items.size(), 3u);
    EXPECT_EQ(store.Changes, 0);
}

TEST(NamedItemsDialogAlone, WithOnlyTheItemsItIsAReadOnlyList) {
    test::WidgetApp();
    test::TStrictDialogs boxes;
    TFormEditNamedItems dialog;
    dialog.Setup("Read only",
                 [] {
                     return std::vector<TNamedItemRec>{{3, "C", "", 0}};
                 },
                 {}, {}, {}, {});
    dialog.show();
    Child<QLineEdit>(dialog, "EditName").setText("D");
    Click(dialog, "BtnAdd");
    ClickRow(List(dialog), 0);
    boxes.Answers = {TDialogAnswer::daYes};
    Click(dialog, "BtnDelete");
    EXPECT_EQ(test::RowTexts(List(dialog), 0), QStringList({"3", "C", ""}));
}

TEST(NamedItemsDialogAlone, CaptionsFollowTheLanguage) {
    test::WidgetApp();
    // Language 2 is set before the dialog is built, so its captions come from that language.
    SetCurrentLanguage(2);
    TFormEditNamedItems dialog;
    dialog.show();
    EXPECT_EQ(Child<QAbstractButton>(dialog, "BtnAdd").text(), TextOf(32, 2));
    // The label appends a colon to the translated text. The ID header stays the same in every
    // language.
    EXPECT_EQ(Child<QLabel>(dialog, "LabelName").text(), TextOf(36, 2) + ":");
    EXPECT_EQ(List(dialog).headerItem()->text(0), "ID");
    // Restores English for the tests that follow.
    SetCurrentLanguage(0);
}

}  // namespace
}  // namespace korvane
