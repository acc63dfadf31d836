#pragma once
// The page designer: the modal window in which the planner lays out the project's
// printable pages. It is built in code: the tool column on the left, the page bar at
// the top, the strip of page tabs at the bottom, the property panel on the right, the
// Close button, and the canvas in the middle. Every page is one layout of the
// project's list; all pages share the project's page settings.

#include <QDialog>
#include <QPointF>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <vector>

#include "designer/DesignerTools.h"
#include "designer/DesignerView.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;

namespace korvane {

class TPaintBox;

class TFormDesigner : public QDialog {
  public:
    // Builds the window.
    explicit TFormDesigner(QWidget* owner = nullptr);
    ~TFormDesigner() override;

    // Binds the page and the project (nil: the layout's own page fields serve).
    void Setup(TKorvane_PrintLayout* layout, TKorvane_Project* project);
    // True once the user changed the project while the window was open.
    bool AnyChange() const { return fAnyChange; }

    void ApplyCaptions();
    void RefreshTabs();
    void SwitchToPage(int index);
    void AddPage();
    void DeletePage();
    void RefreshPageBar();
    void RefreshCanvas();
    void FitToWindow();
    TPoint ScreenToPage(TPoint screen);
    TPoint PageToScreen(double x, double y) const;
    void ZoomAt(double x, double y, double newZoom);
    void ZoomToRect(const TRect& r, double newZoom);

    // Canvas tools: the tool in use, the mouse on the canvas, the element commands.
    void SetTool(TToolKind tool);
    void CanvasMouseDown(QMouseEvent& event);
    void CanvasMouseMove(QMouseEvent& event);
    void CanvasMouseUp(QMouseEvent& event);
    // The topmost element hit at the page point, or nil.
    TKorvane_GraphicItem* ItemAt(TPoint p) const;
    // The selection's handle at the page point at the current zoom.
    int HandleAt(TPoint p) const;
    void AddElement(TToolKind kind, TPoint p);
    void DeleteSelected();
    void BringToFront();
    void SendToBack();
    // The screen-cursor number the canvas shows.
    int CanvasCursor() const { return fCanvasCursor; }

    void SelectItem(TKorvane_GraphicItem* item);
    // The property panel's title for the selection; its controls come with the panel.
    void RefreshPropPanel();
    void LoadPropValues() {}
    // The in-place text editor comes with in-place editing; until then nothing is open.
    void CommitInplaceEdit() {}

    // Renaming a page through the editor over its tab.
    void StartTabRename(int index);
    void CommitTabRename();
    void CancelTabRename();

    // The two PDF buttons.
    void ExportCurrentPageToPdf();
    void ExportAllPagesToPdf();

