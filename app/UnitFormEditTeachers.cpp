#include "app/UnitFormEditTeachers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "app/UnitSplitRecompute.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {

std::int32_t TeacherLoadHours(const TScheduleInput& input, std::int32_t teacherID) {
    std::int32_t sum = 0;
    for (const TLoad& load : input.AllLoads())
        if (load.TeacherID == teacherID) sum += load.HoursPerCycle;
    return sum;
}

std::int32_t TeacherTolerance(std::int32_t target) {
    return std::max(1, target / 10);
}

std::optional<TColor> TeacherRowColor(std::int32_t assigned, std::int32_t target) {
    if (assigned == 0) return kRowOverColor;
    if (target == 0) return std::nullopt;
    const std::int32_t tolerance = TeacherTolerance(target);
    if (assigned > target + tolerance) return kRowOverColor;
    if (assigned < target - tolerance) return kRowUnderColor;
    return kRowWithinColor;
}

QString TeacherTargetText(std::int32_t target) {
    return target <= 0 ? QStringLiteral("\u2014") : QString::number(target);
}

TFormEditTeachers::TFormEditTeachers(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    setObjectName(QStringLiteral("FormEditTeachers"));
    setFont(EditorFont(15));
    setSizeGripEnabled(true);
    BuildControls();
    resize(600, 480);
}

void TFormEditTeachers::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* panelTop = nullptr;
    LabelTitle = MakeTitlePanel(this, panelTop);
    layout->addWidget(panelTop);

    ListView = MakeReportList(this, QStringLiteral("ListView"), {50, 280, 100, 0});
    layout->addWidget(ListView, 1);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });

    PanelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 120);
    LabelName = new QLabel(PanelEdit);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setGeometry(12, 8, 86, 24);
    EditName = new QLineEdit(PanelEdit);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(100, 8, 480, 24);
    LabelTarget = new QLabel(PanelEdit);
    LabelTarget->setObjectName(QStringLiteral("LabelTarget"));
    LabelTarget->setGeometry(12, 42, 86, 24);
    SpinTarget = new QSpinBox(PanelEdit);
    SpinTarget->setObjectName(QStringLiteral("SpinTarget"));
    SpinTarget->setRange(0, 200);
    SpinTarget->setGeometry(100, 42, 80, 24);
    const auto button = [this](const char* name, int left) {
        auto* b = new QPushButton(PanelEdit);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(left, 78, 110, 32);
        b->setAutoDefault(false);
        return b;
    };
    BtnAdd = button("BtnAdd", 12);
    BtnUpdate = button("BtnUpdate", 128);
    BtnDelete = button("BtnDelete", 244);
    layout->addWidget(PanelEdit);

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

    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

void TFormEditTeachers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormEditTeachers::FormShow() {
    setWindowTitle(TextOf(27));
    LabelTitle->setText(TextOf(27));
    LabelName->setText(TextOf(36) + QLatin1Char(':'));
    LabelTarget->setText(TextOf(57) + QLatin1Char(':'));
    BtnAdd->setText(TextOf(32));
    BtnUpdate->setText(TextOf(33));
    BtnDelete->setText(TextOf(34));
    BtnClose->setText(TextOf(35));
    SetColumnCaptions(*ListView, {TextOf(44), TextOf(36), TextOf(57), TextOf(43)});
    PlaceLabelled(*LabelName, *EditName, 12, 100, 8, true);
    PlaceLabelled(*LabelTarget, *SpinTarget, 12, 100, 42);
    EditName->clear();
    SpinTarget->setValue(0);
    BuildReorderButtons();
    RefreshList();
    EditName->setFocus();
}

void TFormEditTeachers::BuildReorderButtons() {
    if (fBtnUp != nullptr) return;
    QFont arrows = font();
    arrows.setPointSize(14);
    arrows.setBold(true);
    const QRect del = BtnDelete->geometry();
    const auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromUtf8(caption), PanelEdit);
        b->setObjectName(QLatin1String(name));
        b->setFont(arrows);
        b->setGeometry(left, del.top(), 36, del.height());
        b->setAutoDefault(false);
        b->show();
        return b;
    };
    fBtnUp = button("fBtnUp", "\u2191", del.left() + del.width() + 12);
    fBtnDown = button("fBtnDown", "\u2193", fBtnUp->geometry().right() + 1 + 4);
    connect(fBtnUp, &QPushButton::clicked, this, [this] { BtnUpClick(); });
    connect(fBtnDown, &QPushButton::clicked, this, [this] { BtnDownClick(); });
}

