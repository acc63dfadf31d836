#include "updater/UnitMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/Process.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/KorvaneQtTranslations.h"
#include "platform/widgets/RunGuarded.h"
#include "updater/UnitInstallClient.h"
#include "updater/UnitInstallHelper.h"

namespace korvane {

namespace {

constexpr int kClientWidth = 520;
constexpr int kClientHeight = 240;
constexpr int kTopHeight = 90;
constexpr int kBottomHeight = 60;
constexpr int kProgressMax = 1000;
constexpr int kStartDelayMs = 300;
constexpr int kReapIntervalMs = 50;
const QColor kGrey(118, 118, 118);

QFont WindowFont(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    return panel;
}

// Plain text: the new version's text is the server's, and markup in it must show
// as written.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

void SetGrey(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kGrey);
    label->setPalette(palette);
}

QString Fill(QString pattern, const QString& value) {
    return pattern.replace(QStringLiteral("%s"), value);
}

// Longer lines of an error, and more lines, are a server's doing: no box needs them.
// The lines after the first stand in a block that is never wrapped (the digests).
constexpr qsizetype kMaxShownLine = 200;
constexpr qsizetype kMaxBlockLine = 80;
constexpr qsizetype kMaxShownLines = 6;
// A run of letters without a blank wider than this is broken, as a line of words is.
constexpr int kMaxUnbrokenRunPixels = 360;
constexpr char16_t kZeroWidthSpace = 0x200B;
const QString kEllipsis = QStringLiteral("\u2026");
const QString kLineBreak = QStringLiteral("\r\n");

// Marks that reorder the letters around them: a server's "txt.exe" must not read
// "exe.txt".
bool IsBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

QString WithoutBidiControls(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (!IsBidiControl(c.unicode())) plain += c;
    return plain;
}

// The first count characters of text and an ellipsis, never half a surrogate pair.
QString Cut(const QString& text, qsizetype count) {
    if (count > 0 && text.at(count - 1).isHighSurrogate()) --count;
    return text.left(count) + kEllipsis;
}

// A line that a box wraps, with an (invisible) break allowed in every run without
// a blank that is wider than a box may be.
QString Breakable(const QString& line) {
    const QFontMetrics metrics(QApplication::font("QMessageBox"));
    QString out;
    QString run;
    for (const QChar c : line) {
        if (c.isSpace()) {
            out += run + c;
            run.clear();
            continue;
        }
        if (!c.isLowSurrogate() && !run.isEmpty() &&
            metrics.horizontalAdvance(run + c) > kMaxUnbrokenRunPixels) {
            out += run + QChar(kZeroWidthSpace);
            run.clear();
        }
        run += c;
    }
    return out + run;
}

QString Line(const QString& text, int index) {
    return text.section(kLineBreak, index, index);
}

// A text that holds a server's words as an error box shows it: its lines cut to
// what a box can show, and as many as it can.
QString ShownError(const QString& text) {
    QStringList lines = WithoutBidiControls(text).split(kLineBreak);
    const bool tooMany = lines.size() > kMaxShownLines;
    if (tooMany) lines.resize(kMaxShownLines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype cap = i == 0 ? kMaxShownLine : kMaxBlockLine;
        if (lines[i].size() > cap) lines[i] = Cut(lines[i], cap - 1);
    }
    if (tooMany && !lines.last().endsWith(kEllipsis)) lines.last() += kEllipsis;
    lines.first() = Breakable(lines.first());
    return lines.join(kLineBreak);
}

// A server's text on one line of a label: its breaks and other controls as blanks.
QString OneLine(const QString& text) {
    QString line = WithoutBidiControls(text);
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = u' ';
    }
    return line;
}

// Elided to the label's width rather than clipped by it.
void SetLineText(QLabel* label, const QString& text) {
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
}

QString LocaleNumber(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

}  // namespace

TFormMain::TFormMain(QWidget* parent, TUpdaterSetup setup) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("FormMain"));
    OnTerminate = [this] {
        close();
        QCoreApplication::quit();
    };
    BuildControls();
    FormCreate(std::move(setup));
}

TFormMain::~TFormMain() {
    FormDestroy();
}

