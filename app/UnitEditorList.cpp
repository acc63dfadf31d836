/*
 * Builds the parts the list editor dialogs are put together from: read-only report lists with
 * painted grid lines whose rows carry record IDs, fixed-height panels with hand-placed labels and
 * buttons, and a name box that limits its length. Rows keep their record's ID in column 0's data,
 * which the selection, move and delete helpers read back instead of row text. Edits of the project
 * input run through GuardedInputEdit, which marks the project modified and refreshes only once the
 * edit reports a change. The name box cuts incoming text by whole grapheme clusters through
 * FittedName, with a validator as the last guard. Load shares add up a subject's or teacher's
 * loads to word the delete question.
 */
#include "app/UnitEditorList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTreeWidgetItem>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {
namespace {

// Column 0 keeps the record ID under this role; RowID and SetRowID are the readers and writers of
// it here.
constexpr int kRowIDRole = Qt::UserRole;
const QColor kGridLineColor(0xD8, 0xD8, 0xD8);

// Qt's item views have no grid lines; each cell draws its right and bottom edge.
class TGridLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The standard paint runs first so the lines lie over the background and selection. The save
    // and restore keep the pen from reaching items painted later with the same painter. Each cell
    // draws only its right and bottom edge; its neighbours' edges close the grid, so the first
    // column's left edge and the top row's top edge stay undrawn.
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
    // The family goes through SubstituteFontFamily first, and the size is set in pixels, not
    // points.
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
    // No trigger starts an in-place edit: the editors change records through their panels, and the
    // list only shows them.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the list, so it is freed with it.
    list->setItemDelegate(new TGridLineDelegate(list));
    list->setColumnCount(static_cast<int>(widths.size()));
    list->header()->setStretchLastSection(true);
    list->header()->setSectionsMovable(false);
    int column = 0;
    // A width of 0 keeps Qt's default width. With {150, 0}, column 0 gets 150 and column 1 is left
    // to the stretched last section.
    for (const int width : widths) {
        if (width > 0) list->setColumnWidth(column, width);
        ++column;
    }
    // The selection stays as visible as when the list has the focus.
    QPalette palette = list->palette();
    // Copying the active colours into the inactive group keeps the selected row as it looked while
    // the list had the focus.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    list->setPalette(palette);
    return list;
}

void SetColumnCaptions(QTreeWidget& list, std::initializer_list<QString> captions) {
    QStringList labels;
    for (const QString& caption : captions) {
        // Stops at the column count, so a caption past the last column is ignored.
        if (labels.size() == list.columnCount()) break;
        labels << caption;
    }
    list.setHeaderLabels(labels);
    const QFontMetrics metrics(list.header()->font());
    // The last column is skipped, since it stretches anyway. A column gets 16 pixels beyond its
    // caption's advance: a caption 120 wide in a column of 100 widens it to 136, while a column of
    // 150 stays.
    for (int c = 0; c + 1 < labels.size(); ++c) {
        const int needed = metrics.horizontalAdvance(labels[c]) + 16;
        if (list.columnWidth(c) < needed) list.setColumnWidth(c, needed);
    }
}

int PlaceLabelled(QLabel& label, QWidget& field, int labelLeft, int fieldLeft, int top,
                  bool keepRight) {
    // The label takes the field's height so both line up. The field starts at least 6 pixels past
    // the label.
    const int labelWidth = label.sizeHint().width();
    label.setGeometry(labelLeft, top, labelWidth, field.height());
    const QRect old = field.geometry();
    // With labelLeft 10, a label 50 wide and fieldLeft 40, the field moves to max(40, 66) = 66.
    const int left = std::max(fieldLeft, labelLeft + labelWidth + 6);
    // Continuing, a field at 40 that is 100 wide keeps its right edge 140 and shrinks to 74 when
    // keepRight is set, and the return is 140; otherwise it stays 100 wide and 166 is returned.
    const int width = keepRight ? old.left() + old.width() - left : old.width();
    field.setGeometry(left, top, width, old.height());
    return left + width;
}

void SetRowBackground(QTreeWidgetItem& item, std::optional<TColor> color) {
    // An empty QBrush has no style, so the view paints its own background again.
    const QBrush brush = color ? QBrush(ToQColor(*color)) : QBrush();
    for (int c = 0; c < item.columnCount(); ++c) item.setBackground(c, brush);
}

