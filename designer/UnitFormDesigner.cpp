/*
 * A page designer for the project's print layouts: a tool column on the left, a page bar on top
 * with size, orientation, margins and PDF export, the page canvas beside a property panel, a close
 * button, and a strip of page tabs along the bottom. Setup binds one layout of a project and
 * refreshes every part. From then on fLayout is the page shown and fSelected is the element that
 * the handles and panel act on. A canvas press starts one gesture (pan, rotate, drag or rubber
 * band), and EndGesture finishes it on release or when that release is found to be lost. Page
 * settings are read from and written to the project, and the edits set fAnyChange.
 */
#include "designer/UnitFormDesigner.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerTabStrip.h"
#include "designer/KorvanePdfExport.h"
#include "document/UnitTranslate.h"
#include "platform/KorvaneSymbolGlyphs.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane {

namespace {

// Text rows of the window.
constexpr int kRowSchedule = 25;
constexpr int kRowDelete = 34;
constexpr int kRowClose = 35;
constexpr int kRowDesigner = 106;
constexpr int kRowText = 107;
constexpr int kRowImage = 108;
constexpr int kRowToFront = 133;
constexpr int kRowToBack = 136;
constexpr int kRowPage = 137;
constexpr int kRowCustom = 139;
constexpr int kRowPortrait = 140;
constexpr int kRowLandscape = 141;
constexpr int kRowShowGrid = 143;
constexpr int kRowSnapGrid = 144;
constexpr int kRowSelect = 145;
constexpr int kRowZoomIn = 146;
constexpr int kRowZoomOut = 147;
constexpr int kRowHand = 148;
constexpr int kRowFit = 150;
constexpr int kRowExportPdf = 171;
constexpr int kRowExportPdfHint = 172;
constexpr int kRowExportAll = 173;
constexpr int kRowExportAllHint = 174;
constexpr int kRowMargin = 175;
constexpr int kRowMarginLeft = 176;
constexpr int kRowMarginTop = 177;
constexpr int kRowMarginRight = 178;
constexpr int kRowMarginBottom = 179;
constexpr int kRowCustomW = 184;
constexpr int kRowCustomH = 185;
constexpr int kRowDeleteItem = 316;

// Cursors of the tools.
constexpr int kCursorSelect = 6;
constexpr int kCursorZoomIn = 7;
constexpr int kCursorZoomOut = 8;
constexpr int kCursorHand = 9;
constexpr int kCursorHandClosed = 10;
constexpr int kCursorAdd = 11;

// The three adding tools share the add cursor through the default branch, and the hand shows its
// closed form only while a pan is under way.
int ToolCursor(TToolKind tool, bool panning) {
    switch (tool) {
        case tkSelect:
            return kCursorSelect;
        case tkZoomIn:
            return kCursorZoomIn;
        case tkZoomOut:
            return kCursorZoomOut;
        case tkHand:
            return panning ? kCursorHandClosed : kCursorHand;
        default:
            return kCursorAdd;
    }
}

constexpr TColor kTabBarColor = RGBColor(216, 229, 240);
constexpr TColor kTabColor = RGBColor(203, 218, 229);
constexpr TColor kTabLineColor = RGBColor(149, 165, 176);
constexpr TColor kTabCloseColor = RGBColor(96, 96, 96);
constexpr TColor kTabAddColor = RGBColor(64, 64, 64);
constexpr TColor kPropTitleColor = RGBColor(17, 51, 85);
constexpr TColor kOrientationInk = RGBColor(64, 64, 64);

// Tool buttons are 40 pixels square; BuildToolColumn steps rows by this plus 2, and the second
// column, placed at x 50, ends at 90 inside the 100-pixel tool column.
constexpr int kToolButtonSize = 40;
constexpr int kToolGlyphPoints = 14;
constexpr int kTabFontPoints = 9;
constexpr int kTabAddGlyphPoints = 11;
// Tabs pressed within this distance count as the same place for a double click.
constexpr int kDoubleClickSlop = 5;

// The text of a caption row followed by a colon, for labels that stand before a field.
QString WithColon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

// The pixmap is one em square, the font size converted to pixels, so every tool icon built at the
// same points has the same size.
QPixmap GlyphPixmap(char32_t code, int points, const QColor& color) {
    const int em = FontPointsToPixels(points);
    QPixmap pixmap(em, em);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawSymbolGlyph(painter, QRectF(0, 0, em, em), code, color);
    return pixmap;
}

// A drawing of an arrow or an open hand, for when the cursor has no picture of its own
// (a cursor of the platform's shapes).
void DrawFallbackCursor(QPainter& painter, int cursor) {
    // The shape is outlined in black over a white fill, within the 28-pixel square that
    // CursorGlyph draws into.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    // Only kCursorHand gets the palm and four fingers; any other cursor id is drawn as the arrow
    // polygon.
    if (cursor == kCursorHand) {
        painter.drawRoundedRect(QRectF(7, 12, 14, 13), 4, 4);
        // Four fingers 3.5 wide side by side from x 7 span 7 to 21, the same width as the palm.
        for (int i = 0; i < 4; ++i)
            painter.drawRoundedRect(QRectF(7 + 3.5 * i, 3, 3.5, 11), 1.7, 1.7);
    } else {
        const QPolygonF arrow{QPointF(6, 2),   QPointF(6, 22),  QPointF(11, 17), QPointF(15, 25),
                              QPointF(18, 24), QPointF(14, 16), QPointF(21, 16)};
        painter.drawPolygon(arrow);
    }
}

// The button picture of a tool that shows its cursor: the cursor drawn 28 × 28, cut to
// its own pixels and centred on a 36 × 36 picture. Drawn on a transparent ground rather
// than on a key colour, so its soft edges keep no fringe of that colour.
QPixmap CursorGlyph(int cursor) {
    QImage drawn(28, 28, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        // The cursor's picture is scaled into the whole 28 × 28 square whatever its own size, with
        // smooth scaling so that the reduction keeps soft edges.
        const QPixmap picture = ScreenCursor(cursor).pixmap();
        if (picture.isNull()) {
            DrawFallbackCursor(painter, cursor);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawPixmap(QRect(0, 0, 28, 28), picture);
        }
    }
    // The ink rectangle grows to the bounding box of every pixel with any alpha, so a cursor drawn
    // in one corner of its picture still ends up centred.
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
    QPixmap glyph(36, 36);
    glyph.fill(Qt::transparent);
    // A drawing with no visible pixel leaves the glyph blank rather than copying from an empty
    // source rectangle.
    if (!ink.isEmpty()) {
        QPainter painter(&glyph);
        // Only the ink part is copied. For ink 20 × 26 the offset is ((36 − 20) / 2, (36 − 26) /
        // 2) = (8, 5); integer division drops the half pixel when a difference is odd.
        painter.drawImage(QPoint((36 - ink.width()) / 2, (36 - ink.height()) / 2), drawn, ink);
    }
    return glyph;
}

// A sheet of paper standing or lying, outlined on transparent ground.
QPixmap OrientationGlyph(bool landscape) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    TKorvaneCanvas canvas(painter);
    canvas.Brush() = TCanvasBrush{clWhite, bsSolid};
    canvas.Pen() = TCanvasPen{kOrientationInk, 1, psSolid};
    // The lying sheet is 16 × 9 pixels and the standing one 9 × 15, each outlined in the ink
    // colour over white.
    canvas.Rectangle(landscape ? TRect{0, 4, 16, 13} : TRect{4, 1, 13, 16});
    return pixmap;
}

}  // namespace

// Creates a named spin box with its range and starting value, 28 pixels high like the page-size
// combo beside it.
QSpinBox* MakeDesignerSpin(QWidget* parent, const char* name, int width, int low, int high,
                           int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    spin->setValue(value);
    spin->setFixedSize(width, 28);
    return spin;
}

QLabel* MakeDesignerLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton* MakeDesignerButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // Enter must not press a button of the designer.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// ---------------------------------------------------------------------------------
// Construction

TFormDesigner::TFormDesigner(QWidget* owner)
    : QDialog(owner), fPaintCache(std::make_unique<TEmbedPaintCache>()) {
    setObjectName(QStringLiteral("FormDesigner"));
    setWindowTitle(QStringLiteral("Designer"));
    setFont(MakeQFont(TCanvasFont{QStringLiteral("Segoe UI"), 10}));
    resize(1280, 760);
    setMinimumSize(900, 600);
    setSizeGripEnabled(false);
    // The window opens maximised; resize and the minimum size apply when it is not maximised, and
    // FormShowHandler refits the page once the final size is known.
    setWindowState(Qt::WindowMaximized);

    // The window is a row of the tool column and a right-hand column. That column stacks the page
    // bar, then the canvas with the close button below it beside the property panel, then the page
    // tabs.
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Each Build call creates the widgets that the next addWidget uses, so a Build call must come
    // before its widget is added; otherwise the pointer added would still be null.
    BuildToolColumn();
    root->addWidget(fToolbar);
    auto* right = new QVBoxLayout();
    right->setSpacing(0);
    BuildPageBar();
    right->addWidget(fPageBar);
    BuildCentre();
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    auto* centre = new QVBoxLayout();
    centre->setSpacing(0);
    centre->addWidget(fScroll, 1);
    centre->addWidget(fBtnClose);
    middle->addLayout(centre, 1);
    middle->addWidget(fProps);
    right->addLayout(middle, 1);
    BuildTabBar();
    right->addWidget(fPageTabBar);
    root->addLayout(right, 1);
    BuildContextMenu();
    InstallKeyHook();
}