void TFormMain::BuildControls() {
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setFont(WindowFont("Segoe UI", 13));
    setAutoFillBackground(true);
    setPalette(QPalette(palette().color(QPalette::Base)));

    const int midHeight = kClientHeight - kTopHeight - kBottomHeight;
    PanelTop = MakePanel(this, "PanelTop", QRect(0, 0, kClientWidth, kTopHeight));
    LabelTitle = MakeLabel(PanelTop, "LabelTitle", QRect(20, 12, 480, 26));
    LabelTitle->setFont(WindowFont("Segoe UI Semibold", 17, true));
    LabelCurrentVer = MakeLabel(PanelTop, "LabelCurrentVer", QRect(20, 44, 300, 18));
    LabelNewVer = MakeLabel(PanelTop, "LabelNewVer", QRect(20, 64, 300, 18));
    LabelSize = MakeLabel(PanelTop, "LabelSize", QRect(320, 64, 180, 18));
    LabelSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {LabelCurrentVer, LabelNewVer, LabelSize}) SetGrey(label);

    PanelMid = MakePanel(this, "PanelMid", QRect(0, kTopHeight, kClientWidth, midHeight));
    LabelStatus = MakeLabel(PanelMid, "LabelStatus", QRect(20, 12, 480, 36));
    LabelStatus->setWordWrap(true);
    ProgressBar = new QProgressBar(PanelMid);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(20, 54, 480, 20);
    ProgressBar->setRange(0, kProgressMax);
    ProgressBar->setTextVisible(false);

    PanelBottom = MakePanel(this, "PanelBottom",
                            QRect(0, kClientHeight - kBottomHeight, kClientWidth, kBottomHeight));
    PanelBottom->setAutoFillBackground(true);
    ButtonAbort = new QPushButton(PanelBottom);
    ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
    ButtonAbort->setGeometry(kClientWidth - 20 - 100, 14, 100, 32);
    connect(ButtonAbort, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ButtonAbortClick(); }); });

    TimerStart = new QTimer(this);
    TimerStart->setObjectName(QStringLiteral("TimerStart"));
    TimerStart->setInterval(kStartDelayMs);
    connect(TimerStart, &QTimer::timeout, this,
            [this] { RunGuarded([this] { TimerStartTimer(); }); });
    TimerStart->start();
}

// The user's own folder is updated here, as the user; one that others may change
// too is not updated at all; any other only by the install helper, with the rights
// pkexec grants it, in the helper's own folder.
void TFormMain::FormCreate(TUpdaterSetup setup) {
    fRegistry = std::make_unique<TKorvaneUpdaterRegistry>();
    fLang = fRegistry->LanguageIndex();
    // The boxes' own buttons (the Abort question's Yes and No) speak it too.
    LoadQtTranslations(fLang);
    const QString installPath = fRegistry->InstallPath();
    const TInstallWay way = setup.Way ? setup.Way(installPath) : InstallWayOf(installPath);
    if (way != TInstallWay::iwHelper) {
        auto local =
            std::make_unique<TLocalUpdateRun>(installPath, way == TInstallWay::iwRefused);
        fLocal = local.get();
        fRun = std::move(local);
    } else {
        const QString helper = setup.HelperProgram.isEmpty()
                                   ? OwnExecutableFolder() + kInstallHelperName
                                   : setup.HelperProgram;
        auto run = std::make_unique<TInstallHelperRun>(helper);
        fHelper = run.get();
        fReady = run->AwaitStart();
        fRun = std::move(run);
        // Boxes and questions run their own event loops, where nothing reads the
        // helper's output: it is reaped there as soon as it ends.
        TimerReap = new QTimer(this);
        TimerReap->setObjectName(QStringLiteral("TimerReap"));
        TimerReap->setInterval(kReapIntervalMs);
        connect(TimerReap, &QTimer::timeout, this, [this] { fHelper->ReapIfEnded(); });
        TimerReap->start();
    }
    fRun->OnStatus = [this](const QString& t) { EngineStatus(t); };
    fRun->OnProgress = [this](int64_t c, int64_t t) { EngineProgress(c, t); };
    fRun->OnError = [this](const QString& m) { EngineError(m); };
    fRun->OnMessage = [this](TUpdaterMessage m) {
        AppDialogs().Message(Message(m), TMsgKind::mkError);
    };
    // The window answers (Abort above all) while a request waits for the server.
    fRun->OnWaiting = [] { QCoreApplication::processEvents(); };
    ApplyLanguage();
    ProgressBar->setValue(0);
}

