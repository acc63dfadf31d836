/*
 * Builds a read-only help dialog that lists the program's keyboard and mouse actions in the
 * current language, taken from a static four-language table. HelpTextLines turns each table row
 * into formatted monospaced lines: sections become a title with a rule, entries become a padded
 * key followed by text, and the About row becomes a product line. The dialog writes those lines
 * into a text box and widens itself to the longest line, up to the screen's width. An event filter
 * closes it on Esc or F1, and each show centres it on the screen.
 */
#include "app/UnitFormHelp.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "document/UnitTranslate.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {
namespace {

// Rows passed to TextOf for the window title and the Close button.
constexpr int kRowHelp = 182;
constexpr int kRowClose = 35;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 600;
// Keys are padded to this many characters so that descriptions start in one column.
constexpr int kKeyWidth = 22;
constexpr int kRuleLength = 60;
constexpr int kMargin = 12;
constexpr int kCloseHeight = 32;
// Spaces before the About description.
constexpr int kAboutIndent = 11;
constexpr int kFallbackLanguage = 1;  // Azerbaijani
const QString kProductVersion = QStringLiteral("Korvane 1.0");

enum THelpLineKind { kSection, kEntry, kAbout };

// One line of the table; texts in the language order English, Azerbaijani, Russian,
// Turkish. A section has a title only; the About section's key is its product word.
struct THelpRow {
    // Kind decides which arrays are used: a section reads only Key, and its Text stays
    // value-initialised, which leaves every entry null.
    THelpLineKind Kind;
    std::array<const char*, kLanguageCount> Key;
    std::array<const char*, kLanguageCount> Text;
};

// clang-format off
constexpr THelpRow kHelpRows[] = {
    {kSection, {"FILE", "FAYL", "ФАЙЛ", "DOSYA"}, {}},
    {kEntry,
     {"Ctrl+N", "Ctrl+N", "Ctrl+N", "Ctrl+N"},
     {"Create new project", "Yeni layihə yarat", "Создать новый проект", "Yeni proje oluştur"}},
    {kEntry,
     {"Ctrl+O", "Ctrl+O", "Ctrl+O", "Ctrl+O"},
     {"Open existing project", "Mövcud layihəni aç", "Открыть проект", "Mevcut projeyi aç"}},
    {kEntry,
     {"Ctrl+S", "Ctrl+S", "Ctrl+S", "Ctrl+S"},
     {"Save", "Yadda saxla", "Сохранить", "Kaydet"}},
    {kSection, {"EDIT", "DÜZƏLİŞ", "ПРАВКА", "DÜZENLE"}, {}},
    {kEntry,
     {"Ctrl+Z", "Ctrl+Z", "Ctrl+Z", "Ctrl+Z"},
     {"Undo", "Geri qaytar (Undo)", "Отменить", "Geri al"}},
    {kEntry,
     {"Ctrl+Y / Ctrl+Shift+Z", "Ctrl+Y / Ctrl+Shift+Z", "Ctrl+Y / Ctrl+Shift+Z", "Ctrl+Y / Ctrl+Shift+Z"},
     {"Redo", "İrəli (Redo)", "Повторить", "Yinele"}},
    {kSection, {"SCHEDULE", "CƏDVƏL", "РАСПИСАНИЕ", "PROGRAM"}, {}},
    {kEntry,
     {"F5", "F5", "F5", "F5"},
     {"Run solver", "Solver-i işə sal", "Запустить решатель", "Çözücüyü çalıştır"}},
    {kEntry,
     {"F8", "F8", "F8", "F8"},
     {"Go to next conflict", "Növbəti konfliktə keç", "К следующему конфликту", "Sonraki çakışmaya git"}},
    {kEntry,
     {"F1", "F1", "F1", "F1"},
     {"This help window", "Bu kömək pencərəsi", "Это окно помощи", "Bu yardım penceresi"}},
    {kSection, {"DRAG & DROP (CARD MOVEMENT)", "DRAG & DROP (KART YERDƏYİŞMƏSI)", "ПЕРЕТАСКИВАНИЕ КАРТ", "KART TAŞIMA"}, {}},
    {kEntry,
     {"Drag+drop", "Sürüklə+buraxın", "Перетащить", "Sürükle ve bırak"},
     {"To empty cell → move; to occupied cell → swap", "Boş hücrəyə → kartı yerini dəyişdir; dolu hücrəyə → swap", "В пустую → перенос; в занятую → обмен", "Boş hücreye → taşı; dolu → değiştir"}},
    {kEntry,
     {"Shift+drop", "Shift+drop", "Shift+drop", "Shift+drop"},
     {"Force placement — bypass hard rules (may create conflict)", "Sərt qaydaları keç — məcburi yerdəyişmə (konflikt yarana bilər)", "Принудительное размещение — игнорировать жесткие правила", "Sert kuralları geç — zorla yerleştir"}},
    {kEntry,
     {"Esc", "Esc", "Esc", "Esc"},
     {"Cancel drag (card returns)", "Drag-i ləğv et (kart geri qayıdır)", "Отменить перетаскивание", "Sürüklemeyi iptal et"}},
    {kSection, {"SELECTION (MULTI-SELECT)", "SEÇİM (MULTI-SELECT)", "ВЫДЕЛЕНИЕ", "SEÇİM"}, {}},
    {kEntry,
     {"Left click", "Sol klik", "Левый клик", "Sol tık"},
     {"Select one card (clear others)", "Bir kartı seç (digərlərini təmizlə)", "Выбрать одну карту", "Tek kart seç"}},
    {kEntry,
     {"Ctrl+click", "Ctrl+click", "Ctrl+click", "Ctrl+click"},
     {"Multi-select — toggle card", "Toplu seçim — kartı toggle et", "Множественный выбор — переключить", "Çoklu seçim — kartı değiştir"}},
    {kEntry,
     {"Right click", "Sağ klik", "Правый клик", "Sağ tık"},
     {"Context menu (lock/unlock, bulk operations)", "Kontekst menyu (kilidlə/aç, toplu əməliyyatlar)", "Контекстное меню", "Bağlam menüsü"}},
    {kSection, {"CONFLICTS", "KONFLİKTLƏR", "КОНФЛИКТЫ", "ÇAKIŞMALAR"}, {}},
    {kEntry,
     {"Mouse hover", "Mouse hover", "Наведение", "Fare üzerine"},
     {"Hover conflicted card 200ms → reason in tooltip", "Konfliktli kartda 200ms gözlə → səbəb tooltip-də görünür", "Навести 200мс → причина во всплывающей подсказке", "Çakışmalı karta 200ms bekleyin → sebep tooltipte"}},
    {kEntry,
     {"Status bar counter", "Status bar sayıcı", "Счётчик в строке состояния", "Durum çubuğu sayacı"},
     {"Click \"⚠ N conflicts\" = next conflict", "\"⚠ N konflikt\" göstəricisinə klik = növbəti konflikt", "Клик на \"⚠ N конфликтов\" = следующий", "Tıkla → sonraki çakışma"}},
    {kSection, {"EXPORT / IMPORT", "İXRAC / IMPORT", "ЭКСПОРТ / ИМПОРТ", "DIŞA / İÇE AKTAR"}, {}},
    {kEntry,
     {"PDF", "PDF", "PDF", "PDF"},
     {"Designer → Export PDF (current) or Export All PDF", "Designer-də → Export PDF (cari) və ya Export All PDF", "Дизайнер → Экспорт PDF", "Tasarımcı → PDF Aktar"}},
    {kEntry,
     {"Excel export", "Excel ixrac", "Excel экспорт", "Excel aktar"},
     {"Home → Export Excel (Total + Master + per-class/teacher)", "Home → Excel ixrac (Total + Master + per-sinif/müəllim)", "Главная → Экспорт Excel", "Ana → Excel aktar"}},
    {kEntry,
     {"Excel template", "Excel şablon", "Шаблон Excel", "Excel şablon"},
     {"Home → Generate template → fill in Excel → Import Excel", "Home → Şablon yarat → boş xlsx, doldur → Excel import", "Главная → Создать шаблон", "Ana → Şablon oluştur"}},
    {kEntry,
     {"Excel mapping", "Excel mapping", "Excel сопоставление", "Excel eşleme"},
     {"For non-template files: Home → Excel mapping wizard", "Anormal şablonlar üçün: Home → Excel mapping wizard", "Для нестандартных файлов: мастер сопоставления", "Standart dışı dosyalar için: eşleme sihirbazı"}},
    {kSection, {"ABOUT", "PROQRAM HAQQINDA", "О ПРОГРАММЕ", "HAKKINDA"}, {}},
    {kAbout,
     {"Product", "Məhsul", "Продукт", "Ürün"},
     {"School timetable planner", "Məktəb dərs cədvəli planlayıcısı", "Планировщик школьного расписания", "Okul ders programı planlayıcı"}},
};
// clang-format on

QString Utf8(const char* text) {
    // A null entry, such as a section's missing text, becomes an empty QString.
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

void AddSection(QStringList& lines, const QString& title) {
    // Adds a blank line, the title after an arrow, then a rule of kRuleLength copies of one
    // character.
    lines << QString() << QStringLiteral("▶ ") + title << QString(kRuleLength, QChar(0x2500));
}

void AddAbout(QStringList& lines, const QString& product, const QString& description) {
    // Adds a blank line, the product word with kProductVersion, the description indented by
    // kAboutIndent spaces, and a closing blank line.
    lines << QString() << QStringLiteral("  ") + product + QStringLiteral(": ") + kProductVersion
          << QString(kAboutIndent, QLatin1Char(' ')) + description << QString();
}

}  // namespace

QString HelpEntryLine(const QString& key, const QString& description) {
    // For example, key "F5" gives two spaces, "F5" padded to 22 characters, a space, then the
    // text, which starts at column 25. A key longer than 22 characters is kept whole and pushes
    // its text to the right.
    return QStringLiteral("  ") + key.leftJustified(kKeyWidth) + QLatin1Char(' ') + description;
}

QStringList HelpTextLines(int language) {
    // A language index outside the table falls back to kFallbackLanguage instead of reading past
    // the arrays.
    if (language < 0 || language >= kLanguageCount) language = kFallbackLanguage;
    QStringList lines;
    for (const THelpRow& row : kHelpRows) {
        const QString key = Utf8(row.Key[language]);
        const QString text = Utf8(row.Text[language]);
        switch (row.Kind) {
            case kSection:
                AddSection(lines, key);
                break;
            case kEntry:
                lines << HelpEntryLine(key, text);
                break;
            case kAbout:
                AddAbout(lines, key, text);
                break;
        }
    }
    return lines;
}

TFormHelp::TFormHelp(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Korvane — ") + TextOf(kRowHelp));
    resize(kWindowWidth, kWindowHeight);
    BuildControls();
    // The order matters: FitWidthToText measures with the text box's font and frame, so the box
    // must exist first.
    WriteText();
    FitWidthToText();
}

// Measures in fractional pixels and rounds up, so the widest line is never cut by a fraction of a
// pixel.
int LongestLineWidth(const QStringList& lines, const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    return static_cast<int>(std::ceil(widest));
}

// For example, needed 900 on a room of 1904 gives a width of 900. Needed 700 with a room of 584
// turns the horizontal scroll bar on and keeps the minimum 640. Without a screen, room equals
// needed, and the width simply fits the text.
void TFormHelp::FitWidthToText() {
    // The text box's frame and document margin, its vertical scroll bar, the window's margins.
    const int chrome = 2 * fMemo->frameWidth() +
                       2 * static_cast<int>(std::ceil(fMemo->document()->documentMargin())) +
                       fMemo->verticalScrollBar()->sizeHint().width() + 2 * kMargin +
                       fMemo->cursorWidth();
    const int needed = LongestLineWidth(HelpTextLines(CurrentLanguage()), fMemo->font()) + chrome;
    int room = needed;
    if (const QScreen* screen = this->screen()) room = screen->availableGeometry().width();
    const int frameExtra = frameGeometry().width() - geometry().width();
    room -= std::max(0, frameExtra);
    if (needed > room) fMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    resize(std::clamp(needed, kWindowWidth, std::max(kWindowWidth, room)), height());
}

void TFormHelp::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);

    fMemo = new QPlainTextEdit(this);
    fMemo->setObjectName(QStringLiteral("fMemo"));
    fMemo->setReadOnly(true);
    // No wrapping and no horizontal scroll bar leave the window width to FitWidthToText; the
    // vertical bar is always on, so its width can be counted in the chrome.
    fMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    fMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(SubstituteFontFamily(QStringLiteral("Consolas")));
    font.setPointSize(10);
    // The monospace hint keeps the padded key column aligned when the family is not available.
    font.setStyleHint(QFont::Monospace);
    fMemo->setFont(font);
    layout->addWidget(fMemo, 1);

    fBtnClose = new QPushButton(TextOf(kRowClose), this);
    fBtnClose->setObjectName(QStringLiteral("fBtnClose"));
    fBtnClose->setFixedHeight(kCloseHeight);
    fBtnClose->setDefault(true);
    fBtnClose->setAutoDefault(true);
    connect(fBtnClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(fBtnClose);

    // The filter sits on the dialog, the text box, its viewport and the button, so Esc and F1 work
    // whichever of them has focus.
    for (QObject* watched :
         {static_cast<QObject*>(this), static_cast<QObject*>(fMemo),
          static_cast<QObject*>(fMemo->viewport()), static_cast<QObject*>(fBtnClose)})
        watched->installEventFilter(this);
}

void TFormHelp::WriteText() {
    fMemo->setUpdatesEnabled(false);
    fMemo->setPlainText(HelpTextLines(CurrentLanguage()).join(QLatin1Char('\n')));
    // Moving the cursor to the start opens the text at its first line.
    fMemo->moveCursor(QTextCursor::Start);
    fMemo->setUpdatesEnabled(true);
}

bool TFormHelp::eventFilter(QObject* watched, QEvent* event) {
    // A shortcut override is offered first: taking it keeps the keys from the
    // controls (a text box would otherwise consume Esc).
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F1) {
            event->accept();
            // Only the key press closes the dialog, with Accepted; the accepted override only lets
            // that key press through to the filter.
            if (type == QEvent::KeyPress) accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the whole frame, title bar included, in the screen's available area; without a
    // screen the window stays where it is.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace korvane