TFormDesigner::~TFormDesigner() {
    // A queued fit must not run on a window being taken apart, nor a key reach it.
    fDestroying = true;
    delete fKeyHook;
    // A pan whose release never came must not leave the hand over the application.
    if (fPanning) {
        fPanning = false;
        SetScreenCursor(fPanPreviousCursor);
    }
}

QToolButton* TFormDesigner::MakeToolButton(QWidget* parent, const char* name, int column, int row) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    // Column 0 sits at x 8 and any other column at x 50; the tool column has no layout, so
    // placement is absolute.
    button->setGeometry(column == 0 ? 8 : 50, row, kToolButtonSize, kToolButtonSize);
    return button;
}

void TFormDesigner::BuildToolColumn() {
    fToolbar = new QWidget(this);
    fToolbar->setObjectName(QStringLiteral("fToolbar"));
    fToolbar->setFixedWidth(100);
    // The glyph icons take the palette's button-text colour as it is when the window is built.
    const QColor ink = palette().color(QPalette::ButtonText);
    const auto glyph = [&](QToolButton* b, char32_t code) {
        b->setIcon(QIcon(GlyphPixmap(code, kToolGlyphPoints, ink)));
    };
    int y = 8;
    const int step = kToolButtonSize + 2;
    // y advances by one step after each row, and a button alone on its row (snap, schedule,
    // delete) still takes a full step.
    fBtnToolSelect = MakeToolButton(fToolbar, "fBtnToolSelect", 0, y);
    fBtnToolSelect->setIcon(QIcon(CursorGlyph(kCursorSelect)));
    fBtnToolSelect->setIconSize(QSize(36, 36));
    fBtnToolZoomIn = MakeToolButton(fToolbar, "fBtnToolZoomIn", 1, y);
    glyph(fBtnToolZoomIn, kSymbolZoomIn);
    y += step;
    fBtnToolZoomOut = MakeToolButton(fToolbar, "fBtnToolZoomOut", 0, y);
    glyph(fBtnToolZoomOut, kSymbolZoomOut);
    fBtnToolHand = MakeToolButton(fToolbar, "fBtnToolHand", 1, y);
    fBtnToolHand->setIcon(QIcon(CursorGlyph(kCursorHand)));
    fBtnToolHand->setIconSize(QSize(36, 36));
    y += step;
    fBtnToolFit = MakeToolButton(fToolbar, "fBtnToolFit", 0, y);
    glyph(fBtnToolFit, kSymbolFit);
    fBtnShowGrid = MakeToolButton(fToolbar, "fBtnShowGrid", 1, y);
    glyph(fBtnShowGrid, kSymbolGrid);
    fBtnShowGrid->setCheckable(true);
    fBtnShowGrid->setChecked(true);
    y += step;
    fBtnSnapGrid = MakeToolButton(fToolbar, "fBtnSnapGrid", 0, y);
    glyph(fBtnSnapGrid, kSymbolSnap);
    fBtnSnapGrid->setCheckable(true);
    y += step;
    // Each separator takes 10 pixels: it is drawn 4 high at y + 2, and a gap follows it.
    fSep1 = new QFrame(fToolbar);
    fSep1->setObjectName(QStringLiteral("fSep1"));
    fSep1->setFrameShape(QFrame::HLine);
    fSep1->setFrameShadow(QFrame::Sunken);
    fSep1->setGeometry(8, y + 2, 82, 4);
    y += 10;
    fBtnAddText = MakeToolButton(fToolbar, "fBtnAddText", 0, y);
    glyph(fBtnAddText, kSymbolText);
    fBtnAddImage = MakeToolButton(fToolbar, "fBtnAddImage", 1, y);
    glyph(fBtnAddImage, kSymbolPicture);
    y += step;
    fBtnAddSchedule = MakeToolButton(fToolbar, "fBtnAddSchedule", 0, y);
    glyph(fBtnAddSchedule, kSymbolCalendar);
    y += step;
    fSep2 = new QFrame(fToolbar);
    fSep2->setObjectName(QStringLiteral("fSep2"));
    fSep2->setFrameShape(QFrame::HLine);
    fSep2->setFrameShadow(QFrame::Sunken);
    fSep2->setGeometry(8, y + 2, 82, 4);
    y += 10;
    fBtnToFront = MakeToolButton(fToolbar, "fBtnToFront", 0, y);
    glyph(fBtnToFront, kSymbolToFront);
    fBtnToBack = MakeToolButton(fToolbar, "fBtnToBack", 1, y);
    glyph(fBtnToBack, kSymbolToBack);
    y += step;
    fBtnDelete = MakeToolButton(fToolbar, "fBtnDelete", 0, y);
    glyph(fBtnDelete, kSymbolDelete);

    // The tool buttons form one exclusive group whose ids are the TToolKind values, so SetTool can
    // find the matching button with button(tool). Fit, grid, snap and the three commands stay
    // outside the group.
    fToolGroup = new QButtonGroup(this);
    fToolGroup->setExclusive(true);
    const std::pair<QToolButton*, TToolKind> tools[] = {
        {fBtnToolSelect, tkSelect},      {fBtnToolZoomIn, tkZoomIn}, {fBtnToolZoomOut, tkZoomOut},
        {fBtnToolHand, tkHand},          {fBtnAddText, tkAddText},   {fBtnAddImage, tkAddImage},
        {fBtnAddSchedule, tkAddSchedule}};
    for (const auto& [button, tool] : tools) {
        button->setCheckable(true);
        fToolGroup->addButton(button, tool);
        // The tool is copied into the lambda because the tools array is local to this function and
        // is gone by the time a click arrives.
        connect(button, &QToolButton::clicked, this,
                [this, tool = tool] { RunGuarded([&] { SetTool(tool); }); });
    }
    fBtnToolSelect->setChecked(true);
    // Fit and the commands commit an open in-place edit first, so its text lands on the element
    // being edited before the view or the element list changes.
    connect(fBtnToolFit, &QToolButton::clicked, this, [this] {
        RunGuarded([&] {
            CommitInplaceEdit();
            FitToWindow();
        });
    });
    // Showing the grid repaints at once. Snapping only affects later drags and rotations, so
    // toggling it needs no repaint.
    connect(fBtnShowGrid, &QToolButton::toggled, this, [this](bool on) {
        fShowGrid = on;
        RefreshCanvas();
    });
    connect(fBtnSnapGrid, &QToolButton::toggled, this, [this](bool on) { fSnapGrid = on; });
    const std::pair<QToolButton*, void (TFormDesigner::*)()> commands[] = {
        {fBtnDelete, &TFormDesigner::DeleteSelected},
        {fBtnToFront, &TFormDesigner::BringToFront},
        {fBtnToBack, &TFormDesigner::SendToBack}};
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this, [this, command = command] {
            RunGuarded([&] {
                CommitInplaceEdit();
                (this->*command)();
            });
        });
}

