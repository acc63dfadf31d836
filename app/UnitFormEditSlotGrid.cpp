/*
 * Implements a scrollable grid view of slots and the dialog around it. The view lays out a header
 * row, a week column, a day column and equal-width hour columns. It maps viewport positions to
 * cells with the same geometry it uses for drawing. It paints marks through the IsMarked callback
 * and passes a left press to OnCellPressed. The dialog sets both callbacks so that marks are read
 * from and written to the project's input for the mode and the owner chosen in the combo box.
 * Setup must run first: it sizes the dialog to the hours per day, fills the owners and builds the
 * grid, and every edit then ends in Changed.
 */
#include "app/UnitFormEditSlotGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {
namespace {

constexpr int kClientHeight = 520;
constexpr int kMargin = 16;
// The grid starts below the title (top 12, height 30) and the owner row (top 52, height 26), and
// the hint sits 4 pixels below the grid's 360-pixel height.
constexpr int kGridTop = 90;
constexpr int kGridHeight = 360;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 6;
const QColor kUnavailColor(255, 128, 64);
const QColor kGapColor(128, 240, 128);
const QColor kGridLineColor(0xC0, 0xC0, 0xC0);
const QString kCheckMark = QStringLiteral("\u2713");

// A translated text row followed by a colon, used for the owner label.
QString Colon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

}  // namespace

// ---- the grid ----

TSlotGridView::TSlotGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("fGrid"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One arrow or wheel step scrolls exactly one data row.
    verticalScrollBar()->setSingleStep(kSlotRowHeight);
    // Painting reads the scroll bar's value directly, so a scroll only needs a repaint and no
    // child widget is moved.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            [this] { viewport()->update(); });
}

// The scroll range depends on the new grid's row count, so it is recomputed before the repaint.
void TSlotGridView::SetGrid(const TSlotGrid& grid) {
    fGrid = grid;
    UpdateScrollRange();
    viewport()->update();
}

int TSlotGridView::ColumnWidth(int column) const {
    if (column == 0) return kSlotWeekWidth;
    if (column == 1) return kSlotDayWidth;
    return kSlotHourWidth;
}

// Columns 0 and 1 have their own widths, and each hour column from 2 on adds kSlotHourWidth. For
// example, column 4 starts at week width + day width + 2 hour widths, and a negative column maps
// to 0.
int TSlotGridView::ColumnLeft(int column) const {
    if (column <= 0) return 0;
    if (column == 1) return kSlotWeekWidth;
    return kSlotWeekWidth + kSlotDayWidth + (column - 2) * kSlotHourWidth;
}

// Row 0 is the header with its own height, and each further row adds one kSlotRowHeight.
int TSlotGridView::ContentHeight() const {
    return kSlotHeaderHeight + (fGrid.RowCount() - 1) * kSlotRowHeight;
}

void TSlotGridView::UpdateScrollRange() {
    // A page is the visible data area: the viewport minus the header, which never scrolls.
    const int page = std::max(0, viewport()->height() - kSlotHeaderHeight);
    verticalScrollBar()->setPageStep(page);
    // The scroll value counts data pixels hidden above. The maximum lets the last row reach the
    // viewport's bottom, and it is 0 when everything fits.
    verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - viewport()->height()));
}

// The header row stays at top 0 whatever the scroll. Data row r sits (r-1) row heights below the
// header, shifted up by the scroll value, so with a scroll of exactly two row heights row 3 starts
// right under the header.
QRect TSlotGridView::CellRect(int column, int row) const {
    const int top =
        row == 0 ? 0
                 : kSlotHeaderHeight + (row - 1) * kSlotRowHeight - verticalScrollBar()->value();
    return {ColumnLeft(column), top, ColumnWidth(column),
            row == 0 ? kSlotHeaderHeight : kSlotRowHeight};
}

// All columns are scanned for the one containing x, and since they don't overlap at most one
// matches. A point left of 0, past the last column or above 0 yields (-1, -1).
QPoint TSlotGridView::CellAt(const QPoint& pos) const {
    int column = -1;
    for (int c = 0; c < fGrid.ColumnCount(); ++c)
        if (pos.x() >= ColumnLeft(c) && pos.x() < ColumnLeft(c) + ColumnWidth(c)) column = c;
    if (column < 0 || pos.y() < 0) return {-1, -1};
    // In the header band the scroll value is ignored, matching the fixed header in CellRect.
    if (pos.y() < kSlotHeaderHeight) return {column, 0};
    // This is the inverse of CellRect: y at the header's bottom edge with a scroll of two row
    // heights gives 1 + 2 = row 3.
    const int row =
        1 + (pos.y() - kSlotHeaderHeight + verticalScrollBar()->value()) / kSlotRowHeight;
    // Below the last row, where the viewport is taller than the content, no cell is hit.
    return row < fGrid.RowCount() ? QPoint(column, row) : QPoint(-1, -1);
}

