/*
 * Edits per-class-and-subject values of the project input in one of three modes: early-preference
 * weights, consecutive-lesson policies, or a list of splits with no edit controls. Setup must
 * follow construction: it stores the mode, shows the matching value control, sets the texts and
 * fills the class and subject combos and the list. Selecting a row loads its class, subject and
 * value into the controls. Add, Delete and Clear all change the project input, then Modified marks
 * the project and rebuilds the list. Rows carry class and subject IDs in their own data roles, so
 * a pair is found again by ID, not by name.
 */
#include "app/UnitFormEditClassSubjectValue.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "app/UnitEditorList.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

double ParseWeight(const QString& text) {
    // Qt's and the C library's parsers also take "nan" and "inf"; a NaN weight would
    // spoil every cost comparison.
    static const QRegularExpression kDecimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // A comma becomes a point, so "0,5" reads as 0.5.
    const QString s = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    // The pattern takes "2", "2.", ".5" and "1e3"; anything else, "1,2,3" among them, gives the
    // weight 1.0.
    if (!kDecimal.match(s).hasMatch()) return 1.0;
    bool ok = false;
    const double value = s.toDouble(&ok);  // always the C locale
    // "1e999" passes the pattern but does not give a finite value, so it falls back to 1.0 as
    // well.
    return ok && std::isfinite(value) ? value : 1.0;
}

