// The property panel of the page designer: the free rules of DesignerPropPanel.h and
// the TFormDesigner members that build the panel, load it and apply its edits.

#include "designer/DesignerPropPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <utility>

#include "designer/DesignerCanvasPaint.h"
#include "designer/UnitFormDesigner.h"
#include "document/KorvaneClasses.h"
#include "document/KorvanePictureDecode.h"
#include "document/UnitTranslate.h"
#include "platform/KorvaneSymbolGlyphs.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

// ---------------------------------------------------------------------------------
// Rules

int ShapeKindIndex(TReportShapeKind kind) {
    // Position of a shape kind in the shape combo box, in the order ApplyPropCaptions gives its
    // items; any kind not listed maps to the rectangle at 0.
    switch (kind) {
        case rskRoundRect:
            return 1;
        case rskConcaveRect:
            return 2;
        default:
            return 0;
    }
}

// Inverse of ShapeKindIndex; any index but 1 and 2, negative ones included, gives the plain
// rectangle.
TReportShapeKind ShapeKindOfIndex(int index) {
    switch (index) {
        case 1:
            return rskRoundRect;
        case 2:
            return rskConcaveRect;
        default:
            return rskRect;
    }
}

// The kinds for which the panel shows the corner-radius row.
bool HasCornerRadius(TReportShapeKind kind) {
    return kind == rskRoundRect || kind == rskConcaveRect;
}

// The days that a schedule element's day filter is compared with: a fixed set without a project,
// otherwise the union of the working days of the project's input.
TWeekDays ReferenceDays(const TKorvane_Project* project) {
    if (project == nullptr) return TWeekDays::FromBits(0x1F);
    return project->Input().UnionWorkingDays();
}

TWeekDays DayFilterOf(TWeekDays checked, TWeekDays reference) {
    // Both an empty choice and a choice equal to the reference days are stored as the empty
    // filter, which LoadScheduleValues shows as the reference days, all checked; any other choice
    // is stored as it is.
    if (checked.Empty() || checked == reference) return TWeekDays{};
    return checked;
}

// Turns the checked state of the filter list into stored IDs: with items 1, 2, 3 and only 1 and 3
// checked the result is {1, 3}.
std::vector<std::int32_t> FilterIDsOf(const std::vector<std::pair<std::int32_t, bool>>& items) {
    std::vector<std::int32_t> ids;
    for (const auto& [id, checked] : items)
        if (checked) ids.push_back(id);
    // All items checked gives the empty filter; none checked gives it too, as ids stays empty, and
    // FillEmbedFilterList shows the empty filter with every item checked.
    if (ids.size() == items.size()) ids.clear();
    return ids;
}

// Perspective 0 lists the classes, any other value the teachers, each sorted before their IDs and
// names are collected.
std::vector<std::pair<std::int32_t, QString>> FilterNames(const TKorvane_Project& project,
                                                          std::int32_t perspective) {
    std::vector<std::pair<std::int32_t, QString>> names;
    const auto add = [&](auto records) {
        for (const auto& r : records) names.emplace_back(r.ID, QString::fromStdString(r.Name));
    };
    if (perspective == 0) {
        std::vector<TClassInfo> classes = project.Input().AllClasses();
        SortClasses(classes);
        add(classes);
    } else {
        std::vector<TTeacherInfo> teachers = project.Input().AllTeachers();
        SortTeachers(teachers);
        add(teachers);
    }
    return names;
}

namespace {

// The header and the length of the data are checked, no pixel is decoded: a picture
// is decoded once, for its first drawing, at the size and part it is drawn at.
void CheckOrRaise(const TKorvane_ImageElement& e) {
    // The picture bytes are only viewed, not copied, for the check.
    const auto& data = e.ImageData();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data.data()),
                               static_cast<qsizetype>(data.size()));
    // Each stored format has its own check; any other format value raises.
    switch (e.ImageFormat()) {
        case rifPng:
            CheckPicture(bytes, pcPng);
            break;
        case rifJpeg:
            CheckPicture(bytes, pcJpeg);
            break;
        case rifBmp:
            CheckPicture(bytes, pcBmp);
            break;
        default:
            throw EInvalidGraphic("Unknown picture format");
    }
}

}  // namespace

// Loads a picture file into the element, raising before any change when the file is too large or
// its data fails the check.
void LoadPictureChecked(TKorvane_ImageElement& element, const QString& fileName) {
    // The size is checked before reading, so an oversized file is never loaded.
    if (QFileInfo(fileName).size() > kMaxPictureFileBytes)
        throw EInvalidGraphic(QStringLiteral("The picture \"%1\" is larger than 256 MiB.")
                                  .arg(fileName)
                                  .toStdString());
    // The file goes into a temporary element first: when loading or the check raises, the target
    // element is untouched.
    TKorvane_ImageElement loaded;
    loaded.LoadFromFile(fileName);
    CheckOrRaise(loaded);
    // Only the picture moves over: the element keeps its place, visibility and fit.
    element.TakePictureOf(loaded);
}

// ---------------------------------------------------------------------------------
// The panel of the designer window