std::optional<TColor> RowBackground(const QTreeWidgetItem& item) {
    // Only column 0 is read; SetRowBackground gives all columns the same brush.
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
    // The list allows a single selection, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : RowID(*selected.front());
}

void SelectRow(QTreeWidget& list, int index) {
    QTreeWidgetItem* item = list.topLevelItem(index);
    // An index outside the list yields no item and leaves the selection as it was.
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
    // The panel comes back through the out-parameter so the caller places it in its layout; the
    // title is returned so its text can be set later.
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
    // changed starts false, so an edit that returns or raises before setting it leaves the project
    // unmarked and the list as it was.
    bool changed = false;
    if (RunGuarded([&] { edit(changed); }) || !changed) return;
    project.SetIsModified(true);
    refresh();
}

void MoveSelectedRow(TKorvane_Project& project, QTreeWidget& list, int step,
                     const std::function<void(std::int32_t a, std::int32_t b)>& swapIDs,
                     const std::function<void()>& refresh) {
    // With five rows, moving row 0 by -1 gives target -1 and does nothing, and so does moving row
    // 4 by +1.
    const int index = SelectedRowIndex(list);
    const int target = index + step;
    if (index < 0 || target < 0 || target >= list.topLevelItemCount()) return;
    // Both IDs are read before the edit, because refresh rebuilds the list and frees its items.
    const std::int32_t a = RowID(*list.topLevelItem(index));
    const std::int32_t b = RowID(*list.topLevelItem(target));
    GuardedInputEdit(
        project,
        [&](bool& changed) {
            // Set before the swap, so a swap that raises part way still counts as a change.
            changed = true;
            swapIDs(a, b);
            refresh();
            // refresh rebuilds the rows, so the selection is set again by index; the moved record
            // now stands at target.
            SelectRow(list, target);
        },
        refresh);
}

TListEditorTop MakeListEditorTop(QWidget& dialog, std::initializer_list<int> widths) {
    TListEditorTop top;
    top.Layout = new QVBoxLayout(&dialog);
    // No margins or spacing, so the title panel and the list meet each other and the dialog's
    // edges.
    top.Layout->setContentsMargins(0, 0, 0, 0);
    top.Layout->setSpacing(0);
    QWidget* panelTop = nullptr;
    top.Title = MakeTitlePanel(&dialog, panelTop);
    top.Layout->addWidget(panelTop);
    top.List = MakeReportList(&dialog, QStringLiteral("ListView"), widths);
    // Stretch 1 gives the list all height the fixed panels leave.
    top.Layout->addWidget(top.List, 1);
    return top;
}

QPushButton* AddClosePanel(QWidget& dialog, QVBoxLayout& layout) {
    QWidget* panelButtons = MakeFixedPanel(&dialog, QStringLiteral("PanelButtons"), 44);
    auto* buttonsLayout = new QHBoxLayout(panelButtons);
    buttonsLayout->setContentsMargins(8, 6, 12, 6);
    // The stretch pushes the Close button to the right edge.
    buttonsLayout->addStretch(1);
    auto* close = new QPushButton(panelButtons);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setFixedSize(100, 32);
    // As the default button, Close takes Enter; the edit buttons turn autoDefault off so they
    // never take this role from it.
    close->setDefault(true);
    buttonsLayout->addWidget(close);
    layout.addWidget(panelButtons);
    return close;
}

QLabel* MakePanelLabel(QWidget* panel, const char* objectName, int left, int top, int width) {
    auto* label = new QLabel(panel);
    label->setObjectName(QLatin1String(objectName));
    label->setGeometry(left, top, width, 24);
    return label;
}

void MakeEditButtons(QWidget* panel, int left, int top, int width, QPushButton*& add,
                     QPushButton*& update, QPushButton*& remove) {
    const auto button = [&](const char* name, int index) {
        auto* b = new QPushButton(panel);
        b->setObjectName(QLatin1String(name));
        // Buttons stand 6 pixels apart: with left 10 and width 90, Add is at 10, Update at 106 and
        // Delete at 202.
        b->setGeometry(left + index * (width + 6), top, width, 32);
        b->setAutoDefault(false);
        return b;
    };
    add = button("BtnAdd", 0);
    update = button("BtnUpdate", 1);
    remove = button("BtnDelete", 2);
}