void TFormDesigner::BuildPageBar() {
    fPageBar = new QWidget(this);
    fPageBar->setObjectName(QStringLiteral("fPageBar"));
    fPageBar->setFixedHeight(44);
    auto* row = new QHBoxLayout(fPageBar);
    row->setContentsMargins(8, 8, 8, 6);
    row->setSpacing(6);

    fLblPageSize = MakeDesignerLabel(fPageBar, "fLblPageSize");
    fComboPageSize = new QComboBox(fPageBar);
    fComboPageSize->setObjectName(QStringLiteral("fComboPageSize"));
    // 110 wide, or as wide as the longest size's name in the current language.
    fComboPageSize->setFixedHeight(28);
    fComboPageSize->setMinimumWidth(110);
    fComboPageSize->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fComboPageSize->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The item order matters. A chosen index is cast straight to TReportPageSize, and
    // RefreshPageBar sets the index from the page size, so each item's position equals its size's
    // value.
    for (const char* size : {"A4", "A3", "Letter", "Custom", "A2", "A1"})
        fComboPageSize->addItem(QLatin1String(size));
    fBtnPortrait = new QToolButton(fPageBar);
    fBtnPortrait->setObjectName(QStringLiteral("fBtnPortrait"));
    fBtnPortrait->setIcon(QIcon(OrientationGlyph(false)));
    fBtnLandscape = new QToolButton(fPageBar);
    fBtnLandscape->setObjectName(QStringLiteral("fBtnLandscape"));
    fBtnLandscape->setIcon(QIcon(OrientationGlyph(true)));
    // The two orientation buttons share an exclusive group, so checking one unchecks the other.
    auto* orientation = new QButtonGroup(this);
    for (QToolButton* b : {fBtnPortrait, fBtnLandscape}) {
        b->setCheckable(true);
        b->setFixedSize(30, 28);
        orientation->addButton(b);
    }
    fBtnPortrait->setChecked(true);

    fLblMargin = MakeDesignerLabel(fPageBar, "fLblMargin");
    // Margins range from 0 to 100 and start at 10 until RefreshPageBar loads the project's values
    // into them.
    fSpinMarginL = MakeDesignerSpin(fPageBar, "fSpinMarginL", 56, 0, 100, 10);
    fSpinMarginT = MakeDesignerSpin(fPageBar, "fSpinMarginT", 56, 0, 100, 10);
    fSpinMarginR = MakeDesignerSpin(fPageBar, "fSpinMarginR", 56, 0, 100, 10);
    fSpinMarginB = MakeDesignerSpin(fPageBar, "fSpinMarginB", 56, 0, 100, 10);
    fLblCustomW = MakeDesignerLabel(fPageBar, "fLblCustomW");
    // Custom width and height range from 50 to 1500 and start at 210 × 297 until RefreshPageBar
    // loads the project's values.
    fSpinCustomW = MakeDesignerSpin(fPageBar, "fSpinCustomW", 60, 50, 1500, 210);
    fLblCustomH = MakeDesignerLabel(fPageBar, "fLblCustomH");
    fSpinCustomH = MakeDesignerSpin(fPageBar, "fSpinCustomH", 60, 50, 1500, 297);
    fBtnExportPdf = MakeDesignerButton(fPageBar, "fBtnExportPdf");
    fBtnExportAllPdf = MakeDesignerButton(fPageBar, "fBtnExportAllPdf");
    for (QPushButton* b : {fBtnExportPdf, fBtnExportAllPdf}) {
        // 130 wide, or wider where a language's caption needs it.
        b->setMinimumWidth(130);
        b->setFixedHeight(30);
        b->setFont(MakeQFont(TCanvasFont{QStringLiteral("Segoe UI"), 9}));
    }

    for (QWidget* w : std::initializer_list<QWidget*>{
             fLblPageSize, fComboPageSize, fBtnPortrait, fBtnLandscape, fLblMargin, fSpinMarginL,
             fSpinMarginT, fSpinMarginR, fSpinMarginB, fLblCustomW, fSpinCustomW, fLblCustomH,
             fSpinCustomH})
        row->addWidget(w);
    row->addSpacing(12);
    row->addWidget(fBtnExportPdf);
    row->addWidget(fBtnExportAllPdf);
    row->addStretch(1);

    // activated fires only on the user's choice, not when RefreshPageBar sets the index. The spin
    // boxes' valueChanged fires on every change, which is why RefreshPageBar blocks their signals
    // while it loads them.
    connect(fComboPageSize, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { PageSizeChosen(index); }); });
    // Either orientation button leads to OrientationPressed, which reads which of the two ended up
    // checked.
    for (QToolButton* b : {fBtnPortrait, fBtnLandscape})
        connect(b, &QToolButton::clicked, this,
                [this] { RunGuarded([&] { OrientationPressed(); }); });
    for (QSpinBox* s : {fSpinCustomW, fSpinCustomH})
        connect(s, &QSpinBox::valueChanged, this,
                [this] { RunGuarded([&] { CustomSizeChanged(); }); });
    for (QSpinBox* s : {fSpinMarginL, fSpinMarginT, fSpinMarginR, fSpinMarginB})
        connect(s, &QSpinBox::valueChanged, this, [this] { RunGuarded([&] { MarginChanged(); }); });
    connect(fBtnExportPdf, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { ExportCurrentPageToPdf(); }); });
    connect(fBtnExportAllPdf, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { ExportAllPagesToPdf(); }); });
}

void TFormDesigner::BuildTabBar() {
    fPageTabBar = new QWidget(this);
    fPageTabBar->setObjectName(QStringLiteral("fPageTabBar"));
    fPageTabBar->setFixedHeight(28);
    auto* layout = new QHBoxLayout(fPageTabBar);
    layout->setContentsMargins(0, 0, 0, 0);
    fTabStrip = new TPaintBox(fPageTabBar);
    fTabStrip->setObjectName(QStringLiteral("fTabStrip"));
    layout->addWidget(fTabStrip);
    // The strip is a paint box whose paints and presses go to PaintTabs and TabMouseDown;
    // TabMouseDown hit-tests against the rectangles that the last paint stored.
    fTabStrip->OnPaint = [this](TPaintBox&, QPainter& painter) { PaintTabs(painter); };
    fTabStrip->OnMouseDown = [this](TPaintBox&, QMouseEvent& event) { TabMouseDown(event, false); };
    // Qt delivers the second press of a double click as an event of its own.
    fTabStrip->OnDblClick = [this](TPaintBox&, QMouseEvent& event) { TabMouseDown(event, true); };
    // The rename editor is a hidden child of the tab bar that StartTabRename lays over a tab. The
    // event filter on the editor commits on Enter or focus loss and cancels on Escape; the filter
    // on the strip takes wheel turns.
    fTabEdit = new QLineEdit(fPageTabBar);
    fTabEdit->setObjectName(QStringLiteral("fTabEdit"));
    fTabEdit->setFrame(true);
    fTabEdit->hide();
    fTabEdit->installEventFilter(this);
    fTabStrip->installEventFilter(this);
}

void TFormDesigner::BuildCentre() {
    fScroll = new QScrollArea(this);
    fScroll->setObjectName(QStringLiteral("fScroll"));
    fScroll->setFrameShape(QFrame::NoFrame);
    // With both scroll bars off and the canvas resized to the viewport, the scroll area only
    // frames the canvas; moving about the page is done by the view's zoom and pan.
    fScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fScroll->setWidgetResizable(true);
    // The desk colour fills the scroll area around and behind the page.
    QPalette desk = fScroll->palette();
    desk.setColor(QPalette::Window, ToQColor(kDeskColor));
    fScroll->setPalette(desk);
    fScroll->setAutoFillBackground(true);
    fCanvas = new TPaintBox();
    fCanvas->setObjectName(QStringLiteral("fCanvas"));
    fCanvas->OnPaint = [this](TPaintBox&, QPainter& painter) { PaintCanvas(painter); };
    fCanvas->OnMouseDown = [this](TPaintBox&, QMouseEvent& event) { CanvasMouseDown(event); };
    fCanvas->OnMouseMove = [this](TPaintBox&, QMouseEvent& event) { CanvasMouseMove(event); };
    fCanvas->OnMouseUp = [this](TPaintBox&, QMouseEvent& event) { CanvasMouseUp(event); };
    // Qt delivers the second press of a double click as an event of its own; for the
    // tools it is a press like any other.
    fCanvas->OnDblClick = [this](TPaintBox&, QMouseEvent& event) {
        // The double click is first handled as a press, so the active tool acts as it would for a
        // single press; CanvasDblClick then follows only for the left button.
        CanvasMouseDown(event);
        if (event.button() == Qt::LeftButton) RunGuarded([&] { CanvasDblClick(); });
    };
    fCanvas->setCursor(ScreenCursor(fCanvasCursor));
    // A click on the page takes the focus from the panel, so that Delete then means
    // the element rather than a character.
    fCanvas->setFocusPolicy(Qt::ClickFocus);
    fScroll->setWidget(fCanvas);
    // The in-place editor is a child of the canvas, so its geometry is in canvas coordinates;
    // InplaceEditFilter decides which of its events it keeps.
    fInplaceEdit = new QLineEdit(fCanvas);
    fInplaceEdit->setObjectName(QStringLiteral("fInplaceEdit"));
    fInplaceEdit->hide();
    fInplaceEdit->installEventFilter(this);

    fProps = new QFrame(this);
    fProps->setObjectName(QStringLiteral("fProps"));
    fProps->setFixedWidth(360);
    fProps->setAutoFillBackground(true);
    QPalette window = fProps->palette();
    // The panel's background is the palette's Base colour instead of the window colour, which sets
    // it apart from the desk.
    window.setColor(QPalette::Window, palette().color(QPalette::Base));
    fProps->setPalette(window);
    auto* props = new QVBoxLayout(fProps);
    props->setContentsMargins(12, 12, 12, 12);
    fPropTitle = MakeDesignerLabel(fProps, "fPropTitle");
    fPropTitle->setFont(
        MakeQFont(TCanvasFont{QStringLiteral("Segoe UI Semibold"), 12, TFontStyles::Of(fsBold)}));
    QPalette title = fPropTitle->palette();
    title.setColor(QPalette::WindowText, ToQColor(kPropTitleColor));
    fPropTitle->setPalette(title);
    props->addWidget(fPropTitle);
    BuildPropPanel();

    fBtnClose = MakeDesignerButton(this, "fBtnClose");
    fBtnClose->setFixedHeight(40);
    // The close button commits any open in-place edit or tab rename, then closes the dialog as
    // accepted.
    connect(fBtnClose, &QPushButton::clicked, this, [this] {
        RunGuarded([&] { CommitOpenEdits(); });
        done(QDialog::Accepted);
    });
}