void TFormMain::FormDestroy() {
    if (TimerReap) TimerReap->stop();
    fRun.reset();
    fRegistry.reset();
}

QString TFormMain::Text(TUpdaterText row) const {
    return UpdaterText(row, fLang);
}
QString TFormMain::Message(TUpdaterMessage row) const {
    return UpdaterMessage(row, fLang);
}

void TFormMain::ApplyLanguage() {
    setWindowTitle(Text(utTitle));
    LabelTitle->setText(Text(utTitle));
    LabelStatus->setText(Text(utChecking));
    ButtonAbort->setText(Text(utAbort));
    LabelCurrentVer->clear();
    LabelNewVer->clear();
    LabelSize->clear();
}

void TFormMain::TimerStartTimer() {
    TimerStart->stop();
    RunUpdate();
}

void TFormMain::End() {
    if (OnTerminate) OnTerminate();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    if (fRunning) fRun->RequestAbort();
    QWidget::closeEvent(event);
}

void TFormMain::RunUpdate() {
    fRunning = true;
    RunSequence();
    fRunning = false;
}

void TFormMain::RunSequence() {
    if (!fRun->FetchManifest()) return End();
    SetLineText(LabelNewVer, Fill(Text(utNewVersion), OneLine(fRun->NewVersionText())));
    LabelSize->setText(Fill(Text(utSize), FormatSize(fRun->PackageSize())));
    uint32_t currentVer = 0;
    if (!fRun->NeedsUpdate(currentVer)) {
        AppDialogs().Message(Message(umUpToDate), TMsgKind::mkInformation);
        fRun->LaunchMainApp(fRegistry->ExecuteParam());
        return End();
    }
    LabelCurrentVer->setText(
        Fill(Text(utCurrentVersion), TUpdaterEngine::FormatVersionNum(currentVer)));
    EngineStatus(Text(utWaitingClose));
    if (!fRun->WaitMainAppExit(fWaitTimeoutMs)) {
        AppDialogs().Message(Message(umStillRunning), TMsgKind::mkWarning);
        return End();
    }
    ProgressBar->setValue(0);
    if (fRun->DownloadPackage()) {
        InstallAndRestart();
        return End();
    }
    // A failed download that was not aborted leaves the window open with its last
    // status until the user closes it.
    if (fRun->Aborted()) End();
}

void TFormMain::InstallAndRestart() {
    if (!fRun->VerifyChecksum()) {
        // An abort confirmed while the digest was checked says so in the status.
        if (!fRun->Aborted()) AppDialogs().Message(Message(umCorrupted), TMsgKind::mkError);
        return;
    }
    ButtonAbort->setEnabled(false);
    fRun->HoldFailures();
    if (!fRun->InstallAtomic()) {
        fRun->Rollback();
        return TellHeldFailures(umUpdateFailed, true);
    }
    EngineStatus(Text(utComplete));
    // Told once the helper, if any, has said what became of the old program.
    fRun->HoldFailures();
    const bool started = fRun->LaunchMainApp(fRegistry->ExecuteParam());
    TellHeldFailures(started ? umUpdateFailed : umLaunchFailed, false);
}

QString TFormMain::OutcomeLine(const std::vector<TUpdaterFailure>& held, bool untouched) const {
    if (fRun->Restored()) return Line(Message(umUpdateFailed), 1);
    for (const TUpdaterFailure& f : held) {
        if (f.Kind == TUpdaterFailureKind::fkRestoreFailed) return Message(umRestoreFailed);
        if (f.Kind == TUpdaterFailureKind::fkNoBackup) return Message(umNoBackup);
    }
    return untouched ? Message(umNotChanged) : QString();
}