    TKorvane_PrintLayout* Layout() const { return fLayout; }
    TKorvane_GraphicItem* Selected() const { return fSelected; }
    TToolKind ActiveTool() const { return fActiveTool; }
    const TDesignerView& View() const { return fView; }
    bool Dragging() const { return fDragging; }
    int DragHandle() const { return fDragHandle; }
    bool Rotating() const { return fRotating; }
    bool Panning() const { return fPanning; }
    bool RectActive() const { return fRectActive; }
    bool ShowGrid() const { return fShowGrid; }
    bool SnapGrid() const { return fSnapGrid; }
    int TabEditingIndex() const { return fTabEditingIdx; }
    const std::vector<TRect>& TabRects() const { return fTabRects; }
    const std::vector<TRect>& TabCloseRects() const { return fTabCloseRects; }
    const TRect& TabAddRect() const { return fTabAddRect; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildToolColumn();
    void BuildPageBar();
    void BuildTabBar();
    void BuildCentre();
    QToolButton* MakeToolButton(QWidget* parent, const char* name, int column, int row);
    void PlaceToolButtons();

    void FormShowHandler();
    void CommitOpenEdits();
    int LayoutIndex() const;
    TRect PageRect() const;
    void SyncViewSize();

    void PaintCanvas(QPainter& painter);
    void PaintTabs(QPainter& painter);
    // A press on the strip; the second press of a double click comes as its own event.
    void TabMouseDown(QMouseEvent& event, bool doubleClickEvent);

    void SetCanvasCursor(int id);
    std::optional<TPageFrame> PageFrame() const;
    // A gesture ends on the release of a button, or on a move without the left button
    // when the release was lost (a pop-up opened during the drag).
    bool GestureActive() const;
    void EndGesture();
    void EndPan();
    void FinishRubberBand();
    void StartSelectPress(TPoint p);
    void PanTo(QPointF global);
    void RotateTo(TPoint p);
    void DragTo(TPoint p);
    void HoverAt(TPoint p);

    void PageSizeChosen(int index);
    void OrientationPressed();
    void CustomSizeChanged();
    void MarginChanged();

    TKorvane_PrintLayout* fLayout = nullptr;
    TKorvane_Project* fProjectRef = nullptr;
    TKorvane_GraphicItem* fSelected = nullptr;
    bool fDragging = false;
    int fDragHandle = kHandleNone;
    TPoint fDragStart;
    TRect fDragOrig;
    bool fAnyChange = false;
    bool fShowGrid = true;
    bool fSnapGrid = false;
    TToolKind fActiveTool = tkSelect;
    bool fPanning = false;
    QPointF fPanLastPt;          // desktop coordinates
    int fPanPreviousCursor = 0;  // the application-wide cursor before the pan
    TDesignerView fView;
    bool fRectActive = false;
    TPoint fRectStart;
    TPoint fRectEnd;
    bool fRotating = false;
    double fRotateOffset = 0;
    TPoint fLastMouseDownPt;
    int fCanvasCursor = 6;
    bool fDestroying = false;

    QWidget* fToolbar = nullptr;
    QToolButton* fBtnToolSelect = nullptr;
    QToolButton* fBtnToolZoomIn = nullptr;
    QToolButton* fBtnToolZoomOut = nullptr;
    QToolButton* fBtnToolHand = nullptr;
    QToolButton* fBtnToolFit = nullptr;
    QToolButton* fBtnAddText = nullptr;
    QToolButton* fBtnAddImage = nullptr;
    QToolButton* fBtnAddSchedule = nullptr;
    QToolButton* fBtnDelete = nullptr;
    QToolButton* fBtnToFront = nullptr;
    QToolButton* fBtnToBack = nullptr;
    QToolButton* fBtnShowGrid = nullptr;
    QToolButton* fBtnSnapGrid = nullptr;
    QFrame* fSep1 = nullptr;
    QFrame* fSep2 = nullptr;
    QButtonGroup* fToolGroup = nullptr;

    QWidget* fPageBar = nullptr;
    QLabel* fLblPageSize = nullptr;
    QComboBox* fComboPageSize = nullptr;
    QToolButton* fBtnPortrait = nullptr;
    QToolButton* fBtnLandscape = nullptr;
    QLabel* fLblCustomW = nullptr;
    QSpinBox* fSpinCustomW = nullptr;
    QLabel* fLblCustomH = nullptr;
    QSpinBox* fSpinCustomH = nullptr;
    QLabel* fLblMargin = nullptr;
    QSpinBox* fSpinMarginL = nullptr;
    QSpinBox* fSpinMarginT = nullptr;
    QSpinBox* fSpinMarginR = nullptr;
    QSpinBox* fSpinMarginB = nullptr;
    QPushButton* fBtnExportPdf = nullptr;
    QPushButton* fBtnExportAllPdf = nullptr;

    QWidget* fPageTabBar = nullptr;
    TPaintBox* fTabStrip = nullptr;
    QLineEdit* fTabEdit = nullptr;
    std::vector<TRect> fTabRects;
    std::vector<TRect> fTabCloseRects;
    TRect fTabAddRect;
    int fTabEditingIdx = -1;
    TPoint fLastTabMousePt;
    std::int64_t fLastTabClickTick = -1;  // event time in ms; -1 before the first press
    bool fLastTabPressOnCurrent = false;

    QScrollArea* fScroll = nullptr;
    TPaintBox* fCanvas = nullptr;
    QLineEdit* fInplaceEdit = nullptr;
    QFrame* fProps = nullptr;
    QLabel* fPropTitle = nullptr;
    QPushButton* fBtnClose = nullptr;
};

}  // namespace korvane