// ---------------------------------------------------------------------------------
// Binding, captions, showing and closing

void TFormDesigner::Setup(TKorvane_PrintLayout* layout, TKorvane_Project* project) {
    // An edit open on the previous layout is committed before fLayout changes, so its text goes to
    // the element it was opened for.
    CommitInplaceEdit();
    fLayout = layout;
    fProjectRef = project;
    // The selection, the change flag and the paint cache belong to the previous binding and are
    // reset. The refreshes then rebuild captions, tabs, page bar, canvas and panel, and
    // FitToWindow comes last.
    fSelected = nullptr;
    fAnyChange = false;
    fPaintCache->Clear();
    ApplyCaptions();
    RefreshTabs();
    RefreshPageBar();
    RefreshCanvas();
    RefreshPropPanel();
    FitToWindow();
}

// Sets every caption and tool tip in the current interface language, so calling it again relabels
// an open window. Of the size combo only the Custom item is translated; the other sizes keep their
// fixed names.
void TFormDesigner::ApplyCaptions() {
    setWindowTitle(TextOf(kRowDesigner));
    const std::pair<QWidget*, int> hints[] = {{fBtnToolSelect, kRowSelect},
                                              {fBtnToolZoomIn, kRowZoomIn},
                                              {fBtnToolZoomOut, kRowZoomOut},
                                              {fBtnToolHand, kRowHand},
                                              {fBtnToolFit, kRowFit},
                                              {fBtnShowGrid, kRowShowGrid},
                                              {fBtnSnapGrid, kRowSnapGrid},
                                              {fBtnAddText, kRowText},
                                              {fBtnAddImage, kRowImage},
                                              {fBtnAddSchedule, kRowSchedule},
                                              {fBtnToFront, kRowToFront},
                                              {fBtnToBack, kRowToBack},
                                              {fBtnDelete, kRowDelete},
                                              {fBtnPortrait, kRowPortrait},
                                              {fBtnLandscape, kRowLandscape},
                                              {fSpinMarginL, kRowMarginLeft},
                                              {fSpinMarginT, kRowMarginTop},
                                              {fSpinMarginR, kRowMarginRight},
                                              {fSpinMarginB, kRowMarginBottom},
                                              {fBtnExportPdf, kRowExportPdfHint},
                                              {fBtnExportAllPdf, kRowExportAllHint}};
    for (const auto& [widget, row] : hints) widget->setToolTip(TextOf(row));
    fLblPageSize->setText(WithColon(kRowPage));
    fComboPageSize->setItemText(rpsCustom, TextOf(kRowCustom));
    fLblMargin->setText(TextOf(kRowMargin));
    fLblCustomW->setText(WithColon(kRowCustomW));
    fLblCustomH->setText(WithColon(kRowCustomH));
    fBtnExportPdf->setText(TextOf(kRowExportPdf));
    fBtnExportAllPdf->setText(TextOf(kRowExportAll));
    fBtnClose->setText(TextOf(kRowClose));
    ApplyPropCaptions();
    ApplyContextCaptions();
    RefreshPropPanel();
}

void TFormDesigner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShowHandler();
}

void TFormDesigner::hideEvent(QHideEvent* event) {
    // A pan still held when the window hides would leave the closed hand as the application's
    // cursor; EndPan puts back the cursor it replaced.
    EndPan();
    QDialog::hideEvent(event);
}

void TFormDesigner::FormShowHandler() {
    // After the window has its final (maximised) size; the timer dies with the window.
    QTimer::singleShot(0, this, [this] {
        // fDestroying covers the span in which the destructor has begun but the window still
        // exists.
        if (!fDestroying) RunGuarded([&] { FitToWindow(); });
    });
}

// Commits both kinds of open edit: the element's in-place editor, and the tab rename when one is
// open.
void TFormDesigner::CommitOpenEdits() {
    CommitInplaceEdit();
    if (fTabEditingIdx >= 0) CommitTabRename();
}

void TFormDesigner::closeEvent(QCloseEvent* event) {
    // The close box moves no focus, so an open rename would otherwise be lost.
    RunGuarded([&] { CommitOpenEdits(); });
    QDialog::closeEvent(event);
}

void TFormDesigner::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Unlike a dialog, the designer does not close on these keys.
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------
// Pages

int TFormDesigner::LayoutIndex() const {
    // Finds fLayout in the project's list by pointer. It gives -1 with no project or when the
    // layout is not among the pages, and DeletePage then does nothing.
    if (fProjectRef == nullptr) return -1;
    const auto& layouts = fProjectRef->PrintLayouts();
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].get() == fLayout) return static_cast<int>(i);
    return -1;
}

// An index outside the pages does nothing. Otherwise the open edit is committed on the old page
// before fLayout moves, and the selection is cleared because it belongs to the old page's
// elements.
void TFormDesigner::SwitchToPage(int index) {
    if (fProjectRef == nullptr || index < 0 ||
        index >= static_cast<int>(fProjectRef->PrintLayouts().size()))
        return;
    CommitInplaceEdit();
    fLayout = fProjectRef->PrintLayouts()[index].get();
    fSelected = nullptr;
    RefreshPageBar();
    RefreshCanvas();
    RefreshPropPanel();
    RefreshTabs();
}

void TFormDesigner::AddPage() {
    if (fProjectRef == nullptr) return;
    CommitInplaceEdit();
    auto& layouts = fProjectRef->PrintLayouts();
    // A new page starts as A4 portrait with the preset applied, named from the page caption and
    // the count it will bring: with three pages it gets the number 4.
    auto layout = std::make_unique<TKorvane_PrintLayout>();
    layout->SetPageSize(rpsA4);
    layout->SetOrientation(rpoPortrait);
    layout->ApplyPagePreset();
    layout->SetName(QStringLiteral("%1 %2").arg(TextOf(kRowPage)).arg(layouts.size() + 1));
    // fLayout takes the raw pointer before the move; moving the unique_ptr leaves the object where
    // it is, now owned by the list.
    fLayout = layout.get();
    layouts.push_back(std::move(layout));
    fAnyChange = true;
    fSelected = nullptr;
    RefreshTabs();
    RefreshPageBar();
    RefreshCanvas();
    RefreshPropPanel();
}

void TFormDesigner::DeletePage() {
    // With fewer than two pages the call returns at once, so this never removes the last page.
    if (fProjectRef == nullptr || fProjectRef->PrintLayouts().size() < 2) return;
    int index = LayoutIndex();
    if (index < 0) return;
    CommitInplaceEdit();
    // The user must confirm; a refusal leaves every page and flag as they were.
    if (!AppDialogs().AskYesNo(TextOf(kRowDeleteItem))) return;
    auto& layouts = fProjectRef->PrintLayouts();
    layouts.erase(layouts.begin() + index);
    fAnyChange = true;
    fSelected = nullptr;
    // The page that takes the deleted one's place becomes current, or else the new last page:
    // deleting index 2 of three leaves two pages, and min(2, 1) = 1.
    index = std::min(index, static_cast<int>(layouts.size()) - 1);
    fLayout = layouts[index].get();
    RefreshTabs();
    RefreshPageBar();
    RefreshCanvas();
    RefreshPropPanel();
}

// ---------------------------------------------------------------------------------
// Tab strip

void TFormDesigner::RefreshTabs() {
    // After a page change the current tab is brought into sight.
    fTabKeepCurrentInSight = true;
    fTabStrip->update();
}