void MakeReorderButtons(QWidget* panel, const QPushButton& beside, QPushButton*& up,
                        QPushButton*& down) {
    // The arrows use the window's font at 14 points in bold.
    QFont arrows = panel->window()->font();
    arrows.setPointSize(14);
    arrows.setBold(true);
    const QRect next = beside.geometry();
    const auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromUtf8(caption), panel);
        b->setObjectName(QLatin1String(name));
        b->setFont(arrows);
        b->setGeometry(left, next.top(), 36, next.height());
        b->setAutoDefault(false);
        // Children added to a panel already shown stay hidden until shown.
        b->show();
        return b;
    };
    // The up button starts 12 pixels past beside's right edge. Beside at 202 and 90 wide gives up
    // at 304.
    up = button("fBtnUp", "\u2191", next.left() + next.width() + 12);
    // QRect::right() is one less than the exclusive edge, hence the + 1: up ends at 339, so down
    // starts at 344.
    down = button("fBtnDown", "\u2193", up->geometry().right() + 1 + 4);
}

void SetEditButtonTexts(QPushButton& add, QPushButton& update, QPushButton& remove,
                        QPushButton& close) {
    add.setText(TextOf(32));
    update.setText(TextOf(33));
    remove.setText(TextOf(34));
    close.setText(TextOf(35));
}

namespace {

// The whole characters (grapheme clusters) of a text, as the units each begins at,
// with the text's end last.
std::vector<qsizetype> CharacterStarts(const QString& text) {
    // The loop ends at -1, which the finder gives once no boundary is left. The last push keeps
    // the text's end as the final entry, so a text has starts.size() - 1 characters: "ab" gives
    // {0, 1, 2}, and an empty text gives {0} and none.
    std::vector<qsizetype> starts{0};
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary())
        starts.push_back(at);
    if (starts.back() != text.size()) starts.push_back(text.size());
    return starts;
}

// The i-th whole character of a text split at starts.
QStringView CharacterAt(const QString& text, const std::vector<qsizetype>& starts, std::size_t i) {
    // i must be below the character count, since starts[i + 1] is read.
    return QStringView(text).mid(starts[i], starts[i + 1] - starts[i]);
}

// The last character start of starts at or before limit.
qsizetype LastStartWithin(const std::vector<qsizetype>& starts, qsizetype limit) {
    // upper_bound finds the first start past limit, and the one before it is the answer; starts
    // begins with 0, so limit must not be negative.
    return *std::prev(std::upper_bound(starts.begin(), starts.end(), limit));
}

}  // namespace

QString FittedName(const QString& before, const QString& after) {
    // Text that fits is kept whole, whatever went in.
    if (after.size() <= kMaxNameLength) return after;
    const std::vector<qsizetype> old = CharacterStarts(before);
    const std::vector<qsizetype> now = CharacterStarts(after);
    const std::size_t oldCount = old.size() - 1;
    const std::size_t nowCount = now.size() - 1;
    // What went in lies between the whole characters both texts begin and end with.
    std::size_t head = 0;
    // Assume a limit of 10, before "abcdefgh" and after "abcXYZWdefgh" (12 units). The three
    // common leading characters give head 3.
    while (head < oldCount && head < nowCount &&
           CharacterAt(before, old, head) == CharacterAt(after, now, head))
        ++head;
    std::size_t tail = 0;
    // The tail is bounded by what head left of each text, so the two never count one character
    // twice. In the example, "defgh" matches, so tail is 5.
    while (tail < oldCount - head && tail < nowCount - head &&
           CharacterAt(before, old, oldCount - 1 - tail) ==
               CharacterAt(after, now, nowCount - 1 - tail))
        ++tail;
    // start 3 and rest 7 mark the inserted units [3, 7) in after; room is 10 - 3 - 5 = 2.
    const qsizetype start = now[head];
    const qsizetype rest = now[nowCount - tail];
    const qsizetype room = kMaxNameLength - start - (after.size() - rest);
    // What stood around it is too long itself (a text set whole): cut at the end.
    if (room < 0) return after.left(LastStartWithin(now, kMaxNameLength));
    // The cut falls at a character start, here 5, so after.left(5) + after.mid(7) gives
    // "abcXYdefgh", 10 units.
    const qsizetype end = LastStartWithin(now, start + room);
    // Not one character of what went in fits: a joining mark, say, would take the
    // character it joins along with it.
    if (end <= start) return before;
    return after.left(end) + after.mid(rest);
}

