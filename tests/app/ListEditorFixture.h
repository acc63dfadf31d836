#pragma once
// Driving the list editors offscreen: a click on a named control, a click on a row,
// the cells of the list, and a picture of the dialog for a person to look at.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/WidgetApp.h"
#include "tests/platform/ScriptedBoxes.h"

namespace korvane::test {

// A member placed before any widget member, so the application exists first.
struct TAppFirst {
    TAppFirst() { WidgetApp(); }
};

template <typename T = QWidget>
T& Child(QWidget& dialog, const char* name) {
    T* child = dialog.findChild<T*>(QLatin1String(name));
    if (child == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

inline void Click(QWidget& dialog, const char* button) {
    QTest::mouseClick(&Child<QAbstractButton>(dialog, button), Qt::LeftButton);
}

inline QTreeWidget& List(QWidget& dialog, const char* name = "ListView") {
    return Child<QTreeWidget>(dialog, name);
}

// A click on the row, as the planner selects it.
inline void ClickRow(QTreeWidget& list, int row) {
    QTreeWidgetItem* item = list.topLevelItem(row);
    ASSERT_NE(item, nullptr) << "row " << row;
    list.scrollToItem(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected()) << "row " << row;
}

inline QStringList RowTexts(const QTreeWidget& list, int row) {
    QStringList texts;
    const QTreeWidgetItem* item = list.topLevelItem(row);
    for (int c = 0; item != nullptr && c < list.columnCount(); ++c) texts << item->text(c);
    return texts;
}

// Column 0 of every row.
inline QStringList FirstColumn(const QTreeWidget& list) {
    QStringList texts;
    for (int r = 0; r < list.topLevelItemCount(); ++r) texts << list.topLevelItem(r)->text(0);
    return texts;
}

// A fresh scripted box service that fails the test at the first unscripted box.
struct TStrictDialogs : TScriptedDialogs {
    TStrictDialogs() { FailOnUnscripted(*this); }
};

// The next modal dialog must be a T; it is shown, handed to script and accepted.
template <typename T>
void OnAcceptedDialog(TScriptedDialogs& dialogs, std::function<void(T&)> script) {
    dialogs.ModalScripts.push_back([script](QDialog& dialog) {
        T* typed = dynamic_cast<T*>(&dialog);
        EXPECT_NE(typed, nullptr) << dialog.objectName().toStdString();
        if (typed != nullptr) {
            typed->show();
            script(*typed);
        }
        return int{QDialog::Accepted};
    });
}

// Writes what the dialog shows under the build folder.
inline void SavePicture(QWidget& dialog, const char* fileName) {
    QApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    EXPECT_TRUE(image.save(QStringLiteral(KORVANE_BINARY_DIR "/") + QLatin1String(fileName)));
}

// Writes a picture of a recorded question as the screen shows it: a box with its icon,
// Yes and No.
inline void SaveQuestionPicture(const TRecordedBox& box, const char* fileName) {
    const QMessageBox::Icon icon =
        box.Kind == TMsgKind::mkWarning ? QMessageBox::Warning : QMessageBox::Question;
    QMessageBox shown(icon, QStringLiteral("Korvane"), box.Text,
                      QMessageBox::Yes | QMessageBox::No);
    shown.show();
    SavePicture(shown, fileName);
}

inline std::unique_ptr<TKorvane_Project> EmptyProject() {
    return std::make_unique<TKorvane_Project>(psNew, "School");
}

}  // namespace korvane::test