// Scrolls just enough to show the whole row. If its top is hidden under the header it scrolls up
// by that overlap, and if its bottom is past the viewport it scrolls down until its last pixel is
// the viewport's last. The scroll bar clamps the value to its range.
void TSlotGridView::ScrollToRow(int row) {
    const QRect r = CellRect(0, row);
    if (r.top() < kSlotHeaderHeight)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (kSlotHeaderHeight - r.top()));
    else if (r.bottom() >= viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() + 1 -
                                      viewport()->height());
}

// The header row and the first two columns are fixed cells drawn in the button colour with the
// grid's text. Other cells get MarkColor and a check mark when IsMarked says so, otherwise the
// base colour, and without an IsMarked callback nothing is marked.
void TSlotGridView::PaintCell(QPainter& painter, int column, int row) const {
    const QRect r = CellRect(column, row);
    const bool fixed = row == 0 || column < 2;
    const bool marked = !fixed && IsMarked && IsMarked(column, row);
    painter.fillRect(r, fixed    ? palette().color(QPalette::Button)
                        : marked ? MarkColor
                                 : palette().color(QPalette::Base));
    // Only the right and bottom edges are drawn, so neighbouring cells share a single line.
    painter.setPen(kGridLineColor);
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (fixed) {
        painter.setPen(Qt::black);
        QString text = fGrid.CellText(column, row);
        const bool hourHeader = row == 0 && column >= 2;
        // Hour header texts may hold CR LF breaks; these become LF and the text wraps inside the
        // cell.
        if (hourHeader) text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        painter.drawText(r, Qt::AlignCenter | (hourHeader ? Qt::TextWordWrap : Qt::TextSingleLine),
                         text);
    } else if (marked) {
        painter.setPen(Qt::white);
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, kCheckMark);
    }
}

void TSlotGridView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    // The data rows first, so the fixed header row stays on top when scrolled.
    for (int row = 1; row < fGrid.RowCount(); ++row) {
        const QRect r = CellRect(0, row);
        // Rows wholly under the header or below the viewport are skipped. A row partly under the
        // header is still painted, and the header row painted last covers it.
        if (r.bottom() < kSlotHeaderHeight || r.top() >= viewport()->height()) continue;
        for (int column = 0; column < fGrid.ColumnCount(); ++column)
            PaintCell(painter, column, row);
    }
    for (int column = 0; column < fGrid.ColumnCount(); ++column) PaintCell(painter, column, 0);
}

void TSlotGridView::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    // The base class sees the press first; only a left press that lands on a cell reaches
    // OnCellPressed.
    if (event->button() != Qt::LeftButton || !OnCellPressed) return;
    const QPoint cell = CellAt(event->position().toPoint());
    if (cell.x() >= 0) OnCellPressed(cell.x(), cell.y());
}

void TSlotGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page step and range depend on the viewport height, so they are recomputed on each
    // resize.
    UpdateScrollRange();
}

// ---- the dialog ----

TFormEditSlotGrid::TFormEditSlotGrid(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    Create();
}