namespace {

// What of `incoming` a box holding text takes when it goes in over text[from, to):
// nothing when all of it fits, else the piece of it that fits, empty when none does.
std::optional<QString> FittedPiece(const QString& text, const QString& incoming, qsizetype from,
                                   qsizetype to) {
    // text[from, to) is the selection or cursor the incoming text replaces.
    const QString after = text.left(from) + incoming + text.mid(to);
    if (after.size() <= kMaxNameLength) return std::nullopt;
    const QString fitted = FittedName(text, after);
    // kept counts the units around the insertion, which must come through unchanged.
    const qsizetype kept = from + (text.size() - to);
    // FittedName judges what went in by comparing characters, not by from and to. When its result
    // lost the text before from or after to, as when it cut at the end or gave back the old text,
    // none of incoming goes in.
    if (fitted.size() < kept || !fitted.startsWith(QStringView(text).left(from)) ||
        !fitted.endsWith(QStringView(text).mid(to)))
        return QString();
    // Continuing FittedName's example with from = to = 3 and incoming "XYZW": kept is 8, and the
    // piece is "XY".
    return fitted.mid(from, fitted.size() - kept);
}

// The keys that type their text into a line edit.
bool TypesText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) return false;
    const QChar first = text.front();
    // Format characters count as typed text before the modifiers are checked, so a joiner typed
    // with any modifier is still cut to fit.
    if (first.category() == QChar::Other_Format) return true;  // joiners, direction marks
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Control and Control+Shift combinations are shortcuts, whatever text the event carries, and
    // go to QLineEdit.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // Surrogates let characters outside the basic plane through, and private-use characters are
    // typed too.
    return first.isPrint() || first.isSurrogate() || first.category() == QChar::Other_PrivateUse;
}

// A name box holds at most kMaxNameLength units. What goes in, typed, pasted or
// committed by an input method, is cut to the whole characters that fit before it
// reaches the box, so that the box's own undo steps stay whole and the text around
// it stays as it was.
class TNameEdit final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!isReadOnly()) {
            // Paste is always handled here, so clipboard text that is too long is cut before it
            // reaches the box.
            if (event->matches(QKeySequence::Paste)) {
                PasteFitted();
                event->accept();
                return;
            }
            // When all the text fits, InsertFitted returns false and QLineEdit types it the usual
            // way.
            if (TypesText(*event) && InsertFitted(event->text())) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!isReadOnly() && !event->commitString().isEmpty()) {
            // With no selection the range is empty at the cursor.
            qsizetype from = SelectionFrom();
            qsizetype to = SelectionTo();
            // A replacement range counts from the cursor: with the cursor at 5, start -2 and
            // length 2, the range is [3, 5). Both ends are clamped to the text.
            if (event->replacementLength() != 0) {
                from = std::clamp<qsizetype>(cursorPosition() + event->replacementStart(), 0,
                                             text().size());
                to = std::clamp<qsizetype>(from + event->replacementLength(), from, text().size());
            }
            if (const auto piece = FittedPiece(text(), event->commitString(), from, to)) {
                // A new event carries the preedit and attributes over, so the preedit is still
                // shown when the commit string is dropped because none of it fits.
                QInputMethodEvent fitted(event->preeditString(), event->attributes());
                if (!piece->isEmpty())
                    fitted.setCommitString(*piece, event->replacementStart(),
                                           event->replacementLength());
                QLineEdit::inputMethodEvent(&fitted);
                // The original event reports what QLineEdit did with the cut one.
                event->setAccepted(fitted.isAccepted());
                return;
            }
        }
        QLineEdit::inputMethodEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        // Without a menu nothing is shown.
        if (menu == nullptr) return;
        // The menu pops up without blocking and frees itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste is the action that pastes into this box.
        for (QAction* action : menu->actions())
            if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                disconnect(action, SIGNAL(triggered()), this, SLOT(paste())))
                connect(action, &QAction::triggered, this, &TNameEdit::PasteFitted);
        menu->popup(event->globalPos());
    }

  private:
    // With no selection, both ends fall on the cursor, so the range is empty.
    qsizetype SelectionFrom() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
    qsizetype SelectionTo() const { return hasSelectedText() ? selectionEnd() : cursorPosition(); }

    // True when it put in a cut piece, or nothing, itself; false leaves it to the box.
    bool InsertFitted(const QString& incoming) {
        // The clipboard's or key's text is cut against the current selection, which insert then
        // replaces.
        const auto piece = FittedPiece(text(), incoming, SelectionFrom(), SelectionTo());
        if (!piece) return false;
        if (!piece->isEmpty()) insert(*piece);
        return true;
    }

    void PasteFitted() {
        if (isReadOnly()) return;
        // Clipboard text that fits goes through QLineEdit's own paste.
        if (!InsertFitted(QGuiApplication::clipboard()->text())) paste();
    }
};