namespace {

// Rows passed to TextOf for the panel's captions; consecutive days rely on kRowMonday + d for d
// from 0 to 6.
constexpr int kRowSchedule = 25;
constexpr int kRowTeachers = 27;
constexpr int kRowClasses = 28;
constexpr int kRowName = 36;
constexpr int kRowDays = 37;
constexpr int kRowID = 44;
constexpr int kRowView = 53;
constexpr int kRowAll = 56;
constexpr int kRowFilter = 67;
constexpr int kRowSort = 68;
constexpr int kRowMonday = 72;
constexpr int kRowWeek = 102;
constexpr int kRowText = 107;
constexpr int kRowImage = 108;
constexpr int kRowShape = 109;
constexpr int kRowFontSize = 110;
constexpr int kRowWordWrap = 113;
constexpr int kRowFontColor = 114;
constexpr int kRowFit = 115;
constexpr int kRowFilled = 116;
constexpr int kRowFillColor = 117;
constexpr int kRowBorderColor = 118;
constexpr int kRowBorderWidth = 119;
constexpr int kRowAlignLeft = 120;
constexpr int kRowAlignCenter = 121;
constexpr int kRowAlignRight = 122;
constexpr int kRowStretch = 126;
constexpr int kRowProportional = 127;
constexpr int kRowCentered = 128;
constexpr int kRowRectangle = 129;
constexpr int kRowNoSelection = 132;
constexpr int kRowTransposed = 149;
constexpr int kRowRotation = 151;
constexpr int kRowRoundRect = 152;
constexpr int kRowCornerRadius = 153;
constexpr int kRowConcave = 154;
constexpr int kRowFontPercent = 155;
constexpr int kRowShiftLabel = 280;
constexpr int kRowShiftN = 284;

constexpr TColor kSwatchOutline = RGBColor(128, 128, 128);
constexpr int kPanelGlyphPoints = 12;
constexpr int kRowHeight = 28;

// The row's caption followed by a colon.
QString Colon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

// The row's caption with the caption of kRowAll in brackets and a colon after it.
QString AllSuffixed(int row) {
    return TextOf(row) + QStringLiteral(" (") + TextOf(kRowAll) + QStringLiteral("):");
}

QCheckBox* PanelCheck(QWidget* parent, const char* name) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

// The empty items only make room for their number of entries; ApplyPropCaptions fills in the texts
// with setItemText, so the count must match the captions it sets.
QComboBox* PanelCombo(QWidget* parent, const char* name, int width, int items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setFixedSize(width, kRowHeight);
    for (int i = 0; i < items; ++i) combo->addItem(QString());
    return combo;
}

QPushButton* PanelButton(QWidget* parent, const char* name) {
    QPushButton* button = MakeDesignerButton(parent, name);
    button->setFixedHeight(kRowHeight);
    return button;
}

// A square icon one glyph em wide, drawn on a transparent pixmap so that only the symbol shows.
QIcon PanelGlyph(char32_t code, const QColor& ink) {
    const int em = FontPointsToPixels(kPanelGlyphPoints);
    QPixmap pixmap(em, em);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawSymbolGlyph(painter, QRectF(0, 0, em, em), code, ink);
    return QIcon(pixmap);
}

QToolButton* GlyphButton(QWidget* parent, const char* name, char32_t code, const QColor& ink) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(PanelGlyph(code, ink));
    button->setIconSize(
        QSize(FontPointsToPixels(kPanelGlyphPoints), FontPointsToPixels(kPanelGlyphPoints)));
    // The button is 4 pixels wider than a row is high.
    button->setFixedSize(kRowHeight + 4, kRowHeight);
    return button;
}

// The swatch keeps the pointer and reads the colour at each paint, so changing the pointed-to
// field and calling update is enough to show a new colour; the field must outlive the swatch.
TPaintBox* Swatch(QWidget* parent, const char* name, const TColor* color) {
    auto* swatch = new TPaintBox(parent);
    swatch->setObjectName(QLatin1String(name));
    swatch->setFixedSize(32, 28);
    swatch->OnPaint = [color](TPaintBox& box, QPainter& painter) {
        painter.fillRect(box.rect(), ToQColor(*color));
        painter.setPen(ToQColor(kSwatchOutline));
        // The outline is drawn one pixel inside the right and bottom edges, so it stays inside the
        // box.
        painter.drawRect(box.rect().adjusted(0, 0, -1, -1));
    };
    return swatch;
}

// Casts only after checking the element's type; null in, or any other type, gives null.
template <typename T>
T* ElementAs(TKorvane_GraphicItem* item, TKorvane_GraphicItemType type) {
    return item != nullptr && item->ItemType() == type ? static_cast<T*>(item) : nullptr;
}

}  // namespace