void TFormDesigner::PaintTabs(QPainter& painter) {
    TKorvaneCanvas canvas(painter);
    const int height = fTabStrip->height();
    canvas.Brush() = TCanvasBrush{kTabBarColor, bsSolid};
    canvas.FillRect(TRect{0, 0, fTabStrip->width(), height});
    const TCanvasFont tabFont{QStringLiteral("Segoe UI"), kTabFontPoints};
    canvas.Font() = tabFont;
    // The tab layout is worked out on every paint from the widths of the page names in the tab
    // font. The tab whose page is fLayout becomes the current one.
    const int count = fProjectRef ? static_cast<int>(fProjectRef->PrintLayouts().size()) : 0;
    TTabStripInput input;
    for (int i = 0; i < count; ++i) {
        input.TextWidths.push_back(canvas.TextWidth(fProjectRef->PrintLayouts()[i]->Name()));
        if (fProjectRef->PrintLayouts()[i].get() == fLayout) input.Current = i;
    }
    input.Width = fTabStrip->width();
    input.Height = height;
    input.Scroll = fTabScroll;
    input.KeepCurrentInSight = fTabKeepCurrentInSight;
    const TTabStripLayout strip = LayoutTabStrip(input);
    fTabScroll = strip.Scroll;
    fTabMaxScroll = strip.MaxScroll;
    // The request to bring the current tab into sight is used by this one paint; later paints keep
    // the user's scroll. The rectangles stored here are the ones the mouse handlers test against.
    fTabKeepCurrentInSight = false;
    fTabRects = strip.Tabs;
    fTabCloseRects = strip.Closes;
    fTabAddRect = strip.Add;
    fTabScrollLeftRect = strip.ScrollLeft;
    fTabScrollRightRect = strip.ScrollRight;

    const auto topLine = [&](const TRect& r) {
        canvas.Pen() = TCanvasPen{kTabLineColor, 1, psSolid};
        canvas.Line(TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top});
    };
    painter.save();
    // Tabs are clipped to the tab area, so a partly scrolled tab does not draw over the arrows or
    // the add button.
    painter.setClipRect(ToQRect(strip.TabArea));
    for (int i = 0; i < count; ++i) {
        const TRect& tab = fTabRects[i];
        // A tab that the strip layout left with an empty rectangle is out of sight and is not
        // drawn.
        if (tab.IsEmpty()) continue;
        const TKorvane_PrintLayout& layout = *fProjectRef->PrintLayouts()[i];
        const bool current = i == input.Current;
        canvas.Font() = tabFont;
        canvas.Brush() = TCanvasBrush{current ? clWhite : kTabColor, bsSolid};
        canvas.FillRect(tab);
        topLine(tab);
        // The current tab is white, with side lines joining its top line; the others get the tab
        // colour and a top line only.
        if (current) {
            canvas.Line(TPoint{tab.Left, tab.Top}, TPoint{tab.Left, tab.Bottom});
            canvas.Line(TPoint{tab.Right - 1, tab.Top}, TPoint{tab.Right - 1, tab.Bottom});
        }
        canvas.Brush().Style = bsClear;
        canvas.Font().Color = clBlack;
        // Names are inset 10 pixels on each side and drawn on a single line without prefix
        // handling, so an ampersand in a name shows as itself.
        canvas.DrawText(tab.Inflated(-10, 0), layout.Name(),
                        dtLeft | dtVCenter | dtSingleLine | dtNoPrefix);
        const TRect& close = fTabCloseRects[i];
        if (!close.IsEmpty()) {
            canvas.Pen() = TCanvasPen{kTabCloseColor, 2, psSolid};
            // The close cross is two diagonals of its box inset by 4 pixels, drawn with a 2-pixel
            // pen.
            canvas.Line(TPoint{close.Left + 4, close.Top + 4},
                        TPoint{close.Right - 4, close.Bottom - 4});
            canvas.Line(TPoint{close.Right - 4, close.Top + 4},
                        TPoint{close.Left + 4, close.Bottom - 4});
        }
    }
    painter.restore();
    // The arrows are drawn after the clip is lifted. Each one is dimmed when scrolling that way
    // can go no further: the left one at scroll 0, the right one at the maximum.
    PaintTabArrow(canvas, fTabScrollLeftRect, true, fTabScroll > 0);
    PaintTabArrow(canvas, fTabScrollRightRect, false, fTabScroll < fTabMaxScroll);
    canvas.Brush() = TCanvasBrush{kTabColor, bsSolid};
    canvas.FillRect(fTabAddRect);
    topLine(fTabAddRect);
    canvas.Brush().Style = bsClear;
    canvas.Font() =
        TCanvasFont{QStringLiteral("Segoe MDL2 Assets"), kTabAddGlyphPoints, {}, kTabAddColor};
    canvas.DrawText(fTabAddRect, QString(QChar(static_cast<char16_t>(kSymbolAdd))),
                    dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
}

void TFormDesigner::PaintTabArrow(TKorvaneCanvas& canvas, const TRect& r, bool left,
                                  bool enabled) {
    // An arrow the strip does not need has an empty rectangle and draws nothing.
    if (r.IsEmpty()) return;
    canvas.Brush() = TCanvasBrush{kTabColor, bsSolid};
    canvas.FillRect(r);
    const TColor ink = enabled ? kTabAddColor : kTabLineColor;
    canvas.Pen() = TCanvasPen{ink, 1, psSolid};
    canvas.Brush() = TCanvasBrush{ink, bsSolid};
    const std::int32_t cx = (r.Left + r.Right) / 2;
    const std::int32_t cy = (r.Top + r.Bottom) / 2;
    // The tip lies 3 pixels from the centre on the arrow's side and the base 3 pixels on the
    // other, 10 pixels tall: for the left arrow the tip is at cx − 3 and the base at cx + 3.
    const std::int32_t d = left ? -3 : 3;
    const std::array<TPoint, 3> triangle{TPoint{cx + d, cy}, TPoint{cx - d, cy - 5},
                                         TPoint{cx - d, cy + 5}};
    canvas.Polygon(triangle);
}

void TFormDesigner::ScrollTabs(std::int32_t pixels) {
    // The sum is formed in 64 bits and clamped to 0 … fTabMaxScroll, so a large step cannot
    // overflow or scroll past either end.
    const std::int64_t scroll = static_cast<std::int64_t>(fTabScroll) + pixels;
    fTabScroll = static_cast<std::int32_t>(std::clamp<std::int64_t>(scroll, 0, fTabMaxScroll));
    fTabStrip->update();
}

void TFormDesigner::TabMouseDown(QMouseEvent& event, bool doubleClickEvent) {
    // Only the left button acts. An open rename is committed before anything else, so a press
    // anywhere on the strip keeps the typed name.
    if (event.button() != Qt::LeftButton) return;
    if (fTabEditingIdx >= 0) CommitTabRename();
    if (fProjectRef == nullptr) return;
    const TPoint p{event.position().toPoint().x(), event.position().toPoint().y()};
    const std::int64_t now = static_cast<std::int64_t>(event.timestamp());
    const std::int64_t interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // A press is the second of a double click when Qt reports one, or when it follows the last
    // press within the system interval and less than 5 pixels away in each direction, judged by
    // the events' timestamps.
    const bool doubleClick =
        doubleClickEvent || (fLastTabClickTick >= 0 && now - fLastTabClickTick < interval &&
                             std::abs(p.X - fLastTabMousePt.X) < kDoubleClickSlop &&
                             std::abs(p.Y - fLastTabMousePt.Y) < kDoubleClickSlop);
    // The page that was current before this press, and whether the previous press fell on the tab
    // that was current then, decide below whether a double click renames.
    const int currentBefore = LayoutIndex();
    const bool firstPressOnCurrent = fLastTabPressOnCurrent;
    fLastTabClickTick = now;
    fLastTabMousePt = p;
    // The chain is reset before the hit tests, so a press on an arrow, a close box or the add
    // button breaks it.
    fLastTabPressOnCurrent = false;
    // Hit tests run in this order: scroll arrows, close boxes, the add button, then the tabs.
    if (fTabScrollLeftRect.Contains(p)) {
        ScrollTabs(-kTabStripScrollStep);
        return;
    }
    if (fTabScrollRightRect.Contains(p)) {
        ScrollTabs(kTabStripScrollStep);
        return;
    }
    for (std::size_t i = 0; i < fTabCloseRects.size(); ++i)
        if (fTabCloseRects[i].Contains(p)) {
            DeletePage();
            return;
        }
    if (fTabAddRect.Contains(p)) {
        AddPage();
        return;
    }
    for (std::size_t i = 0; i < fTabRects.size(); ++i) {
        if (!fTabRects[i].Contains(p)) continue;
        const int index = static_cast<int>(i);
        // With page 2 current, a first click on tab 3 switches to it and records that it did not
        // fall on the current tab. A quick second click then finds tab 3 current, but the recorded
        // flag is false, so it only switches again. Two quick clicks on tab 2 itself rename it.
        fLastTabPressOnCurrent = index == currentBefore;
        // A double click renames only a tab that was current already at its first
        // press; on another tab it just switches pages.
        if (doubleClick && index == currentBefore && firstPressOnCurrent) {
            StartTabRename(index);
        } else {
            SwitchToPage(index);
        }
        return;
    }
}

void TFormDesigner::StartTabRename(int index) {
    if (fProjectRef == nullptr || index < 0 || index >= static_cast<int>(fTabRects.size())) return;
    // The editor covers the tab inset by 2 pixels and starts with the whole name selected, so
    // typing replaces it.
    const TRect r = fTabRects[index].Inflated(-2, -2);
    fTabEdit->setGeometry(ToQRect(r));
    fTabEdit->setText(fProjectRef->PrintLayouts()[index]->Name());
    fTabEditingIdx = index;
    fTabEdit->show();
    fTabEdit->raise();
    fTabEdit->setFocus();
    fTabEdit->selectAll();
}

