#pragma once
// The page designer: the modal window in which the planner lays out the project's
// printable pages. It is built in code: the tool column on the left, the page bar at
// the top, the strip of page tabs at the bottom, the property panel on the right, the
// Close button, and the canvas in the middle. Every page is one layout of the
// project's list; all pages share the project's page settings.

#include <QDialog>
#include <QPointF>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "designer/DesignerTools.h"
#include "designer/DesignerView.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

class TEmbedPaintCache;
class TKorvaneCanvas;
class TImageList;
class TPaintBox;

// The named controls of the designer's bars and property panel. A spin box is 28
// pixels high; Enter presses none of the buttons.
QLabel* MakeDesignerLabel(QWidget* parent, const char* name);
QSpinBox* MakeDesignerSpin(QWidget* parent, const char* name, int width, int low, int high,
                           int value);
QPushButton* MakeDesignerButton(QWidget* parent, const char* name);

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
    // How often the canvas drew a timetable from its grid rather than from its cache.
    std::int64_t TimetableRenders() const;

    void SelectItem(TKorvane_GraphicItem* item);
    // The property panel: which controls the selection shows, and their values.
    void RefreshPropPanel();
    void LoadPropValues();
    void FillEmbedFilterList();

    // Typing into a text element on the page.
    void CanvasDblClick();
    void BeginInplaceEdit(TKorvane_TextElement* e);
    void CommitInplaceEdit();
    void CancelInplaceEdit();
    TKorvane_TextElement* InplaceEditing() const { return fInplaceEditing; }

    // The designer's own clipboard (the system clipboard is not touched).
    void CopySelected();
    void CutSelected();
    void PasteElement();
    void DuplicateSelected();
    const TKorvane_GraphicItem* ClipboardItem() const { return fClipboardItem.get(); }

    // The window's keys, seen before the focused control; true when consumed.
    bool DesignerKeyDown(const QKeyEvent& event);
    // The canvas's pop-up menu at a point in canvas coordinates (not shown).
    void ContextMenuPopup(QPoint canvasPos);
    void ApplyContextCaptions();
    // The menu's icons 0-6 (the program's designer image list); the designer owns them.
    void SetContextImages(std::unique_ptr<TImageList> images);
    QMenu* ContextMenu() const { return fContextMenu; }
    TPoint LastContextPagePoint() const { return fLastContextPgPt; }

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
    // The arrows that scroll the tabs; empty while every tab fits.
    const TRect& TabScrollLeftRect() const { return fTabScrollLeftRect; }
    const TRect& TabScrollRightRect() const { return fTabScrollRightRect; }
    int TabScroll() const { return fTabScroll; }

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
    void PaintTabArrow(TKorvaneCanvas& canvas, const TRect& r, bool left, bool enabled);
    void ScrollTabs(std::int32_t pixels);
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
    void RightPress(QMouseEvent& event);
    void PanTo(QPointF global);
    void RotateTo(TPoint p);
    void DragTo(TPoint p);
    void HoverAt(TPoint p);

    void BuildPropPanel();
    void AddPropRow(QVBoxLayout* column, std::initializer_list<QWidget*> controls);
    void ConnectPropHandlers();
    void ApplyPropCaptions();
    void SetPropVisibility();
    void LoadTextValues(const TKorvane_TextElement& e);
    void LoadScheduleValues(const TKorvane_ScheduleEmbed& e);
    void SetSwatches(TColor fill, TColor border);
    void PropChanged();
    void MemoTextChanged();
    void FontSizeChanged();
    void FontPercentChanged();
    void OffsetChanged();
    void AlignmentClicked();
    void ColorButtonClicked(int tag);
    void BrowseImage();
    void FitModeChosen(int index);
    void ShapeKindChosen(int index);
    void FilledToggled();
    void BorderWidthChanged();
    void CornerRadiusChanged();
    void ScheduleControlChanged();
    void FilterItemChanged();
    void DaysChanged();
    void GeometryChanged();
    void RotationChanged();

    void BuildContextMenu();
    bool InplaceEditFilter(QEvent* event);
    bool KeyFilter(QObject* watched, QEvent* event);
    void InstallKeyHook();
    void AppendPasted(std::unique_ptr<TKorvane_GraphicItem> e);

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
    // The page's painted timetables, so that a drag step repaints only what moved.
    std::unique_ptr<TEmbedPaintCache> fPaintCache;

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
    TRect fTabScrollLeftRect;
    TRect fTabScrollRightRect;
    std::int32_t fTabScroll = 0;
    std::int32_t fTabMaxScroll = 0;
    bool fTabKeepCurrentInSight = true;
    int fTabEditingIdx = -1;
    TPoint fLastTabMousePt;
    std::int64_t fLastTabClickTick = -1;  // event time in ms; -1 before the first press
    bool fLastTabPressOnCurrent = false;

    QScrollArea* fScroll = nullptr;
    TPaintBox* fCanvas = nullptr;
    QLineEdit* fInplaceEdit = nullptr;
    QFrame* fProps = nullptr;
    QLabel* fPropTitle = nullptr;
    QLabel* fLblText = nullptr;
    QPlainTextEdit* fMemoText = nullptr;
    QLabel* fLblFontSize = nullptr;
    QSpinBox* fSpinFontSize = nullptr;
    QLabel* fLblFontPercent = nullptr;
    QSpinBox* fSpinFontPercent = nullptr;
    QLabel* fLblOffsetX = nullptr;
    QLabel* fLblOffsetY = nullptr;
    QSpinBox* fSpinOffsetX = nullptr;
    QSpinBox* fSpinOffsetY = nullptr;
    QCheckBox* fChkBold = nullptr;
    QCheckBox* fChkItalic = nullptr;
    QCheckBox* fChkUnderline = nullptr;
    QToolButton* fBtnAlignLeft = nullptr;
    QToolButton* fBtnAlignCenter = nullptr;
    QToolButton* fBtnAlignRight = nullptr;
    QCheckBox* fChkWordWrap = nullptr;
    QPushButton* fBtnFontColor = nullptr;
    QLabel* fLblImagePath = nullptr;
    QLineEdit* fEditImagePath = nullptr;
    QPushButton* fBtnBrowseImage = nullptr;
    QLabel* fLblFitMode = nullptr;
    QComboBox* fComboFitMode = nullptr;
    QFrame* fPropSeparator = nullptr;
    QLabel* fLblShapeKind = nullptr;
    QComboBox* fComboShapeKind = nullptr;
    QCheckBox* fChkFilled = nullptr;
    QToolButton* fBtnFillColor = nullptr;
    QToolButton* fBtnBorderColor = nullptr;
    TPaintBox* fShapeFillColor = nullptr;
    TPaintBox* fShapeBorderColor = nullptr;
    QLabel* fLblBorderWidth = nullptr;
    QSpinBox* fSpinBorderWidth = nullptr;
    QLabel* fLblCornerRadius = nullptr;
    QSpinBox* fSpinCornerRadius = nullptr;
    QLabel* fLblEmbedWeek = nullptr;
    QSpinBox* fSpinEmbedWeek = nullptr;
    QLabel* fLblEmbedPerspective = nullptr;
    QComboBox* fComboEmbedPerspective = nullptr;
    QLabel* fLblEmbedSort = nullptr;
    QComboBox* fComboEmbedSort = nullptr;
    QLabel* fLblEmbedFilter = nullptr;
    QListWidget* fListEmbedFilter = nullptr;
    QCheckBox* fChkEmbedTransposed = nullptr;
    QLabel* fLblEmbedDays = nullptr;
    std::array<QCheckBox*, 7> fChkEmbedDays{};
    QLabel* fLblEmbedShift = nullptr;
    QComboBox* fComboEmbedShift = nullptr;
    QLabel* fLblX = nullptr;
    QLabel* fLblY = nullptr;
    QLabel* fLblW = nullptr;
    QLabel* fLblH = nullptr;
    QSpinBox* fSpinX = nullptr;
    QSpinBox* fSpinY = nullptr;
    QSpinBox* fSpinW = nullptr;
    QSpinBox* fSpinH = nullptr;
    QLabel* fLblRotation = nullptr;
    QSpinBox* fSpinRotation = nullptr;
    // The colours the two swatches show.
    TColor fFillSwatch = clWhite;
    TColor fBorderSwatch = clBlack;
    QPushButton* fBtnClose = nullptr;

    TKorvane_TextElement* fInplaceEditing = nullptr;
    bool fInplaceClosing = false;
    std::unique_ptr<TKorvane_GraphicItem> fClipboardItem;
    TPoint fLastContextPgPt;
    QMenu* fContextMenu = nullptr;
    std::unique_ptr<TImageList> fContextImages;
    QObject* fKeyHook = nullptr;  // the application-wide key filter, a child
    QAction* fMnuCopy = nullptr;
    QAction* fMnuCut = nullptr;
    QAction* fMnuPaste = nullptr;
    QAction* fMnuDuplicate = nullptr;
    QAction* fMnuDelete = nullptr;
    QAction* fMnuToFront = nullptr;
    QAction* fMnuToBack = nullptr;
};

}  // namespace korvane