// Adds one horizontal row of controls to the column, each kept to its own size and set to the
// left.
void TFormDesigner::AddPropRow(QVBoxLayout* column, std::initializer_list<QWidget*> controls) {
    // Without a stretch, a row whose controls are all hidden is empty and takes no room.
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    for (QWidget* w : controls) row->addWidget(w, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->setAlignment(Qt::AlignLeft);
    column->addLayout(row);
}

// Creates every control of the panel, arranges them in rows by group, then connects the handlers
// and shows the rows that fit the current selection.
void TFormDesigner::BuildPropPanel() {
    // The panel's layout is taken to be a vertical box layout; the cast does not check this.
    auto* column = static_cast<QVBoxLayout*>(fProps->layout());
    column->setSpacing(6);
    QWidget* p = fProps;
    // Glyphs are drawn in the button text colour of the palette, so they match the captions.
    const QColor ink = palette().color(QPalette::ButtonText);

    fLblText = MakeDesignerLabel(p, "fLblText");
    fMemoText = new QPlainTextEdit(p);
    fMemoText->setObjectName(QStringLiteral("fMemoText"));
    fMemoText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    fMemoText->setFixedSize(276, 80);
    fLblFontSize = MakeDesignerLabel(p, "fLblFontSize");
    fSpinFontSize = MakeDesignerSpin(p, "fSpinFontSize", 60, 4, 400, 28);
    fLblFontPercent = MakeDesignerLabel(p, "fLblFontPercent");
    fSpinFontPercent = MakeDesignerSpin(p, "fSpinFontPercent", 60, 1, 100, 100);
    fLblOffsetX = MakeDesignerLabel(p, "fLblOffsetX");
    fSpinOffsetX = MakeDesignerSpin(p, "fSpinOffsetX", 70, 0, 100, 0);
    fLblOffsetY = MakeDesignerLabel(p, "fLblOffsetY");
    fSpinOffsetY = MakeDesignerSpin(p, "fSpinOffsetY", 70, 0, 100, 0);
    fChkBold = PanelCheck(p, "fChkBold");
    fChkItalic = PanelCheck(p, "fChkItalic");
    fChkUnderline = PanelCheck(p, "fChkUnderline");
    const std::pair<QCheckBox*, TFontStyle> styled[] = {
        {fChkBold, fsBold}, {fChkItalic, fsItalic}, {fChkUnderline, fsUnderline}};
    for (const auto& [check, style] : styled) {
        QFont font = check->font();
        font.setBold(style == fsBold);
        font.setItalic(style == fsItalic);
        font.setUnderline(style == fsUnderline);
        check->setFont(font);
    }
    fBtnAlignLeft = GlyphButton(p, "fBtnAlignLeft", kSymbolAlignLeft, ink);
    fBtnAlignCenter = GlyphButton(p, "fBtnAlignCenter", kSymbolAlignCenter, ink);
    fBtnAlignRight = GlyphButton(p, "fBtnAlignRight", kSymbolAlignRight, ink);
    // The group lets only one alignment button be checked; left is checked until an element is
    // loaded.
    auto* align = new QButtonGroup(this);
    align->setExclusive(true);
    for (QToolButton* b : {fBtnAlignLeft, fBtnAlignCenter, fBtnAlignRight}) {
        b->setCheckable(true);
        align->addButton(b);
    }
    fBtnAlignLeft->setChecked(true);
    fChkWordWrap = PanelCheck(p, "fChkWordWrap");
    fBtnFontColor = PanelButton(p, "fBtnFontColor");

    fLblImagePath = MakeDesignerLabel(p, "fLblImagePath");
    fEditImagePath = new QLineEdit(p);
    fEditImagePath->setObjectName(QStringLiteral("fEditImagePath"));
    // The path is read-only: the picture changes only through the browse button.
    fEditImagePath->setReadOnly(true);
    fEditImagePath->setFixedSize(276, kRowHeight);
    fBtnBrowseImage = PanelButton(p, "fBtnBrowseImage");
    fBtnBrowseImage->setFixedWidth(40);
    fLblFitMode = MakeDesignerLabel(p, "fLblFitMode");
    fComboFitMode = PanelCombo(p, "fComboFitMode", 200, 3);

    fPropSeparator = new QFrame(p);
    fPropSeparator->setObjectName(QStringLiteral("fPropSeparator"));
    fPropSeparator->setFrameShape(QFrame::HLine);
    fPropSeparator->setFrameShadow(QFrame::Sunken);

    fLblShapeKind = MakeDesignerLabel(p, "fLblShapeKind");
    fComboShapeKind = PanelCombo(p, "fComboShapeKind", 276, 3);
    fChkFilled = PanelCheck(p, "fChkFilled");
    fBtnFillColor = GlyphButton(p, "fBtnFillColor", kSymbolFillColor, ink);
    fBtnBorderColor = GlyphButton(p, "fBtnBorderColor", kSymbolBorderColor, ink);
    // The swatches point at the designer's fill and border fields, which SetSwatches sets.
    fShapeFillColor = Swatch(p, "fShapeFillColor", &fFillSwatch);
    fShapeBorderColor = Swatch(p, "fShapeBorderColor", &fBorderSwatch);
    fLblBorderWidth = MakeDesignerLabel(p, "fLblBorderWidth");
    fLblBorderWidth->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fSpinBorderWidth = MakeDesignerSpin(p, "fSpinBorderWidth", 60, 0, 20, 1);
    fLblCornerRadius = MakeDesignerLabel(p, "fLblCornerRadius");
    fSpinCornerRadius = MakeDesignerSpin(p, "fSpinCornerRadius", 60, 0, 200, 8);

    fLblEmbedWeek = MakeDesignerLabel(p, "fLblEmbedWeek");
    fSpinEmbedWeek = MakeDesignerSpin(p, "fSpinEmbedWeek", 60, 1, 4, 1);
    fLblEmbedPerspective = MakeDesignerLabel(p, "fLblEmbedPerspective");
    fComboEmbedPerspective = PanelCombo(p, "fComboEmbedPerspective", 130, 2);
    fLblEmbedSort = MakeDesignerLabel(p, "fLblEmbedSort");
    fComboEmbedSort = PanelCombo(p, "fComboEmbedSort", 100, 2);
    fLblEmbedFilter = MakeDesignerLabel(p, "fLblEmbedFilter");
    fListEmbedFilter = new QListWidget(p);
    fListEmbedFilter->setObjectName(QStringLiteral("fListEmbedFilter"));
    fListEmbedFilter->setFixedSize(276, 150);
    fChkEmbedTransposed = PanelCheck(p, "fChkEmbedTransposed");
    fLblEmbedDays = MakeDesignerLabel(p, "fLblEmbedDays");
    auto* days = new QWidget(p);
    days->setObjectName(QStringLiteral("fEmbedDaysRow"));
    // The day boxes are placed by hand, 48 pixels each, inside a row widget as wide as all seven.
    days->setFixedSize(7 * 48, kRowHeight);
    // Seven boxes 48 pixels apart fit the panel's width with a smaller font.
    days->setFont(MakeQFont(TCanvasFont{QStringLiteral("Segoe UI"), 8}));
    days->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    for (int d = 0; d < 7; ++d) {
        const QByteArray name = "fChkEmbedDays" + QByteArray::number(d);
        fChkEmbedDays[d] = PanelCheck(days, name.constData());
        fChkEmbedDays[d]->setGeometry(d * 48, 0, 48, kRowHeight);
    }
    fLblEmbedShift = MakeDesignerLabel(p, "fLblEmbedShift");
    // The shift combo starts empty; LoadScheduleValues fills it for each schedule element.
    fComboEmbedShift = PanelCombo(p, "fComboEmbedShift", 160, 0);

    fLblX = MakeDesignerLabel(p, "fLblX");
    fSpinX = MakeDesignerSpin(p, "fSpinX", 80, 0, 9999, 0);
    fLblY = MakeDesignerLabel(p, "fLblY");
    fSpinY = MakeDesignerSpin(p, "fSpinY", 80, 0, 9999, 0);
    fLblW = MakeDesignerLabel(p, "fLblW");
    fSpinW = MakeDesignerSpin(p, "fSpinW", 80, 5, 9999, 100);
    fLblH = MakeDesignerLabel(p, "fLblH");
    fSpinH = MakeDesignerSpin(p, "fSpinH", 80, 5, 9999, 50);
    for (QLabel* l : {fLblX, fLblY, fLblW, fLblH}) l->setFixedWidth(20);
    fLblRotation = MakeDesignerLabel(p, "fLblRotation");
    fLblRotation->setPixmap(
        PanelGlyph(kSymbolRotate, ink)
            .pixmap(FontPointsToPixels(kPanelGlyphPoints), FontPointsToPixels(kPanelGlyphPoints)));
    fLblRotation->setFixedWidth(20);
    // Rotation runs from -359 to 359 degrees in steps of 5.
    fSpinRotation = MakeDesignerSpin(p, "fSpinRotation", 80, -359, 359, 0);
    fSpinRotation->setSingleStep(5);

    AddPropRow(column, {fLblText});
    AddPropRow(column, {fMemoText});
    AddPropRow(column, {fLblFontSize, fSpinFontSize, fLblFontPercent, fSpinFontPercent});
    AddPropRow(column, {fLblOffsetX, fSpinOffsetX, fLblOffsetY, fSpinOffsetY});
    AddPropRow(column, {fChkBold, fChkItalic, fChkUnderline, fBtnAlignLeft, fBtnAlignCenter,
                        fBtnAlignRight});
    AddPropRow(column, {fChkWordWrap, fBtnFontColor});
    AddPropRow(column, {fLblImagePath});
    AddPropRow(column, {fEditImagePath, fBtnBrowseImage});
    AddPropRow(column, {fLblFitMode, fComboFitMode});
    column->addWidget(fPropSeparator);
    AddPropRow(column, {fLblShapeKind});
    AddPropRow(column, {fComboShapeKind});
    AddPropRow(column,
               {fChkFilled, fBtnFillColor, fShapeFillColor, fBtnBorderColor, fShapeBorderColor});
    AddPropRow(column, {fLblBorderWidth, fSpinBorderWidth});
    AddPropRow(column, {fLblCornerRadius, fSpinCornerRadius});
    AddPropRow(column, {fLblEmbedWeek, fSpinEmbedWeek});
    AddPropRow(column, {fLblEmbedPerspective, fComboEmbedPerspective});
    AddPropRow(column, {fLblEmbedSort, fComboEmbedSort});
    AddPropRow(column, {fLblEmbedFilter});
    AddPropRow(column, {fListEmbedFilter});
    AddPropRow(column, {fChkEmbedTransposed});
    AddPropRow(column, {fLblEmbedDays});
    AddPropRow(column, {days});
    AddPropRow(column, {fLblEmbedShift, fComboEmbedShift});
    // Found by its object name in SetPropVisibility, so the name must stay the same in both
    // places.
    auto* geometryTop = new QFrame(p);
    geometryTop->setObjectName(QStringLiteral("fGeometrySeparator"));
    geometryTop->setFrameShape(QFrame::HLine);
    geometryTop->setFrameShadow(QFrame::Sunken);
    column->addWidget(geometryTop);
    AddPropRow(column, {fLblX, fSpinX, fLblY, fSpinY});
    AddPropRow(column, {fLblW, fSpinW, fLblH, fSpinH});
    AddPropRow(column, {fLblRotation, fSpinRotation});
    // The final stretch keeps the rows at the top of the panel.
    column->addStretch(1);
    // Handlers are connected only after every control exists, and visibility is set last, once the
    // rows are in place.
    ConnectPropHandlers();
    SetPropVisibility();
}

// Connects each control's signal to the handler that writes it into the selected element; each
// handler runs inside RunGuarded, so a raise in it does not leave the slot.
void TFormDesigner::ConnectPropHandlers() {
    const auto guarded = [this](void (TFormDesigner::*handler)()) {
        return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
    };
    // Spins and check boxes use signals that fire on programmatic changes too, which is why the
    // load methods block them; combo boxes use activated, which fires only on a user's choice.
    connect(fMemoText, &QPlainTextEdit::textChanged, this,
            guarded(&TFormDesigner::MemoTextChanged));
    connect(fSpinFontSize, &QSpinBox::valueChanged, this, guarded(&TFormDesigner::FontSizeChanged));
    // The style boxes share FontSizeChanged, which writes both the height and the style.
    for (QCheckBox* c : {fChkBold, fChkItalic, fChkUnderline})
        connect(c, &QCheckBox::toggled, this, guarded(&TFormDesigner::FontSizeChanged));
    connect(fSpinFontPercent, &QSpinBox::valueChanged, this,
            guarded(&TFormDesigner::FontPercentChanged));
    for (QSpinBox* s : {fSpinOffsetX, fSpinOffsetY})
        connect(s, &QSpinBox::valueChanged, this, guarded(&TFormDesigner::OffsetChanged));
    for (QToolButton* b : {fBtnAlignLeft, fBtnAlignCenter, fBtnAlignRight})
        connect(b, &QToolButton::clicked, this, guarded(&TFormDesigner::AlignmentClicked));
    // Word wrap shares AlignmentClicked, which writes alignment and word wrap together.
    connect(fChkWordWrap, &QCheckBox::clicked, this, guarded(&TFormDesigner::AlignmentClicked));
    // The tag picks the colour: 1 font, 2 fill, 3 border.
    connect(fBtnFontColor, &QPushButton::clicked, this,
            [this] { RunGuarded([&] { ColorButtonClicked(1); }); });
    connect(fBtnFillColor, &QToolButton::clicked, this,
            [this] { RunGuarded([&] { ColorButtonClicked(2); }); });
    connect(fBtnBorderColor, &QToolButton::clicked, this,
            [this] { RunGuarded([&] { ColorButtonClicked(3); }); });
    connect(fBtnBrowseImage, &QPushButton::clicked, this, guarded(&TFormDesigner::BrowseImage));
    connect(fComboFitMode, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { FitModeChosen(index); }); });
    connect(fComboShapeKind, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { ShapeKindChosen(index); }); });
    connect(fChkFilled, &QCheckBox::toggled, this, guarded(&TFormDesigner::FilledToggled));
    connect(fSpinBorderWidth, &QSpinBox::valueChanged, this,
            guarded(&TFormDesigner::BorderWidthChanged));
    connect(fSpinCornerRadius, &QSpinBox::valueChanged, this,
            guarded(&TFormDesigner::CornerRadiusChanged));
    connect(fSpinEmbedWeek, &QSpinBox::valueChanged, this,
            guarded(&TFormDesigner::ScheduleControlChanged));
    for (QComboBox* c : {fComboEmbedPerspective, fComboEmbedSort, fComboEmbedShift})
        connect(c, &QComboBox::activated, this, guarded(&TFormDesigner::ScheduleControlChanged));
    connect(fChkEmbedTransposed, &QCheckBox::toggled, this,
            guarded(&TFormDesigner::ScheduleControlChanged));
    // A change of an item's check state rebuilds the whole filter from the list.
    connect(fListEmbedFilter, &QListWidget::itemChanged, this,
            guarded(&TFormDesigner::FilterItemChanged));
    for (QCheckBox* c : fChkEmbedDays)
        connect(c, &QCheckBox::toggled, this, guarded(&TFormDesigner::DaysChanged));
    for (QSpinBox* s : {fSpinX, fSpinY, fSpinW, fSpinH})
        connect(s, &QSpinBox::valueChanged, this, guarded(&TFormDesigner::GeometryChanged));
    connect(fSpinRotation, &QSpinBox::valueChanged, this, guarded(&TFormDesigner::RotationChanged));
}