// The last guard, for text that reaches the box by another way (a text set whole, a
// drop): what went in keeps the whole characters that fit.
class TNameLengthValidator : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        if (input.size() > kMaxNameLength) {
            // Continuing FittedName's example, input of 12 units with pos 5 keeps 7 units behind
            // the cursor; after the cut to 10 the cursor is at 3, and it is clamped to the text.
            const qsizetype behind = input.size() - pos;  // the cursor keeps its place from the end
            input = FittedName(fLast, input);
            pos = static_cast<int>(std::clamp<qsizetype>(input.size() - behind, 0, input.size()));
        }
        // Every call records its input, so the next overlong text is compared with the text as
        // last accepted.
        fLast = input;
        // The text has been cut to fit by now, so every input is accepted.
        return Acceptable;
    }

  private:
    mutable QString fLast;  // the text as last accepted
};

}  // namespace

QLineEdit* MakeNameEdit(QWidget* panel) {
    auto* edit = new TNameEdit(panel);
    edit->setObjectName(QStringLiteral("EditName"));
    // The validator is parented to the edit, so the two are freed together.
    edit->setValidator(new TNameLengthValidator(edit));
    return edit;
}

bool ReadName(QLineEdit& edit, QString& name) {
    name = edit.text().trimmed();
    // An empty name puts the focus back in the box so the user can type one.
    if (!name.isEmpty()) return true;
    edit.setFocus();
    return false;
}

std::int32_t RequireSelectedRowID(const QTreeWidget& list) {
    const std::int32_t id = SelectedRowID(list);
    // The message comes from the text table and is shown before -1 is returned, so a caller only
    // has to stop on a negative ID.
    if (id < 0) AppDialogs().Message(TextOf(315));
    return id;
}

namespace {

template <typename Belongs>
TLoadsShare LoadsShare(const TScheduleInput& input, Belongs belongs) {
    TLoadsShare share;
    // Every load of the input is visited; each that belongs adds one load and its hours per cycle.
    for (const TLoad& load : input.AllLoads()) {
        if (!belongs(load)) continue;
        ++share.Loads;
        share.Hours += load.HoursPerCycle;
    }
    return share;
}

}  // namespace

TLoadsShare SubjectLoadsShare(const TScheduleInput& input, std::int32_t subjectID) {
    return LoadsShare(input, [subjectID](const TLoad& l) { return l.SubjectID == subjectID; });
}

TLoadsShare TeacherLoadsShare(const TScheduleInput& input, std::int32_t teacherID) {
    return LoadsShare(input, [teacherID](const TLoad& l) { return l.TeacherID == teacherID; });
}

bool ConfirmDeleteWithLoads(int withLoadsRow, TLoadsShare share) {
    // Without loads the plain question is asked; with loads FillNumbers puts the count and the
    // hours into the text of withLoadsRow, shown as a warning.
    if (share.Loads == 0) return AppDialogs().AskYesNo(TextOf(316));
    return AppDialogs().AskYesNo(FillNumbers(TextOf(withLoadsRow), {share.Loads, share.Hours}),
                                 TMsgKind::mkWarning);
}

}  // namespace korvane