QString FormatWeight(double weight) {
    // Three decimals, then trailing zeros dropped, with one digit kept after the point: 1.5 gives
    // "1.5", 2 gives "2.0" and 0.125 stays "0.125".
    QString s = QString::number(weight, 'f', 3);
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0) return s;  // not a finite number
    while (s.size() > point + 2 && s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

QString PolicyText(int policy) {
    // Setup fills the policy combo by calling this from cpNoPreference to cpForcePaired, and the
    // combo's index is then used as the policy value itself. That holds only while the policies
    // are numbered from 0 without gaps. Values outside these cases give an empty text.
    switch (policy) {
        case cpNoPreference:
            return TextOf(99);
        case cpPreferConsecutive:
            return TextOf(100);
        case cpPreferSpread:
            return TextOf(101);
        case cpForcePaired:
            return TextOf(288);
        default:
            return {};
    }
}

namespace {

// Both IDs are stored on column 0 of each row, under separate roles.
constexpr int kClassIDRole = Qt::UserRole + 1;
constexpr int kSubjectIDRole = Qt::UserRole + 2;

// A label's caption: the text table's row followed by a colon.
QString Colon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

// One row shape for the three record kinds, so one loop builds the list items in every mode.
struct TPairRow {
    std::int32_t ClassID;
    std::int32_t SubjectID;
    QString Value;
};

}  // namespace

TFormEditClassSubjectValue::TFormEditClassSubjectValue(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    setObjectName(QStringLiteral("FormEditClassSubjectValue"));
    setFont(EditorFont(13));
    // Auto-fill with the Base role paints the dialog in the base colour, not the window colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // The texts and contents are set by Setup, not here.
    BuildControls();
    resize(640, 480);
}

void TFormEditClassSubjectValue::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    fTitleLbl = new QLabel(this);
    fTitleLbl->setObjectName(QStringLiteral("fTitleLbl"));
    fTitleLbl->setFont(EditorFont(19, true, QStringLiteral("Segoe UI Semibold")));
    QPalette titlePalette = fTitleLbl->palette();
    // On a window-coloured dialog a label paints with the Text role, not WindowText.
    titlePalette.setColor(QPalette::WindowText, QColor(17, 51, 85));
    titlePalette.setColor(QPalette::Text, QColor(17, 51, 85));
    fTitleLbl->setPalette(titlePalette);
    layout->addWidget(fTitleLbl);

    fListView = MakeReportList(this, QStringLiteral("fListView"), {150, 200, 150});
    layout->addWidget(fListView, 1);
    connect(fListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListSelectItem(); });

    auto* edits = new QGridLayout;
    edits->setHorizontalSpacing(12);
    edits->setVerticalSpacing(2);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        // Each combo is at least wide enough for 12 characters.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
        return c;
    };
    fLblClass = label("fLblClass");
    fComboClass = combo("fComboClass");
    fLblSubject = label("fLblSubject");
    fComboSubject = combo("fComboSubject");
    fLblValue = label("fLblValue");
    fEditWeight = new QLineEdit(QStringLiteral("1.0"), this);
    fEditWeight->setObjectName(QStringLiteral("fEditWeight"));
    fComboPolicy = combo("fComboPolicy");
    // Both value controls share the third cell; Setup shows at most one of them.
    fEditWeight->hide();
    fComboPolicy->hide();
    auto* valueBox = new QHBoxLayout;
    valueBox->setContentsMargins(0, 0, 0, 0);
    valueBox->addWidget(fEditWeight);
    valueBox->addWidget(fComboPolicy);
    edits->addWidget(fLblClass, 0, 0);
    edits->addWidget(fLblSubject, 0, 1);
    edits->addWidget(fLblValue, 0, 2);
    edits->addWidget(fComboClass, 1, 0);
    edits->addWidget(fComboSubject, 1, 1);
    edits->addLayout(valueBox, 1, 2);
    edits->setColumnStretch(0, 1);
    edits->setColumnStretch(1, 1);
    edits->setColumnStretch(2, 1);
    layout->addLayout(edits);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const auto button = [this, buttons](const char* name, int width) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(width, 30);
        // autoDefault is off, so Enter in the weight box presses none of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    fBtnAdd = button("fBtnAdd", 90);
    fBtnUpdate = button("fBtnUpdate", 90);
    fBtnDelete = button("fBtnDelete", 90);
    fBtnClearGlobal = button("fBtnClearGlobal", 180);
    buttons->addStretch(1);
    fBtnClose = button("fBtnClose", 90);
    fBtnClose->setText(QStringLiteral("Close"));
    layout->addLayout(buttons);

    // Each handler runs under RunGuarded, so an exception from the input ends in an error box and
    // does not leave the handler.
    connect(fBtnAdd, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnAddClick(); }); });
    connect(fBtnUpdate, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnUpdateClick(); }); });
    connect(fBtnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnDeleteClick(); }); });
    connect(fBtnClearGlobal, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnClearGlobalClick(); }); });
    connect(fBtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormEditClassSubjectValue::Setup(TPrefMode mode) {
    fMode = mode;
    // In split mode every edit control is hidden, and the dialog only lists splits.
    const bool editable = mode != pmSplit;
    fEditWeight->setVisible(mode == pmEarlyPref);
    fComboPolicy->setVisible(mode == pmConsecutive);
    for (QWidget* w : std::initializer_list<QWidget*>{fLblClass, fComboClass, fLblSubject,
                                                      fComboSubject, fLblValue, fBtnAdd, fBtnUpdate,
                                                      fBtnDelete, fBtnClearGlobal})
        w->setVisible(editable);

    // Early preference, consecutive and split mode each have their own title and value caption.
    const int titleRow = mode == pmEarlyPref ? 91 : mode == pmConsecutive ? 92 : 93;
    const int valueRow = mode == pmEarlyPref ? 96 : mode == pmConsecutive ? 97 : 98;
    setWindowTitle(TextOf(titleRow));
    fTitleLbl->setText(TextOf(titleRow));
    fLblValue->setText(Colon(valueRow));
    if (mode == pmConsecutive) {
        // The combo is cleared first, so calling Setup again does not add the policies twice.
        fComboPolicy->clear();
        for (int p = cpNoPreference; p <= cpForcePaired; ++p) fComboPolicy->addItem(PolicyText(p));
        fComboPolicy->setCurrentIndex(0);
    }
    fLblClass->setText(Colon(42));
    fLblSubject->setText(Colon(41));
    fBtnAdd->setText(TextOf(32));
    fBtnUpdate->setText(TextOf(33));
    fBtnDelete->setText(TextOf(34));
    fBtnClearGlobal->setText(TextOf(287));
    fBtnClose->setText(TextOf(35));
    fListView->setColumnCount(3);
    SetColumnCaptions(*fListView, {TextOf(42), TextOf(41), TextOf(valueRow)});
    fListView->setColumnWidth(0, 150);
    fListView->setColumnWidth(1, 200);
    fListView->setColumnWidth(2, 150);
    // The combos are filled before the list, since selecting a row looks up its IDs in them.
    FillCombos();
    FillList();
}

void TFormEditClassSubjectValue::FillCombos() {
    fComboClass->clear();
    fComboSubject->clear();
    if (fProject == nullptr) return;
    std::vector<TClassInfo> classes = fProject->Input().AllClasses();
    SortClasses(classes);
    // Each entry's data is the record's ID, which ComboID and findData use.
    for (const TClassInfo& c : classes) fComboClass->addItem(QString::fromStdString(c.Name), c.ID);
    std::vector<TSubjectInfo> subjects = fProject->Input().AllSubjects();
    SortSubjects(subjects);
    for (const TSubjectInfo& s : subjects)
        fComboSubject->addItem(QString::fromStdString(s.Name), s.ID);
    // With no entries the index is -1, so ComboID gives -1 and Add does nothing.
    fComboClass->setCurrentIndex(fComboClass->count() > 0 ? 0 : -1);
    fComboSubject->setCurrentIndex(fComboSubject->count() > 0 ? 0 : -1);
}

void TFormEditClassSubjectValue::FillList() {
    // Updates are off while the list is rebuilt, so it repaints once, not once per row.
    fListView->setUpdatesEnabled(false);
    fListView->clear();
    if (fProject != nullptr) {
        const TScheduleInput& input = fProject->Input();
        std::vector<TPairRow> rows;
        if (fMode == pmEarlyPref)
            for (const TEarlyPreference& p : input.AllEarlyPreferences())
                rows.push_back({p.ClassID, p.SubjectID, FormatWeight(p.Weight)});
        else if (fMode == pmConsecutive)
            for (const TConsecutivePreference& p : input.AllConsecutivePreferences())
                rows.push_back({p.ClassID, p.SubjectID, PolicyText(p.Policy)});
        else
            for (const TSplit& s : input.AllSplits())
                rows.push_back({s.ClassID, s.SubjectID, QString::number(s.GroupCount)});
        for (const TPairRow& row : rows) {
            TClassInfo cls;
            TSubjectInfo subject;
            // A class or subject missing from the input is shown by its ID.
            const QString className = input.FindClass(row.ClassID, cls)
                                          ? QString::fromStdString(cls.Name)
                                          : QString::number(row.ClassID);
            const QString subjectName = input.FindSubject(row.SubjectID, subject)
                                            ? QString::fromStdString(subject.Name)
                                            : QString::number(row.SubjectID);
            auto* item = new QTreeWidgetItem(fListView, {className, subjectName, row.Value});
            item->setData(0, kClassIDRole, row.ClassID);
            item->setData(0, kSubjectIDRole, row.SubjectID);
        }
    }
    fListView->setUpdatesEnabled(true);
}

void TFormEditClassSubjectValue::ListSelectItem() {
    const QList<QTreeWidgetItem*> selected = fListView->selectedItems();
    if (selected.isEmpty() || fProject == nullptr) return;
    // By ID, not by text: names may repeat, and a row of a removed class shows an ID.
    const std::int32_t classID = selected.front()->data(0, kClassIDRole).toInt();
    const std::int32_t subjectID = selected.front()->data(0, kSubjectIDRole).toInt();
    // findData gives -1 for an ID missing from a combo, which leaves that combo unselected;
    // ComboID then gives -1.
    fComboClass->setCurrentIndex(fComboClass->findData(classID));
    fComboSubject->setCurrentIndex(fComboSubject->findData(subjectID));
    const std::int32_t c = ComboID(*fComboClass);
    const std::int32_t s = ComboID(*fComboSubject);
    if (fMode == pmEarlyPref) {
        TEarlyPreference pref;
        // When no preference is found for the pair, the weight box keeps its text.
        if (fProject->Input().GetEarlyPreference(c, s, pref))
            fEditWeight->setText(FormatWeight(pref.Weight));
    } else if (fMode == pmConsecutive) {
        // The returned policy is used as the combo index.
        fComboPolicy->setCurrentIndex(fProject->Input().GetConsecutivePolicy(c, s));
    }
}

std::int32_t TFormEditClassSubjectValue::ComboID(const QComboBox& combo) const {
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

void TFormEditClassSubjectValue::Modified() {
    // Callers check that there is a project before calling.
    fProject->SetIsModified(true);
    FillList();
}

void TFormEditClassSubjectValue::BtnAddClick() {
    if (fProject == nullptr || fMode == pmSplit) return;
    const std::int32_t c = ComboID(*fComboClass);
    const std::int32_t s = ComboID(*fComboSubject);
    // Both a class and a subject must be selected.
    if (c < 0 || s < 0) return;
    if (fMode == pmEarlyPref)
        fProject->Input().SetEarlyPreference(c, s, ParseWeight(fEditWeight->text()));
    else
        fProject->Input().SetConsecutivePolicy(
            c, s, static_cast<TConsecutivePolicy>(std::max(0, fComboPolicy->currentIndex())));
    Modified();
}

void TFormEditClassSubjectValue::BtnDeleteClick() {
    if (fProject == nullptr || fMode == pmSplit) return;
    const QList<QTreeWidgetItem*> selected = fListView->selectedItems();
    if (selected.isEmpty()) return;
    // A combo without a selection (the row's class or subject is gone) stands for the
    // row's own ID.
    std::int32_t c = ComboID(*fComboClass);
    std::int32_t s = ComboID(*fComboSubject);
    // The pair normally comes from the combos, which selecting a row set; if the user changed the
    // combos after selecting, their pair is the one removed.
    if (c < 0) c = selected.front()->data(0, kClassIDRole).toInt();
    if (s < 0) s = selected.front()->data(0, kSubjectIDRole).toInt();
    if (c < 0 || s < 0) return;
    if (fMode == pmEarlyPref)
        fProject->Input().RemoveEarlyPreference(c, s);
    else
        fProject->Input().RemoveConsecutivePreference(c, s);
    Modified();
}

void TFormEditClassSubjectValue::BtnClearGlobalClick() {
    if (fProject == nullptr || fMode == pmSplit) return;
    // The question is the button's caption with a question mark; No leaves the input as it was.
    if (!AppDialogs().AskYesNo(TextOf(287) + QLatin1Char('?'))) return;
    // Only the records of the dialog's mode are cleared.
    if (fMode == pmEarlyPref)
        fProject->Input().ClearAllEarlyPreferences();
    else
        fProject->Input().ClearAllConsecutivePreferences();
    Modified();
}

}  // namespace korvane