void TFormDesigner::CommitTabRename() {
    const int index = fTabEditingIdx;
    if (index < 0) return;
    // The index is cleared before the editor is hidden, so the focus loss that hiding causes finds
    // no rename open and does not commit a second time.
    fTabEditingIdx = -1;
    // The saved index is checked against the page count again, because pages may have been added
    // or removed since the rename began.
    if (fProjectRef != nullptr && index < static_cast<int>(fProjectRef->PrintLayouts().size())) {
        TKorvane_PrintLayout& layout = *fProjectRef->PrintLayouts()[index];
        const QString name = fTabEdit->text().trimmed();
        // A name that trims to nothing, or equals the current one, is dropped and records no
        // change.
        if (!name.isEmpty() && name != layout.Name()) {
            layout.SetName(name);
            fAnyChange = true;
        }
    }
    fTabEdit->hide();
    RefreshTabs();
}

void TFormDesigner::CancelTabRename() {
    // The index is cleared first for the same reason as in CommitTabRename: the focus loss that
    // follows then commits nothing.
    fTabEditingIdx = -1;
    fTabEdit->hide();
}

bool TFormDesigner::eventFilter(QObject* watched, QEvent* event) {
    // The in-place editor's own filter runs first, and an event it handles goes no further.
    if (watched == fInplaceEdit && InplaceEditFilter(event)) return true;
    if (watched == fTabStrip && event->type() == QEvent::Wheel) {
        // Either wheel scrolls the tabs; a notch down or to the right shows later pages.
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // The vertical delta is used whenever it is non-zero. One notch is 120 units, so each
        // notch moves half of kTabStripScrollStep.
        const int notches = delta.y() != 0 ? delta.y() : delta.x();
        ScrollTabs(-notches * kTabStripScrollStep / 2 / 120);
        return true;
    }
    if (watched == fTabEdit) {
        // Enter commits and Escape cancels, and both are consumed; other keys reach the editor as
        // usual.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                RunGuarded([&] { CommitTabRename(); });
                return true;
            }
            if (key == Qt::Key_Escape) {
                CancelTabRename();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && fTabEditingIdx >= 0) {
            // Losing focus commits only while a rename is open. The event is not consumed, so the
            // editor still receives its focus loss.
            RunGuarded([&] { CommitTabRename(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------
// Page bar

void TFormDesigner::RefreshPageBar() {
    if (fProjectRef == nullptr) return;
    // Every control that the page bar loads is blocked for this scope, so setting its value fires
    // none of the handlers that would write it back and record a change.
    const QSignalBlocker b1(fComboPageSize), b2(fBtnPortrait), b3(fBtnLandscape), b4(fSpinCustomW),
        b5(fSpinCustomH), b6(fSpinMarginL), b7(fSpinMarginT), b8(fSpinMarginR), b9(fSpinMarginB);
    const TKorvane_Project& p = *fProjectRef;
    // Page sizes past rpsA1 have no item of their own and show as Custom.
    fComboPageSize->setCurrentIndex(p.PageSize() <= rpsA1 ? p.PageSize() : rpsCustom);
    // Any orientation other than landscape shows as portrait.
    fBtnPortrait->setChecked(p.PageOrientation() != rpoLandscape);
    fBtnLandscape->setChecked(p.PageOrientation() == rpoLandscape);
    fSpinCustomW->setValue(p.PageWidth());
    fSpinCustomH->setValue(p.PageHeight());
    fSpinMarginL->setValue(p.MarginLeft());
    fSpinMarginT->setValue(p.MarginTop());
    fSpinMarginR->setValue(p.MarginRight());
    fSpinMarginB->setValue(p.MarginBottom());
    // The width and height fields are shown and enabled only for a custom size.
    const bool custom = p.PageSize() == rpsCustom;
    for (QWidget* w :
         std::initializer_list<QWidget*>{fLblCustomW, fSpinCustomW, fLblCustomH, fSpinCustomH}) {
        w->setVisible(custom);
        w->setEnabled(custom);
    }
}

void TFormDesigner::PageSizeChosen(int index) {
    if (fProjectRef == nullptr || index < 0) return;
    // A custom size takes the current width and height fields. A preset lets the project set its
    // own dimensions, and the bar then reloads to show them.
    fProjectRef->SetPageSize(static_cast<TReportPageSize>(index));
    if (index == rpsCustom) {
        fProjectRef->SetPageWidth(fSpinCustomW->value());
        fProjectRef->SetPageHeight(fSpinCustomH->value());
    } else {
        fProjectRef->ApplyPagePreset();
    }
    RefreshPageBar();
    RefreshCanvas();
    // A change is recorded even when the size chosen is the one already set.
    fAnyChange = true;
}

void TFormDesigner::OrientationPressed() {
    if (fProjectRef == nullptr) return;
    // When clicked fires, the pressed button is already checked, so the wanted orientation is read
    // from the buttons; a press on the button that was already checked finds no change and
    // returns.
    const TReportPageOrientation wanted = fBtnLandscape->isChecked() ? rpoLandscape : rpoPortrait;
    if (wanted == fProjectRef->PageOrientation()) return;
    // Turning the page swaps width and height, so 210 × 297 becomes 297 × 210; then the
    // orientation is recorded.
    const std::int32_t width = fProjectRef->PageWidth();
    fProjectRef->SetPageWidth(fProjectRef->PageHeight());
    fProjectRef->SetPageHeight(width);
    fProjectRef->SetPageOrientation(wanted);
    RefreshPageBar();
    RefreshCanvas();
    fAnyChange = true;
}

void TFormDesigner::CustomSizeChanged() {
    // Only a custom size takes the fields' values. For a preset, RefreshPageBar filled the fields
    // with signals blocked, so this returns.
    if (fProjectRef == nullptr || fProjectRef->PageSize() != rpsCustom) return;
    fProjectRef->SetPageWidth(fSpinCustomW->value());
    fProjectRef->SetPageHeight(fSpinCustomH->value());
    RefreshCanvas();
    fAnyChange = true;
}

void TFormDesigner::MarginChanged() {
    if (fProjectRef == nullptr) return;
    // All four margins are written from the spins, whichever one changed. Only the canvas
    // repaints, since the margins move nothing on the bar.
    fProjectRef->SetMarginLeft(fSpinMarginL->value());
    fProjectRef->SetMarginTop(fSpinMarginT->value());
    fProjectRef->SetMarginRight(fSpinMarginR->value());
    fProjectRef->SetMarginBottom(fSpinMarginB->value());
    fAnyChange = true;
    fCanvas->update();
}

// ---------------------------------------------------------------------------------
// View

void TFormDesigner::SyncViewSize() {
    // The view's client size follows the canvas widget, which the scroll area resizes to the
    // viewport; conversions and fitting call this first so they use the current size.
    fView.ClientWidth = fCanvas->width();
    fView.ClientHeight = fCanvas->height();
}

TRect TFormDesigner::PageRect() const {
    return fLayout != nullptr ? DesignerPageRect(*fLayout, fProjectRef) : TRect{};
}

void TFormDesigner::RefreshCanvas() {
    // A zoom of zero or less is reset to 1 before the repaint is requested.
    if (fView.Zoom <= 0) fView.Zoom = 1.0;
    fCanvas->update();
}

void TFormDesigner::FitToWindow() {
    if (fLayout == nullptr) return;
    SyncViewSize();
    // The canvas repaints only when FitViewToPage reports that the view changed.
    if (FitViewToPage(fView, PageRect())) fCanvas->update();
}

TPoint TFormDesigner::ScreenToPage(TPoint screen) {
    SyncViewSize();
    return korvane::ScreenToPage(fView, screen);
}

TPoint TFormDesigner::PageToScreen(double x, double y) const {
    // The method works on a copy, so that as a const method it can use the current canvas size
    // without writing it into fView.
    TDesignerView view = fView;
    view.ClientWidth = fCanvas->width();
    view.ClientHeight = fCanvas->height();
    return korvane::PageToScreen(view, x, y);
}

void TFormDesigner::ZoomAt(double x, double y, double newZoom) {
    // The canvas repaints only when ZoomViewAt reports a change.
    if (ZoomViewAt(fView, x, y, newZoom)) fCanvas->update();
}

void TFormDesigner::ZoomToRect(const TRect& r, double newZoom) {
    ZoomViewToRect(fView, r, newZoom);
    fCanvas->update();
}

std::int64_t TFormDesigner::TimetableRenders() const {
    return fPaintCache->Renders();
}

void TFormDesigner::PaintCanvas(QPainter& painter) {
    SyncViewSize();
    // The state is a snapshot of layout, view, selection, gesture and tool for the painting code;
    // fPaintCache is shared across paints, and TimetableRenders reports its render count.
    TDesignerPaintState state;
    state.Layout = fLayout;
    state.Project = fProjectRef;
    state.View = fView;
    state.ShowGrid = fShowGrid;
    state.GridStep = GridStepPx();
    state.Selected = fSelected;
    state.RectActive = fRectActive;
    state.RectStart = fRectStart;
    state.RectEnd = fRectEnd;
    state.ActiveTool = fActiveTool;
    state.Cache = fPaintCache.get();
    // Only the part the paint event asked for is drawn.
    state.Dirty = fCanvas->PaintRect();
    PaintDesignerCanvas(painter, state);
}

// ---------------------------------------------------------------------------------
// Tools and selection

void TFormDesigner::SetTool(TToolKind tool) {
    // Changing tool commits an open edit, drops a drag and ends any pan. It also checks the tool's
    // button, so a change made in code, as after adding an element, shows on the toolbar too.
    CommitInplaceEdit();
    fActiveTool = tool;
    fDragging = false;
    fDragHandle = kHandleNone;
    EndPan();
    SetCanvasCursor(ToolCursor(tool, false));
    if (QAbstractButton* button = fToolGroup->button(tool)) button->setChecked(true);
}

void TFormDesigner::SelectItem(TKorvane_GraphicItem* item) {
    // Choosing the same item does nothing. Otherwise the canvas and the panel follow the new
    // selection, which may be null.
    if (item == fSelected) return;
    fSelected = item;
    fCanvas->update();
    RefreshPropPanel();
}

// ---------------------------------------------------------------------------------
// Canvas mouse

namespace {

// One click of a zoom tool multiplies or divides the zoom by 1.25.
constexpr double kZoomStep = 1.25;
// A rubber band no wider or higher than this (page pixels) is a click.
constexpr std::int64_t kSmallBand = 3;
constexpr int kRotationSnapDegrees = 15;

// The difference is taken in 64 bits and clamped to the int32 range: 2 000 000 000 − (−2 000 000
// 000) gives 2 147 483 647 instead of wrapping.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(a) - b, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

double CentreX(const TRect& r) {
    return (static_cast<double>(r.Left) + r.Right) / 2;
}

double CentreY(const TRect& r) {
    return (static_cast<double>(r.Top) + r.Bottom) / 2;
}

// The direction from the rectangle's centre to the point, in degrees from −180 to 180, with 0
// along +X.
double AngleDegrees(TPoint p, const TRect& r) {
    return std::atan2(p.Y - CentreY(r), p.X - CentreX(r)) * 180.0 / std::numbers::pi;
}

// Whole degrees, on 15-degree steps when snapping, within -359 ... 359.
std::int32_t RotationOf(double degrees, bool snap) {
    // For 37.4 degrees n is 37. With snapping, 37 / 15 ≈ 2.47 rounds to 2, giving 30. A value that
    // has left the range, such as 375, wraps to 15.
    std::int32_t n = RoundHalfEven(degrees);
    if (snap)
        n = RoundHalfEven(n / static_cast<double>(kRotationSnapDegrees)) * kRotationSnapDegrees;
    while (n < -359) n += 360;
    while (n > 359) n -= 360;
    return n;
}

// A press of either button on one of the selection's handles, its centre among them,
// keeps the selection, wherever other elements lie.
bool IsSelectionHandle(int handle) {
    return (handle >= 0 && handle <= kHandleCentre) || handle == kHandleRotate;
}

// Edges count as inside, so an element exactly the size of the band is selected.
bool LiesWithin(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

}  // namespace

void TFormDesigner::SetCanvasCursor(int id) {
    // The cursor id is cached, so repeated hover moves over the same handle do not set the
    // widget's cursor again.
    if (id == fCanvasCursor) return;
    fCanvasCursor = id;
    fCanvas->setCursor(ScreenCursor(id));
}

std::optional<TPageFrame> TFormDesigner::PageFrame() const {
    return ProjectPageFrame(fProjectRef);
}

TKorvane_GraphicItem* TFormDesigner::ItemAt(TPoint p) const {
    if (fLayout == nullptr) return nullptr;
    const auto& items = fLayout->Items();
    // Later items are drawn over earlier ones, so the search runs from the back and returns the
    // topmost element hit.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->HitTest(p)) return it->get();
    return nullptr;
}

int TFormDesigner::HandleAt(TPoint p) const {
    return korvane::HandleAt(fSelected, p, fView.Zoom);
}

// A press starts at most one of these four, and any one of them counts as a gesture in progress.
bool TFormDesigner::GestureActive() const {
    return fPanning || fRotating || fDragging || fRectActive;
}

void TFormDesigner::CanvasMouseDown(QMouseEvent& event) {
    // The right button goes to RightPress; the middle and other buttons do nothing on the canvas.
    if (event.button() == Qt::RightButton) {
        RightPress(event);
        return;
    }
    if (event.button() != Qt::LeftButton) return;
    const QPoint at = event.position().toPoint();
    // A press while a gesture is still open means its release was lost.
    if (GestureActive()) EndGesture();
    fLastMouseDownPt = TPoint{at.x(), at.y()};
    // The editor takes the presses inside itself; any other one commits it.
    CommitInplaceEdit();
    const TPoint p = ScreenToPage(fLastMouseDownPt);
    switch (fActiveTool) {
        case tkZoomIn:
        case tkZoomOut:
            // The zoom tools start a band at the press; FinishRubberBand treats it as a click or
            // as an area on release.
            fRectActive = true;
            fRectStart = fRectEnd = p;
            return;
        case tkHand:
            fPanning = true;
            fPanLastPt = event.globalPosition();
            SetCanvasCursor(kCursorHandClosed);
            // SetScreenCursor returns the application cursor it replaced, which EndPan and the
            // destructor put back.
            fPanPreviousCursor = SetScreenCursor(kCursorHandClosed);
            return;
        case tkAddText:
        case tkAddImage:
        case tkAddSchedule:
            // After one element is placed the tool returns to Select, so each use of an adding
            // tool adds a single element.
            AddElement(fActiveTool, p);
            SetTool(tkSelect);
            return;
        case tkSelect:
            StartSelectPress(p);
            return;
    }
}

void TFormDesigner::RightPress(QMouseEvent& event) {
    // The context menu that follows acts on what the press hit, never on an element
    // selected before; a press on a handle of the selection keeps it.
    if (GestureActive()) return;
    CommitInplaceEdit();
    const QPoint at = event.position().toPoint();
    const TPoint p = ScreenToPage(TPoint{at.x(), at.y()});
    // What a left press at the point would select.
    if (IsSelectionHandle(HandleAt(p))) return;
    SelectItem(ItemAt(p));
}

void TFormDesigner::StartSelectPress(TPoint p) {
    if (const int h = HandleAt(p); IsSelectionHandle(h)) {
        // Rotation saves the bounds, whose centre it turns about, and the offset between the press
        // angle and the current rotation, so the element does not jump to the pointer's angle on
        // the first move.
        if (h == kHandleRotate) {
            fRotating = true;
            fDragOrig = fSelected->Bounds();
            fRotateOffset = AngleDegrees(p, fDragOrig) - fSelected->Rotation();
            return;
        }
        // Any other handle, the centre included, starts a drag that ResizeByHandle applies to the
        // bounds saved here.
        fDragging = true;
        fDragHandle = h;
        fDragStart = p;
        fDragOrig = fSelected->Bounds();
        return;
    }
    TKorvane_GraphicItem* e = ItemAt(p);
    // A press on an element selects it if needed and then starts moving it, so pressing and
    // dragging moves an unselected element at once. A press on empty page clears the selection and
    // starts a selecting band.
    if (e == nullptr || e != fSelected) {
        SelectItem(e);
        if (e == nullptr) {
            fRectActive = true;
            fRectStart = fRectEnd = p;
            return;
        }
    }
    fDragging = true;
    fDragHandle = kHandleBody;
    fDragStart = p;
    fDragOrig = e->Bounds();
}

void TFormDesigner::CanvasMouseMove(QMouseEvent& event) {
    // A move while a gesture is open but the left button is up means the release was lost. The
    // gesture ends here, and the move continues as a hover.
    if (GestureActive() && !(event.buttons() & Qt::LeftButton)) EndGesture();
    if (fPanning) {
        PanTo(event.globalPosition());
        return;
    }
    const QPoint at = event.position().toPoint();
    const TPoint p = ScreenToPage(TPoint{at.x(), at.y()});
    if (fRectActive) {
        fRectEnd = p;
        fCanvas->update();
    } else if (fRotating && fSelected != nullptr) {
        // Rotating and dragging need a selection; when it is gone, the move only updates the hover
        // cursor.
        RotateTo(p);
    } else if (fDragging && fSelected != nullptr) {
        DragTo(p);
    } else {
        HoverAt(p);
    }
}

void TFormDesigner::PanTo(QPointF global) {
    // Whole pixels, as the mouse moves; the remainder stays in the last point.
    const QPoint delta = (global - fPanLastPt).toPoint();
    PanView(fView, delta.x(), delta.y());
    // Moves of 0.4 and then 0.4 pixels: the first rounds to 0 and pans nothing; the second totals
    // 0.8, rounds to 1, and leaves −0.2 for the next move.
    fPanLastPt += QPointF(delta);
    fCanvas->update();
}

void TFormDesigner::RotateTo(TPoint p) {
    const double a = AngleDegrees(p, fDragOrig) - fRotateOffset;
    fSelected->SetRotation(RotationOf(a, fSnapGrid));
    // The panel loads its values with its handlers detached, the rotation among them.
    LoadPropValues();
    fCanvas->update();
}

void TFormDesigner::DragTo(TPoint p) {
    // The new bounds come from the saved original and the total offset since the press, not from
    // the last move, so snapping does not build up. Margins snap after the grid and win where both
    // apply.
    TRect r = ResizeByHandle(fDragOrig, fDragHandle, Difference(p.X, fDragStart.X),
                             Difference(p.Y, fDragStart.Y));
    r = SnapRectToGrid(r, fDragHandle, fSnapGrid, GridStepPx());
    r = SnapRectToMargins(r, fDragHandle, PageFrame());
    SyncViewSize();
    // Only the union of the element's screen extents before and after the change is repainted.
    const QRect before = ElementScreenExtent(*fSelected, fView);
    fSelected->SetBounds(r);
    LoadPropValues();
    fCanvas->update(before | ElementScreenExtent(*fSelected, fView));
}

void TFormDesigner::HoverAt(TPoint p) {
    if (fActiveTool == tkSelect) {
        // With the select tool the cursor shows the handle under the pointer, or the plain cursor
        // when nothing is selected.
        SetCanvasCursor(HandleCursor(fSelected != nullptr ? HandleAt(p) : kHandleNone));
    } else {
        SetCanvasCursor(ToolCursor(fActiveTool, fPanning));
    }
}

void TFormDesigner::CanvasMouseUp(QMouseEvent& /*event*/) {
    EndGesture();
}

void TFormDesigner::EndGesture() {
    // One gesture ends per call, in this order: a pan restores the cursors, a rotation or drag
    // records a change, and a band is evaluated.
    if (fPanning) {
        EndPan();
    } else if (fRotating) {
        fRotating = false;
        fAnyChange = true;
    } else if (fDragging) {
        // A press and release on an element counts as a change even without a move.
        fDragging = false;
        fDragHandle = kHandleNone;
        fAnyChange = true;
    } else if (fRectActive) {
        FinishRubberBand();
    }
}

void TFormDesigner::EndPan() {
    if (!fPanning) return;
    fPanning = false;
    // After a pan the canvas shows the open hand again, since the hand tool is still active.
    SetCanvasCursor(kCursorHand);
    SetScreenCursor(fPanPreviousCursor);
}

void TFormDesigner::FinishRubberBand() {
    fRectActive = false;
    // The band is normalised, so it may have been drawn in any direction.
    const TRect r{std::min(fRectStart.X, fRectEnd.X), std::min(fRectStart.Y, fRectEnd.Y),
                  std::max(fRectStart.X, fRectEnd.X), std::max(fRectStart.Y, fRectEnd.Y)};
    const double w = static_cast<double>(r.Right) - r.Left;
    const double h = static_cast<double>(r.Bottom) - r.Top;
    // A band of 3 page pixels or less in either direction is a click: 10 × 2 counts as one, 4 × 4
    // does not.
    const bool small = !(w > kSmallBand && h > kSmallBand);
    SyncViewSize();
    const double cw = fView.ClientWidth;
    const double ch = fView.ClientHeight;
    switch (fActiveTool) {
        case tkSelect: {
            // The last visible item lying wholly inside the band wins, which is the topmost; when
            // there is none, the selection is cleared.
            TKorvane_GraphicItem* found = nullptr;
            if (fLayout != nullptr)
                for (const auto& item : fLayout->Items())
                    if (item->Visible() && LiesWithin(item->Bounds(), r)) found = item.get();
            SelectItem(found);
            break;
        }
        case tkZoomIn:
            if (small) {
                ZoomAt(fRectStart.X, fRectStart.Y, fView.Zoom * kZoomStep);
            } else {
                // A band of 200 × 100 in a client of 1000 × 600 gives min(5, 6) = 5, the zoom at
                // which the whole band fits.
                ZoomToRect(r, std::min(cw / w, ch / h));
            }
            break;
        case tkZoomOut:
            if (small) {
                ZoomAt(fRectStart.X, fRectStart.Y, fView.Zoom / kZoomStep);
            } else {
                // The same band at zoom 2 gives max(0.2, 0.167) × 2 = 0.4.
                ZoomToRect(r, std::max(w / cw, h / ch) * fView.Zoom);
            }
            break;
        default:
            break;
    }
    fCanvas->update();
}

// ---------------------------------------------------------------------------------
// Element commands

void TFormDesigner::AddElement(TToolKind kind, TPoint p) {
    if (fLayout == nullptr) return;
    std::unique_ptr<TKorvane_GraphicItem> element;
    switch (kind) {
        case tkAddText: {
            auto text = std::make_unique<TKorvane_TextElement>();
            // A text element starts with the Text caption as its content, in a 100 × 16 box
            // centred on the press.
            text->SetText(TextOf(kRowText));
            text->SetBounds(CentredRect(p, 100, 16));
            element = std::move(text);
            break;
        }
        case tkAddImage:
            element = std::make_unique<TKorvane_ImageElement>();
            element->SetBounds(CentredRect(p, 90, 70));
            break;
        case tkAddSchedule:
            element = std::make_unique<TKorvane_ScheduleEmbed>();
            element->SetBounds(CentredRect(p, 340, 400));
            break;
        default:
            return;
    }
    // PlaceNewElement adjusts the box to the page frame. The element then goes to the end of the
    // list, above all others, and becomes the selection.
    element->SetBounds(PlaceNewElement(element->Bounds(), PageFrame()));
    TKorvane_GraphicItem* added = element.get();
    fLayout->Items().push_back(std::move(element));
    SelectItem(added);
    fAnyChange = true;
    fCanvas->update();
}

namespace {

// The position of item in items, or -1.
std::ptrdiff_t IndexOf(const TKorvane_GraphicItemList& items, const TKorvane_GraphicItem* item) {
    // Elements are matched by identity, comparing each owned pointer with item.
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const auto& owned) { return owned.get() == item; });
    return it == items.end() ? -1 : it - items.begin();
}

}  // namespace

void TFormDesigner::DeleteSelected() {
    if (fSelected == nullptr) return;
    if (fLayout != nullptr) {
        auto& items = fLayout->Items();
        const std::ptrdiff_t index = IndexOf(items, fSelected);
        // fSelected is cleared even when the element is not in the layout's list.
        if (index >= 0) items.erase(items.begin() + index);
    }
    fSelected = nullptr;
    fAnyChange = true;
    fCanvas->update();
    RefreshPropPanel();
}

void TFormDesigner::BringToFront() {
    if (fSelected == nullptr || fLayout == nullptr) return;
    auto& items = fLayout->Items();
    const std::ptrdiff_t index = IndexOf(items, fSelected);
    if (index < 0) return;
    // The selected element moves to the end, on top, and the others keep their order: [A, B, C, D]
    // with B selected becomes [A, C, D, B].
    std::rotate(items.begin() + index, items.begin() + index + 1, items.end());
    fAnyChange = true;
    fCanvas->update();
}

void TFormDesigner::SendToBack() {
    if (fSelected == nullptr || fLayout == nullptr) return;
    auto& items = fLayout->Items();
    const std::ptrdiff_t index = IndexOf(items, fSelected);
    if (index < 0) return;
    // The selected element moves to the front, at the bottom: [A, B, C, D] with C selected becomes
    // [C, A, B, D].
    std::rotate(items.begin(), items.begin() + index, items.begin() + index + 1);
    fAnyChange = true;
    fCanvas->update();
}

// ---------------------------------------------------------------------------------
// PDF

void TFormDesigner::ExportCurrentPageToPdf() {
    CommitInplaceEdit();
    if (fLayout == nullptr || fProjectRef == nullptr) return;
    TFileDialogRequest request;
    request.Title = TextOf(kRowExportPdfHint);
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.DefaultSuffix = QStringLiteral("pdf");
    // The page's name proposes the file name, with page.pdf given to SafePdfFileName as its
    // fallback.
    request.FileName = SafePdfFileName(fLayout->Name(), QStringLiteral("page.pdf"));
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    const std::optional<QString> file = AppDialogs().SaveFileName(request);
    if (!file) return;
    // The wait cursor stays for the rest of the function, across the export, and goes when the
    // scope ends.
    const TScreenCursorScope wait(crWait);
    ExportLayoutToPdf(fLayout, fProjectRef, *file);
}

void TFormDesigner::ExportAllPagesToPdf() {
    CommitInplaceEdit();
    // With no project or no pages there is nothing to export, and no dialog opens.
    if (fProjectRef == nullptr || fProjectRef->PrintLayouts().empty()) return;
    TFileDialogRequest request;
    request.Title = TextOf(kRowExportAllHint);
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.DefaultSuffix = QStringLiteral("pdf");
    request.FileName = SafePdfFileName(fProjectRef->Name(), QStringLiteral("project.pdf"));
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    const std::optional<QString> file = AppDialogs().SaveFileName(request);
    if (!file) return;
    const TScreenCursorScope wait(crWait);
    ExportProjectToPdf(fProjectRef, *file);
}

}  // namespace korvane