void TFormEditSlotGrid::Create() {
    setObjectName(QStringLiteral("FormEditSlotGrid"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFont(EditorFont(13));
    // The minimum client width is used until Setup knows the hour count and widens the dialog.
    setFixedSize(kSlotMinClientWidth, kClientHeight);

    fTitle = new QLabel(this);
    fTitle->setObjectName(QStringLiteral("fTitle"));
    fTitle->setFont(EditorFont(19, true, QStringLiteral("Segoe UI Semibold")));
    QPalette titlePalette = fTitle->palette();
    // On the window-coloured dialog a label draws in the text role.
    titlePalette.setColor(QPalette::Text, QColor(17, 51, 85));
    fTitle->setPalette(titlePalette);
    fTitle->setGeometry(kMargin, 12, kSlotMinClientWidth - 2 * kMargin, 30);

    fLblOwner = new QLabel(this);
    fLblOwner->setObjectName(QStringLiteral("fLblOwner"));
    fLblOwner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fComboOwner = new QComboBox(this);
    fComboOwner->setObjectName(QStringLiteral("fComboOwner"));
    fComboOwner->setGeometry(100, 52, 260, 26);
    // The activated signal comes from user choices, so refilling the combo in code does not
    // rebuild the grid by itself.
    connect(fComboOwner, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboOwnerChange(); }); });

    fGrid = new TSlotGridView(this);
    fGrid->setGeometry(kMargin, kGridTop, SlotGridWidth(0), kGridHeight);
    fGrid->OnCellPressed = [this](int column, int row) {
        RunGuarded([&] { GridCellPressed(column, row); });
    };
    // Marks are read live from the project's input for the current mode and owner on every paint,
    // so an edit needs only a repaint. A cell without a slot is never marked.
    fGrid->IsMarked = [this](int column, int row) {
        const auto slot = fGrid->Grid().SlotAt(column, row);
        return fProject != nullptr && slot &&
               IsSlotMarked(fProject->Input(), fMode, OwnerID(), *slot);
    };

    fHint = new QLabel(this);
    fHint->setObjectName(QStringLiteral("fHint"));
    QPalette hintPalette = fHint->palette();
    hintPalette.setColor(QPalette::Text, hintPalette.color(QPalette::PlaceholderText));
    fHint->setPalette(hintPalette);
    fHint->setGeometry(kMargin, kGridTop + kGridHeight + 4, SlotGridWidth(0), 20);

    fLblCount = new QLabel(this);
    fLblCount->setObjectName(QStringLiteral("fLblCount"));
    fLblCount->setFont(EditorFont(13, true));

    const auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Without auto-default, none of these buttons becomes the dialog's default on focus, and
        // Enter does not press it.
        b->setAutoDefault(false);
        return b;
    };
    fBtnClear = button("fBtnClear");
    fBtnClearGlobal = button("fBtnClearGlobal");
    fBtnClose = button("fBtnClose");
    connect(fBtnClear, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnClearClick(); }); });
    connect(fBtnClearGlobal, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnClearGlobalClick(); }); });
    // Close only rejects, because every click has already been written into the project.
    connect(fBtnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    PlaceButtons();
}

// Buttons go right to left along the bottom: Close (90) at the right margin, then the global clear
// (160), then clear (130), with gaps of 6. The count label takes what is left on the left, never
// less than 0.
void TFormEditSlotGrid::PlaceButtons() {
    const int top = height() - kMargin - kButtonHeight;
    int right = width() - kMargin;
    for (const auto& [button, w] :
         {std::pair{fBtnClose, 90}, std::pair{fBtnClearGlobal, 160}, std::pair{fBtnClear, 130}}) {
        button->setGeometry(right - w, top, w, kButtonHeight);
        right -= w + kButtonGap;
    }
    fLblCount->setGeometry(kMargin, top, std::max(0, right - kMargin), kButtonHeight);
}

void TFormEditSlotGrid::Setup(TSlotMode mode) {
    fMode = mode;
    // The mode chooses which text rows serve as the title and the owner label.
    const int titleRow = mode == smTeacherUnavail ? 94 : 95;
    setWindowTitle(TextOf(titleRow));
    fTitle->setText(TextOf(titleRow));
    fLblOwner->setText(Colon(mode == smTeacherUnavail ? 40 : 42));
    fBtnClose->setText(TextOf(35));
    fBtnClear->setText(TextOf(218));
    fBtnClearGlobal->setText(TextOf(287));
    fGrid->MarkColor = mode == smTeacherUnavail ? kUnavailColor : kGapColor;

    // Without a project the sizes are computed for zero hours.
    const int hours = fProject != nullptr ? fProject->Input().Options().HoursPerDay : 0;
    const int gridWidth = SlotGridWidth(hours);
    // The dialog is resized first, so the title, hint and buttons below are placed using the new
    // width().
    setFixedSize(SlotClientWidth(hours), kClientHeight);
    fTitle->setGeometry(kMargin, 12, width() - 2 * kMargin, 30);
    // The owner label takes its natural width and the combo follows 8 pixels after it, so a longer
    // translated label pushes the combo right.
    const int labelWidth = fLblOwner->sizeHint().width();
    fLblOwner->setGeometry(kMargin, 52, labelWidth, 26);
    fComboOwner->setGeometry(kMargin + labelWidth + 8, 52, 260, 26);
    fGrid->setGeometry(kMargin, kGridTop, gridWidth, kGridHeight);
    // The hint may be longer than a narrow grid in some languages; it takes the
    // dialog's width.
    fHint->setGeometry(kMargin, kGridTop + kGridHeight + 4,
                       std::max(gridWidth, width() - 2 * kMargin), 20);
    // Still too long: cut short, the whole hint in its tool tip.
    const QString hint = TextOf(183) + QStringLiteral(" \u2022 ") + TextOf(217);
    fHint->setText(QFontMetrics(fHint->font()).elidedText(hint, Qt::ElideRight, fHint->width()));
    fHint->setToolTip(hint);
    // The buttons are placed again because the width has changed.
    PlaceButtons();

    // Owners must be filled before the grid is built, since BuildSlotGrid reads OwnerID from the
    // combo box.
    FillOwners();
    RebuildGrid();
}