// Sets every caption and tooltip of the panel from TextOf.
void TFormDesigner::ApplyPropCaptions() {
    fLblText->setText(Colon(kRowText));
    fLblFontSize->setText(Colon(kRowFontSize));
    fLblFontPercent->setText(Colon(kRowFontPercent));
    fLblOffsetX->setText(QStringLiteral("X %:"));
    fLblOffsetY->setText(QStringLiteral("Y %:"));
    fChkBold->setText(QStringLiteral("B"));
    fChkItalic->setText(QStringLiteral("I"));
    fChkUnderline->setText(QStringLiteral("U"));
    fBtnAlignLeft->setToolTip(TextOf(kRowAlignLeft));
    fBtnAlignCenter->setToolTip(TextOf(kRowAlignCenter));
    fBtnAlignRight->setToolTip(TextOf(kRowAlignRight));
    fChkWordWrap->setText(TextOf(kRowWordWrap));
    fBtnFontColor->setText(TextOf(kRowFontColor));
    fLblImagePath->setText(Colon(kRowImage));
    fBtnBrowseImage->setText(QStringLiteral("..."));
    fLblFitMode->setText(Colon(kRowFit));
    // The fit captions follow the combo indices, which FitModeChosen and LoadPropValues use as the
    // fit-mode values themselves.
    const int fits[] = {kRowStretch, kRowProportional, kRowCentered};
    for (int i = 0; i < 3; ++i) fComboFitMode->setItemText(i, TextOf(fits[i]));
    fLblShapeKind->setText(Colon(kRowShape));
    const int kinds[] = {kRowRectangle, kRowRoundRect, kRowConcave};
    for (int i = 0; i < 3; ++i) fComboShapeKind->setItemText(i, TextOf(kinds[i]));
    fChkFilled->setText(TextOf(kRowFilled));
    fBtnFillColor->setToolTip(TextOf(kRowFillColor));
    fBtnBorderColor->setToolTip(TextOf(kRowBorderColor));
    fLblBorderWidth->setText(Colon(kRowBorderWidth));
    fLblCornerRadius->setText(Colon(kRowCornerRadius));
    fLblEmbedWeek->setText(Colon(kRowWeek));
    fLblEmbedPerspective->setText(Colon(kRowView));
    fComboEmbedPerspective->setItemText(0, TextOf(kRowClasses));
    fComboEmbedPerspective->setItemText(1, TextOf(kRowTeachers));
    fLblEmbedSort->setText(Colon(kRowSort));
    fComboEmbedSort->setItemText(0, TextOf(kRowID));
    fComboEmbedSort->setItemText(1, TextOf(kRowName));
    fLblEmbedFilter->setText(AllSuffixed(kRowFilter));
    fChkEmbedTransposed->setText(TextOf(kRowTransposed));
    fLblEmbedDays->setText(AllSuffixed(kRowDays));
    // Day captions come from seven consecutive rows starting at kRowMonday.
    for (int d = 0; d < 7; ++d) fChkEmbedDays[d]->setText(TextOf(kRowMonday + d));
    fLblEmbedShift->setText(TextOf(kRowShiftLabel));
    fLblX->setText(QStringLiteral("X:"));
    fLblY->setText(QStringLiteral("Y:"));
    fLblW->setText(QStringLiteral("W:"));
    fLblH->setText(QStringLiteral("H:"));
    fLblRotation->setToolTip(TextOf(kRowRotation));
}