void TFormEditTeachers::RefreshList() {
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (const TTeacherInfo& t : input.AllTeachers()) {  // ascending ID
        auto* item =
            new QTreeWidgetItem(ListView, {QString::number(t.ID), QString::fromStdString(t.Name),
                                           TeacherTargetText(t.TargetHoursPerCycle),
                                           QString::number(TeacherLoadHours(input, t.ID))});
        SetRowID(*item, t.ID);
        ListViewCustomDrawItem(*item);
    }
    ListView->setUpdatesEnabled(true);
}

void TFormEditTeachers::ListViewCustomDrawItem(QTreeWidgetItem& item) const {
    TTeacherInfo t;
    if (fProject == nullptr || !fProject->Input().FindTeacher(RowID(item), t)) return;
    SetRowBackground(
        item, TeacherRowColor(TeacherLoadHours(fProject->Input(), t.ID), t.TargetHoursPerCycle));
}

void TFormEditTeachers::ListViewSelectItem() {
    TTeacherInfo t;
    const std::int32_t id = SelectedTeacherID();
    if (id < 0 || fProject == nullptr || !fProject->Input().FindTeacher(id, t)) return;
    EditName->setText(QString::fromStdString(t.Name));
    SpinTarget->setValue(t.TargetHoursPerCycle);
}

std::int32_t TFormEditTeachers::SelectedTeacherID() const {
    return SelectedRowID(*ListView);
}

void TFormEditTeachers::GuardedEdit(const std::function<void(bool& changed)>& edit) {
    GuardedInputEdit(*fProject, edit, [this] { RefreshList(); });
}

void TFormEditTeachers::BtnAddClick() {
    if (fProject == nullptr) return;
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        EditName->setFocus();
        return;
    }
    GuardedEdit([&](bool& changed) {
        fProject->Input().AddTeacher(TTeacherInfo{-1, name.toStdString(), SpinTarget->value()});
        changed = true;
        fProject->SetIsModified(true);
        EditName->clear();
        SpinTarget->setValue(0);
        RefreshList();
        EditName->setFocus();
    });
}

void TFormEditTeachers::BtnUpdateClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = SelectedTeacherID();
    if (id < 0) {
        AppDialogs().Message(TextOf(315));
        return;
    }
    TTeacherInfo t;
    if (!fProject->Input().FindTeacher(id, t)) return;
    const QString name = EditName->text().trimmed();
    if (name.isEmpty()) {
        EditName->setFocus();
        return;
    }
    t.Name = name.toStdString();
    t.TargetHoursPerCycle = SpinTarget->value();
    GuardedEdit([&](bool& changed) {
        fProject->Input().UpdateTeacher(id, t);
        changed = true;
        fProject->SetIsModified(true);
        RefreshList();
    });
}

void TFormEditTeachers::BtnDeleteClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = SelectedTeacherID();
    if (id < 0) {
        AppDialogs().Message(TextOf(315));
        return;
    }
    if (!AppDialogs().AskYesNo(TextOf(316))) return;
    GuardedEdit([&](bool& changed) {
        changed = true;
        RemoveTeacherWithSplits(fProject->Input(), id);
        fProject->SetIsModified(true);
        EditName->clear();
        SpinTarget->setValue(0);
        RefreshList();
    });
}

void TFormEditTeachers::MoveSelected(int step) {
    if (fProject == nullptr) return;
    const int index = SelectedRowIndex(*ListView);
    const int target = index + step;
    if (index < 0 || target < 0 || target >= ListView->topLevelItemCount()) return;
    const std::int32_t a = RowID(*ListView->topLevelItem(index));
    const std::int32_t b = RowID(*ListView->topLevelItem(target));
    GuardedEdit([&](bool& changed) {
        changed = true;
        fProject->SwapTeacherIDsInProject(a, b);
        RefreshList();
        SelectRow(*ListView, target);
    });
}

void TFormEditTeachers::BtnUpClick() {
    MoveSelected(-1);
}

void TFormEditTeachers::BtnDownClick() {
    MoveSelected(+1);
}

void TFormEditTeachers::BtnCloseClick() {
    accept();
}

}  // namespace korvane