void TFormEditSlotGrid::FillOwners() {
    // The blocker keeps clear and addItem from emitting combo signals while the list is rebuilt.
    const QSignalBlocker blocker(fComboOwner);
    fComboOwner->clear();
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    if (fMode == smTeacherUnavail) {
        std::vector<TTeacherInfo> teachers = input.AllTeachers();
        SortTeachers(teachers);
        for (const TTeacherInfo& t : teachers)
            fComboOwner->addItem(QString::fromStdString(t.Name), t.ID);
    } else {
        std::vector<TClassInfo> classes = input.AllClasses();
        SortClasses(classes);
        for (const TClassInfo& c : classes)
            fComboOwner->addItem(QString::fromStdString(c.Name), c.ID);
    }
    // The first owner is selected. With no owners the index is -1, OwnerID then returns -1, and
    // every edit handler rejects that.
    fComboOwner->setCurrentIndex(fComboOwner->count() > 0 ? 0 : -1);
}

std::int32_t TFormEditSlotGrid::OwnerID() const {
    return fComboOwner->currentIndex() < 0 ? -1 : fComboOwner->currentData().toInt();
}

void TFormEditSlotGrid::RebuildGrid() {
    // Without a project an empty grid is shown.
    fGrid->SetGrid(fProject != nullptr ? BuildSlotGrid(*fProject, fMode, OwnerID()) : TSlotGrid{});
    UpdateCount();
}

void TFormEditSlotGrid::UpdateCount() {
    const int marked = fProject != nullptr ? MarkedSlotCount(fProject->Input(), fMode, OwnerID(),
                                                             fGrid->Grid().AllSlots())
                                           : 0;
    // The count text row holds a %d placeholder that is replaced by the number.
    fLblCount->setText(TextOf(219).replace(QStringLiteral("%d"), QString::number(marked)));
}

void TFormEditSlotGrid::Changed() {
    // Assumes a project; each caller checks fProject before calling.
    fProject->SetIsModified(true);
    fGrid->viewport()->update();
    UpdateCount();
}

void TFormEditSlotGrid::ComboOwnerChange() {
    RebuildGrid();
}

void TFormEditSlotGrid::GridCellPressed(int column, int row) {
    const std::int32_t owner = OwnerID();
    if (fProject == nullptr || owner == -1) return;
    const TSlotGrid& grid = fGrid->Grid();
    TScheduleInput& input = fProject->Input();
    // A press on an hour header (row 0, column 2 or more) toggles that whole hour column, and a
    // press on a day cell toggles that whole row. Any other cell toggles its own slot, and only
    // when SlotAt finds one.
    if (row == 0 && column >= 2) {
        // Changed runs only when BulkToggleSlots reports a change, so a column without slots
        // leaves the project unmodified.
        if (BulkToggleSlots(input, fMode, owner, grid.SlotsOfColumn(column))) Changed();
    } else if (column == 1 && row >= 1) {
        if (BulkToggleSlots(input, fMode, owner, grid.SlotsOfRow(row))) Changed();
    } else if (const auto slot = grid.SlotAt(column, row)) {
        ToggleSlot(input, fMode, owner, *slot);
        // A single toggle always counts as a change.
        Changed();
    }
}

void TFormEditSlotGrid::BtnClearClick() {
    const std::int32_t owner = OwnerID();
    if (fProject == nullptr || owner == -1) return;
    // Clears only the slots shown in this owner's grid.
    UnmarkSlots(fProject->Input(), fMode, owner, fGrid->Grid().AllSlots());
    Changed();
}

void TFormEditSlotGrid::BtnClearGlobalClick() {
    if (fProject == nullptr) return;
    // ClearAllSlots takes no owner and works on the mode as a whole, so it asks first; No leaves
    // everything as it is.
    if (!AppDialogs().AskYesNo(TextOf(287) + QLatin1Char('?'))) return;
    ClearAllSlots(fProject->Input(), fMode);
    Changed();
}

}  // namespace korvane