// Shows only the rows that belong to the selected element's type; without a selection every group
// is hidden.
void TFormDesigner::SetPropVisibility() {
    const TKorvane_GraphicItemType kind = fSelected ? fSelected->ItemType() : gitNone;
    const bool text = kind == gitText;
    const bool image = kind == gitImage;
    const bool shape = kind == gitShape;
    const bool schedule = kind == gitScheduleEmbed;
    const bool any = fSelected != nullptr;
    const auto show = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets) w->setVisible(on);
    };
    show({fLblText, fMemoText, fLblFontSize, fSpinFontSize, fLblFontPercent, fSpinFontPercent,
          fLblOffsetX, fLblOffsetY, fSpinOffsetX, fSpinOffsetY, fChkBold, fChkItalic, fChkUnderline,
          fBtnAlignLeft, fBtnAlignCenter, fBtnAlignRight, fChkWordWrap, fBtnFontColor},
         text);
    show({fLblImagePath, fEditImagePath, fBtnBrowseImage, fLblFitMode, fComboFitMode}, image);
    // Text elements share the shape rows, since they have a frame of their own: kind, fill, border
    // colour and width.
    show({fLblShapeKind, fComboShapeKind, fChkFilled, fBtnFillColor, fBtnBorderColor,
          fShapeFillColor, fShapeBorderColor, fLblBorderWidth, fSpinBorderWidth},
         text || shape);
    // The corner-radius row follows the kind stored in the selected text or shape element.
    TReportShapeKind shapeKind = rskRect;
    if (text) shapeKind = static_cast<TKorvane_TextElement*>(fSelected)->ShapeKind();
    if (shape) shapeKind = static_cast<TKorvane_ShapeElement*>(fSelected)->ShapeKind();
    show({fLblCornerRadius, fSpinCornerRadius}, (text || shape) && HasCornerRadius(shapeKind));
    // The days row is reached through the parent of its first box.
    show({fLblEmbedWeek, fSpinEmbedWeek, fLblEmbedPerspective, fComboEmbedPerspective,
          fLblEmbedSort, fComboEmbedSort, fLblEmbedFilter, fListEmbedFilter, fChkEmbedTransposed,
          fLblEmbedDays, fChkEmbedDays[0]->parentWidget(), fLblEmbedShift, fComboEmbedShift},
         schedule);
    // Every element type shows the geometry rows.
    show({fLblX, fLblY, fLblW, fLblH, fSpinX, fSpinY, fSpinW, fSpinH}, any);
    // Under a picture's rows the line between the groups already sets the geometry apart.
    fProps->findChild<QFrame*>(QStringLiteral("fGeometrySeparator"))->setVisible(any && !image);
    // Schedule elements have no rotation row.
    show({fLblRotation, fSpinRotation}, text || image || shape);
    // The line between the groups goes with them: without a selection only the title shows.
    fPropSeparator->setVisible(any);
}

