#pragma once
// One modal dialog for the hours marked per owner on a grid of the cycle's weeks and
// days against the lesson hours: a teacher's unavailable hours, or the hours in which
// a class may have a free hour. Clicks go into the project's input at once.

#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>

#include "app/UnitSlotGridModel.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace korvane {

// The grid: a fixed header row and two fixed columns that stay in view, cells the
// owner draws through CellPainter, and a left press reported as (column, row).
class TSlotGridView : public QAbstractScrollArea {
  public:
    explicit TSlotGridView(QWidget* parent = nullptr);

    void SetGrid(const TSlotGrid& grid);
    const TSlotGrid& Grid() const { return fGrid; }
    // The cell's rectangle in the viewport (scrolled rows may lie outside it).
    QRect CellRect(int column, int row) const;
    // The cell under a viewport position, or (-1, -1).
    QPoint CellAt(const QPoint& pos) const;
    void ScrollToRow(int row);

    std::function<bool(int column, int row)> IsMarked;
    std::function<void(int column, int row)> OnCellPressed;
    QColor MarkColor;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int ColumnLeft(int column) const;
    int ColumnWidth(int column) const;
    int ContentHeight() const;
    void UpdateScrollRange();
    void PaintCell(QPainter& painter, int column, int row) const;

    TSlotGrid fGrid;
};

class TFormEditSlotGrid : public QDialog {
  public:
    // Without a project every action does nothing.
    explicit TFormEditSlotGrid(TKorvane_Project* project, QWidget* parent = nullptr);

    void Setup(TSlotMode mode);
    TSlotMode Mode() const { return fMode; }
    std::int32_t OwnerID() const;

    void GridCellPressed(int column, int row);
    void BtnClearClick();
    void BtnClearGlobalClick();
    void ComboOwnerChange();

  private:
    void Create();
    void PlaceButtons();
    void FillOwners();
    void RebuildGrid();
    void UpdateCount();
    // The project is marked modified, the grid repainted and the count updated.
    void Changed();

    TKorvane_Project* fProject;
    TSlotMode fMode = smTeacherUnavail;

    QLabel* fTitle = nullptr;
    QLabel* fLblOwner = nullptr;
    QComboBox* fComboOwner = nullptr;
    TSlotGridView* fGrid = nullptr;
    QLabel* fHint = nullptr;
    QLabel* fLblCount = nullptr;
    QPushButton* fBtnClear = nullptr;
    QPushButton* fBtnClearGlobal = nullptr;
    QPushButton* fBtnClose = nullptr;
};

}  // namespace korvane