void TFormMain::TellHeldFailures(TUpdaterMessage pattern, bool untouched) {
    const std::vector<TUpdaterFailure> held = fRun->ReleaseFailures();
    QString outcome = OutcomeLine(held, untouched);
    const QString first = Line(Message(pattern), 0);
    bool told = false;
    for (const TUpdaterFailure& f : held) {
        using K = TUpdaterFailureKind;
        if (f.Kind == K::fkRestoreFailed || f.Kind == K::fkNoBackup) continue;
        // Another install holds the folder: this one touched nothing, and says only that.
        if (f.Kind == K::fkInstallBusy) {
            AppDialogs().Message(Message(umInstallBusy), TMsgKind::mkError);
            told = true;
            continue;
        }
        ErrorBox(outcome.isEmpty() ? first : first + kLineBreak + outcome,
                 FailureText(f));
        outcome.clear();
        told = true;
    }
    // Only the state of the program to tell, no failed step with it.
    if (!told && outcome != (untouched ? Message(umNotChanged) : QString()))
        AppDialogs().Message(outcome, TMsgKind::mkError);
}

void TFormMain::EngineStatus(const QString& status) {
    LabelStatus->setText(status);
    QCoreApplication::processEvents();
}

void TFormMain::EngineProgress(int64_t currentBytes, int64_t totalBytes) {
    if (totalBytes > 0) {
        const double share = static_cast<double>(currentBytes) / static_cast<double>(totalBytes);
        const double position = std::nearbyint(share * kProgressMax);
        ProgressBar->setMaximum(kProgressMax);
        ProgressBar->setValue(static_cast<int>(std::clamp(position, 0.0, double{kProgressMax})));
        LabelStatus->setText(
            QStringLiteral("%1   (%2 / %3)")
                .arg(Text(utDownloading), FormatSize(currentBytes), FormatSize(totalBytes)));
    }
    QCoreApplication::processEvents();
}

void TFormMain::EngineError(const QString& errorMsg) {
    ErrorBox(Message(umUpdateFailed), errorMsg);
}

void TFormMain::ErrorBox(const QString& pattern, const QString& errorMsg) {
    const QString shown = ShownError(errorMsg);
    AppDialogs().Message(ErrorBoxText(pattern, shown), TMsgKind::mkError, ErrorBoxFormat(shown));
}

// A server's words (a reason phrase) reach the plain form: Qt's guess would take
// their markup for the box's own.
Qt::TextFormat TFormMain::ErrorBoxFormat(const QString& errorMsg) {
    return errorMsg.contains(QStringLiteral("\r\n")) ? Qt::RichText : Qt::PlainText;
}

// Plain text, unless the error has lines after its first (the two digests of a
// checksum mismatch): those go in a fixed-width block, where they line up.
QString TFormMain::ErrorBoxText(const QString& pattern, const QString& errorMsg) {
    const QString lineBreak = QStringLiteral("\r\n");
    const qsizetype firstBreak = errorMsg.indexOf(lineBreak);
    if (firstBreak < 0) return Fill(pattern, errorMsg);
    const QString block =
        errorMsg.mid(firstBreak + lineBreak.size()).replace(lineBreak, QStringLiteral("\n"));
    // Named outright: the family that <pre> asks for by default may resolve to
    // a font whose glyphs are not all of one width.
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    const QString html =
        errorMsg.left(firstBreak).toHtmlEscaped() +
        QStringLiteral("<pre style=\"font-family: '%1'\">").arg(fixed.toHtmlEscaped()) +
        block.toHtmlEscaped() + QStringLiteral("</pre>");
    QString text = pattern.toHtmlEscaped();
    text.replace(QStringLiteral("%s"), html);
    text.replace(lineBreak, QStringLiteral("<br>"));
    return QStringLiteral("<qt>") + text + QStringLiteral("</qt>");
}

void TFormMain::ButtonAbortClick() {
    if (!AppDialogs().AskYesNo(Message(umConfirmAbort), TMsgKind::mkConfirmation)) return;
    fRun->RequestAbort();
    ButtonAbort->setEnabled(false);
    ButtonAbort->setText(QStringLiteral("..."));
}

QString TFormMain::FormatSize(int64_t bytes) {
    const auto b = static_cast<double>(bytes);
    if (bytes >= 1073741824) return LocaleNumber(b / 1073741824.0, 2) + QStringLiteral(" GB");
    if (bytes >= 1048576) return LocaleNumber(b / 1048576.0, 2) + QStringLiteral(" MB");
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    return LocaleNumber(b / 1024.0, 1) + QStringLiteral(" KB");
}

}  // namespace korvane