// Sets the panel's title from the selection's type, then the visibility, then the values.
void TFormDesigner::RefreshPropPanel() {
    int row = kRowNoSelection;
    if (fSelected != nullptr) {
        switch (fSelected->ItemType()) {
            case gitText:
                row = kRowText;
                break;
            case gitImage:
                row = kRowImage;
                break;
            case gitShape:
                row = kRowShape;
                break;
            case gitScheduleEmbed:
                row = kRowSchedule;
                break;
            default:
                break;
        }
    }
    fPropTitle->setText(TextOf(row));
    // Visibility must come before the values, because LoadPropValues loads the rotation only when
    // its spin is visible.
    SetPropVisibility();
    LoadPropValues();
}

// Stores the swatch colours and repaints both swatches, which read the fields when they paint.
void TFormDesigner::SetSwatches(TColor fill, TColor border) {
    fFillSwatch = fill;
    fBorderSwatch = border;
    fShapeFillColor->update();
    fShapeBorderColor->update();
}

// Copies the selected element's values into the controls; signals are blocked while it does, so
// loading does not write the values back through the change handlers.
void TFormDesigner::LoadPropValues() {
    if (fSelected == nullptr) return;
    const QSignalBlocker b1(fSpinX), b2(fSpinY), b3(fSpinW), b4(fSpinH), b5(fSpinRotation);
    const TRect& r = fSelected->Bounds();
    fSpinX->setValue(r.Left);
    fSpinY->setValue(r.Top);
    fSpinW->setValue(r.Width());
    fSpinH->setValue(r.Height());
    // With the rotation row hidden, as for a schedule element, the spin keeps its old value.
    if (fSpinRotation->isVisibleTo(fProps)) fSpinRotation->setValue(fSelected->Rotation());
    if (auto* text = ElementAs<TKorvane_TextElement>(fSelected, gitText)) LoadTextValues(*text);
    if (auto* image = ElementAs<TKorvane_ImageElement>(fSelected, gitImage)) {
        const QSignalBlocker b6(fComboFitMode);
        fEditImagePath->setText(image->SourcePath());
        // The combo index is the fit-mode value itself.
        fComboFitMode->setCurrentIndex(image->FitMode());
    }
    if (auto* shape = ElementAs<TKorvane_ShapeElement>(fSelected, gitShape)) {
        const QSignalBlocker b6(fComboShapeKind), b7(fChkFilled), b8(fSpinBorderWidth);
        fComboShapeKind->setCurrentIndex(ShapeKindIndex(shape->ShapeKind()));
        fChkFilled->setChecked(shape->Filled());
        fSpinBorderWidth->setValue(shape->BorderWidth());
        // The shape's fill and border colours go to the swatches, not to a control.
        SetSwatches(shape->FillColor(), shape->BorderColor());
    }
    if (auto* schedule = ElementAs<TKorvane_ScheduleEmbed>(fSelected, gitScheduleEmbed))
        LoadScheduleValues(*schedule);
}

// Loads a text element into the text rows and the shared frame rows.
void TFormDesigner::LoadTextValues(const TKorvane_TextElement& e) {
    const QSignalBlocker b1(fMemoText), b2(fSpinFontSize), b3(fChkBold), b4(fChkItalic),
        b5(fChkUnderline), b6(fSpinFontPercent), b7(fSpinOffsetX), b8(fSpinOffsetY),
        b9(fComboShapeKind), b10(fChkFilled), b11(fSpinBorderWidth), b12(fSpinCornerRadius),
        b13(fChkWordWrap);
    // The memo's text is replaced only when it differs, since setPlainText also resets its cursor
    // and undo history.
    if (fMemoText->toPlainText() != e.Text()) fMemoText->setPlainText(e.Text());
    // A text element's font size is its box height, so the spin shows the height of its bounds.
    fSpinFontSize->setValue(e.Bounds().Height());
    fChkBold->setChecked(e.FontStyle().Contains(fsBold));
    fChkItalic->setChecked(e.FontStyle().Contains(fsItalic));
    fChkUnderline->setChecked(e.FontStyle().Contains(fsUnderline));
    // Setting the alignment buttons does not emit clicked, so they need no blocking; any alignment
    // besides centre and right shows as left.
    fBtnAlignLeft->setChecked(e.HAlignment() != rhaCenter && e.HAlignment() != rhaRight);
    fBtnAlignCenter->setChecked(e.HAlignment() == rhaCenter);
    fBtnAlignRight->setChecked(e.HAlignment() == rhaRight);
    fSpinFontPercent->setValue(e.FontPercent());
    fSpinOffsetX->setValue(e.OffsetX());
    fSpinOffsetY->setValue(e.OffsetY());
    fComboShapeKind->setCurrentIndex(ShapeKindIndex(e.ShapeKind()));
    // The fill box shows the opposite of the transparent flag.
    fChkFilled->setChecked(!e.Transparent());
    fSpinBorderWidth->setValue(e.BorderWidth());
    fSpinCornerRadius->setValue(e.CornerRadius());
    SetSwatches(e.BackgroundColor(), e.BorderColor());
    fChkWordWrap->setChecked(e.WordWrap());
}

// Loads a schedule element into its rows and rebuilds the shift choices and the filter list.
void TFormDesigner::LoadScheduleValues(const TKorvane_ScheduleEmbed& e) {
    const QSignalBlocker b1(fSpinEmbedWeek), b2(fComboEmbedPerspective), b3(fComboEmbedSort),
        b4(fChkEmbedTransposed), b5(fComboEmbedShift);
    // The week is stored from 0 and shown from 1.
    fSpinEmbedWeek->setValue(e.WeekIndex() + 1);
    fComboEmbedPerspective->setCurrentIndex(e.Perspective());
    fComboEmbedSort->setCurrentIndex(e.SortOrder());
    fChkEmbedTransposed->setChecked(e.Transposed());
    // An empty day filter shows the reference days checked, matching what DayFilterOf stores for
    // them.
    const TWeekDays days = e.DayFilter().Empty() ? ReferenceDays(fProjectRef) : e.DayFilter();
    for (int d = 0; d < 7; ++d) {
        const QSignalBlocker block(fChkEmbedDays[d]);
        fChkEmbedDays[d]->setChecked(days.Contains(static_cast<TWeekDay>(d)));
    }
    // Index 0 is always the entry for all shifts, then one entry per shift: with ShiftCount 2 the
    // items are all, shift 1, shift 2.
    fComboEmbedShift->clear();
    fComboEmbedShift->addItem(QStringLiteral("— ") + TextOf(kRowAll) + QStringLiteral(" —"));
    // Without a project only one shift is offered.
    const int shifts = fProjectRef ? std::as_const(*fProjectRef).Input().Options().ShiftCount : 1;
    for (int n = 1; n <= shifts; ++n)
        fComboEmbedShift->addItem(
            TextOf(kRowShiftN).replace(QLatin1String("%d"), QString::number(n)));
    const int shift = e.ShiftFilter();
    // A stored shift outside the offered items, such as 3 with two shifts, shows as all shifts.
    fComboEmbedShift->setCurrentIndex(shift >= 0 && shift < fComboEmbedShift->count() ? shift : 0);
    FillEmbedFilterList();
}

// Lists the classes or teachers of the element's perspective with a check box each; nothing is
// filled without a schedule selection or a project.
void TFormDesigner::FillEmbedFilterList() {
    auto* e = ElementAs<TKorvane_ScheduleEmbed>(fSelected, gitScheduleEmbed);
    if (e == nullptr || fProjectRef == nullptr) return;
    // Blocked so that checking the new items does not run FilterItemChanged.
    const QSignalBlocker block(fListEmbedFilter);
    fListEmbedFilter->clear();
    const std::vector<std::int32_t> filter = EmbedFilterOf(*e, fProjectRef->Input());
    for (const auto& [id, name] : FilterNames(*fProjectRef, e->Perspective())) {
        auto* item = new QListWidgetItem(name, fListEmbedFilter);
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An empty filter checks every item; otherwise only the listed IDs are checked.
        const bool checked =
            filter.empty() || std::find(filter.begin(), filter.end(), id) != filter.end();
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// ---------------------------------------------------------------------------------
// Change handlers

void TFormDesigner::PropChanged() {
    // Every edit marks the design changed and repaints the canvas.
    fAnyChange = true;
    fCanvas->update();
}

// The memo's whole text replaces the element's text at each change.
void TFormDesigner::MemoTextChanged() {
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    e->SetText(fMemoText->toPlainText());
    PropChanged();
}

// Sets the box height from the font-size spin and the style from the three boxes.
void TFormDesigner::FontSizeChanged() {
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    TRect r = e->Bounds();
    // The bottom is the top plus the size, computed in 64 bits and capped at the int32 maximum:
    // Top 100 with size 28 gives Bottom 128.
    r.Bottom = static_cast<std::int32_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(r.Top) + fSpinFontSize->value(), INT32_MAX));
    e->SetBounds(r);
    // The style is built from the boxes alone, so any other style the element had is dropped.
    TFontStyles style;
    if (fChkBold->isChecked()) style = style | TFontStyles::Of(fsBold);
    if (fChkItalic->isChecked()) style = style | TFontStyles::Of(fsItalic);
    if (fChkUnderline->isChecked()) style = style | TFontStyles::Of(fsUnderline);
    e->SetFontStyle(style);
    {
        // The height spin is synced under a blocker, so GeometryChanged does not write the bounds
        // a second time.
        const QSignalBlocker block(fSpinH);
        fSpinH->setValue(r.Height());
    }
    PropChanged();
}

void TFormDesigner::FontPercentChanged() {
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    e->SetFontPercent(fSpinFontPercent->value());
    PropChanged();
}

void TFormDesigner::OffsetChanged() {
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    e->SetOffsetX(fSpinOffsetX->value());
    e->SetOffsetY(fSpinOffsetY->value());
    PropChanged();
}

// Reads all three alignment buttons and the word-wrap box, so either signal writes both
// properties.
void TFormDesigner::AlignmentClicked() {
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    if (fBtnAlignCenter->isChecked()) {
        e->SetHAlignment(rhaCenter);
    } else if (fBtnAlignRight->isChecked()) {
        e->SetHAlignment(rhaRight);
    } else {
        e->SetHAlignment(rhaLeft);
    }
    e->SetWordWrap(fChkWordWrap->isChecked());
    PropChanged();
}

// Lets the user pick a colour for the selected text or shape: tag 1 the font colour of a text, 2
// its background or the shape's fill, 3 the border of either; any other pairing returns at once.
void TFormDesigner::ColorButtonClicked(int tag) {
    auto* text = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    auto* shape = ElementAs<TKorvane_ShapeElement>(fSelected, gitShape);
    // The current colour presets the dialog.
    TColor current = 0;
    if (tag == 1 && text) {
        current = text->FontColor();
    } else if (tag == 2 && (text || shape)) {
        current = text ? text->BackgroundColor() : shape->FillColor();
    } else if (tag == 3 && (text || shape)) {
        current = text ? text->BorderColor() : shape->BorderColor();
    } else {
        return;
    }
    // A cancelled dialog leaves the element and the swatches unchanged.
    const std::optional<QColor> chosen = AppDialogs().ChooseColor(ToQColor(current));
    if (!chosen) return;
    const TColor c = FromQColor(*chosen);
    // The font colour has no swatch; fill and border update their swatch and keep the other.
    if (tag == 1) {
        text->SetFontColor(c);
    } else if (tag == 2) {
        text ? text->SetBackgroundColor(c) : shape->SetFillColor(c);
        SetSwatches(c, fBorderSwatch);
    } else {
        text ? text->SetBorderColor(c) : shape->SetBorderColor(c);
        SetSwatches(fFillSwatch, c);
    }
    PropChanged();
}

// Chooses a picture file and loads it into the selected image element.
void TFormDesigner::BrowseImage() {
    auto* e = ElementAs<TKorvane_ImageElement>(fSelected, gitImage);
    if (e == nullptr) return;
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Images (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp");
    request.FileMustExist = true;
    const std::optional<QString> file = AppDialogs().OpenFileName(request);
    if (!file) return;
    // A raise here skips the lines below, so the path field and the change flag stay as they were.
    LoadPictureChecked(*e, *file);
    // The path shown is the one the element stored, not the name the dialog returned.
    fEditImagePath->setText(e->SourcePath());
    PropChanged();
}

// Stores the chosen fit; a negative index is ignored.
void TFormDesigner::FitModeChosen(int index) {
    auto* e = ElementAs<TKorvane_ImageElement>(fSelected, gitImage);
    if (e == nullptr || index < 0) return;
    // Indices beyond the last fit value are capped at rifCenter.
    e->SetFitMode(static_cast<TReportImageFit>(std::min(index, static_cast<int>(rifCenter))));
    PropChanged();
}

// Stores the chosen kind in the selected text or shape element; other types are left alone.
void TFormDesigner::ShapeKindChosen(int index) {
    if (index < 0) return;
    if (auto* text = ElementAs<TKorvane_TextElement>(fSelected, gitText)) {
        text->SetShapeKind(ShapeKindOfIndex(index));
    } else if (auto* shape = ElementAs<TKorvane_ShapeElement>(fSelected, gitShape)) {
        shape->SetShapeKind(ShapeKindOfIndex(index));
    } else {
        return;
    }
    // A new kind can show or hide the corner-radius row.
    SetPropVisibility();
    PropChanged();
}

void TFormDesigner::FilledToggled() {
    if (auto* text = ElementAs<TKorvane_TextElement>(fSelected, gitText)) {
        // For text the box means not transparent; for a shape it is the filled flag itself.
        text->SetTransparent(!fChkFilled->isChecked());
    } else if (auto* shape = ElementAs<TKorvane_ShapeElement>(fSelected, gitShape)) {
        shape->SetFilled(fChkFilled->isChecked());
    } else {
        return;
    }
    PropChanged();
}

void TFormDesigner::BorderWidthChanged() {
    if (auto* text = ElementAs<TKorvane_TextElement>(fSelected, gitText)) {
        text->SetBorderWidth(fSpinBorderWidth->value());
    } else if (auto* shape = ElementAs<TKorvane_ShapeElement>(fSelected, gitShape)) {
        shape->SetBorderWidth(fSpinBorderWidth->value());
    } else {
        return;
    }
    PropChanged();
}

// Stores the radius only for a text element.
void TFormDesigner::CornerRadiusChanged() {
    // A shape shows the row for its kind but has no radius to store.
    auto* e = ElementAs<TKorvane_TextElement>(fSelected, gitText);
    if (e == nullptr) return;
    e->SetCornerRadius(fSpinCornerRadius->value());
    PropChanged();
}

// Writes every schedule control into the element at once, whichever one changed; a combo with no
// current item leaves its value alone.
void TFormDesigner::ScheduleControlChanged() {
    auto* e = ElementAs<TKorvane_ScheduleEmbed>(fSelected, gitScheduleEmbed);
    if (e == nullptr) return;
    e->SetWeekIndex(fSpinEmbedWeek->value() - 1);
    // The perspective comparison must come before SetPerspective, which would otherwise make both
    // sides equal.
    bool perspectiveChanged = false;
    if (fComboEmbedPerspective->currentIndex() >= 0) {
        perspectiveChanged = e->Perspective() != fComboEmbedPerspective->currentIndex();
        e->SetPerspective(fComboEmbedPerspective->currentIndex());
    }
    if (fComboEmbedSort->currentIndex() >= 0) e->SetSortOrder(fComboEmbedSort->currentIndex());
    e->SetTransposed(fChkEmbedTransposed->isChecked());
    if (fComboEmbedShift->currentIndex() >= 0) e->SetShiftFilter(fComboEmbedShift->currentIndex());
    // Filter IDs belong to the list of the old perspective, so a change of perspective clears them
    // and refills the list.
    if (perspectiveChanged) {
        e->SetFilterIDs({});
        FillEmbedFilterList();
    }
    PropChanged();
}

// Rebuilds the filter from every item's ID and check state and stores it through FilterIDsOf.
void TFormDesigner::FilterItemChanged() {
    auto* e = ElementAs<TKorvane_ScheduleEmbed>(fSelected, gitScheduleEmbed);
    if (e == nullptr) return;
    std::vector<std::pair<std::int32_t, bool>> items;
    for (int i = 0; i < fListEmbedFilter->count(); ++i) {
        const QListWidgetItem* item = fListEmbedFilter->item(i);
        items.emplace_back(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
    e->SetFilterIDs(FilterIDsOf(items));
    PropChanged();
}

// Builds the set of checked days and stores it through DayFilterOf, which stores the empty filter
// for no days or for the reference days.
void TFormDesigner::DaysChanged() {
    auto* e = ElementAs<TKorvane_ScheduleEmbed>(fSelected, gitScheduleEmbed);
    if (e == nullptr) return;
    TWeekDays checked;
    for (int d = 0; d < 7; ++d)
        if (fChkEmbedDays[d]->isChecked()) checked.Include(static_cast<TWeekDay>(d));
    e->SetDayFilter(DayFilterOf(checked, ReferenceDays(fProjectRef)));
    PropChanged();
}

// The bounds come from the four spins, with right and bottom as position plus size: X 10 and W 100
// give Right 110.
void TFormDesigner::GeometryChanged() {
    if (fSelected == nullptr) return;
    const auto sum = [](int a, int b) { return a + b; };  // both within 0 ... 9999
    fSelected->SetBounds(TRect{fSpinX->value(), fSpinY->value(),
                               sum(fSpinX->value(), fSpinW->value()),
                               sum(fSpinY->value(), fSpinH->value())});
    PropChanged();
}

// Stores the rotation in degrees as the spin shows it, from -359 to 359.
void TFormDesigner::RotationChanged() {
    if (fSelected == nullptr) return;
    fSelected->SetRotation(fSpinRotation->value());
    PropChanged();
}

}  // namespace korvane
