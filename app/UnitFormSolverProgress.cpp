/*
 * Runs the schedule builder on a worker thread behind a modal progress dialog, then turns the
 * outcome into project changes and status texts. RunScheduleCommand confirms the run
 * (ConfirmScheduleRun), runs it (RunSolverWithProgress), and hands the result to
 * ApplySolverOutcome, which stores an OK result, puts locked lessons back through ReapplyLocks and
 * PutLessonBack, and refreshes the window. Inside the dialog, FormShow hooks the builder's
 * callbacks and starts TSolverThread. Those callbacks run on the worker and only write pending
 * texts under fPendingLock; a timer on the GUI thread shows them and, once the worker has
 * finished, takes its result and closes the dialog. Cancel, Escape and a close all go through
 * CancelRun, which asks the builder to stop and leaves the closing to the timer.
 */
#include "app/UnitFormSolverProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

#include "app/UnitCardChecks.h"
#include "app/UnitMain.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableFormat.h"
#include "engine/UnitVyTableValidation.h"
#include "platform/KorvaneCanvas.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane {

namespace {

// Rows of the text table read through TextOf. The phase texts are kPhaseCount consecutive rows
// starting at kRowFirstPhase.
constexpr int kRowCancel = 5;
constexpr int kRowSolving = 58;
constexpr int kRowCancelling = 59;
constexpr int kRowCancelled = 346;
constexpr int kRowFirstPhase = 60;
constexpr int kRowSolver = 310;
constexpr int kRowNoLoads = 324;
constexpr int kRowLockedCards = 332;
constexpr int kRowLocksNotEnforced = 389;
constexpr int kRowLocksRemoved = 397;
constexpr int kRowLocksCellGone = 408;
constexpr int kRowLocksMoved = 403;
constexpr int kRowLocksKept = 405;
constexpr int kRowEditedSinceRun = 406;
constexpr int kRowBuild = 340;
constexpr int kRowRebuild = 341;

// The GUI thread polls the worker at this interval. Texts that arrive between two ticks wait in
// the pending fields.
constexpr int kTimerIntervalMs = 150;
constexpr int kPhaseCount = 7;
// The most hard violations listed in a failure report; any beyond this are only counted.
constexpr std::size_t kReportedViolations = 30;

constexpr const char* kUnknownError = "Unknown error";

// Sort key for hard violations in the failure report, lowest first. Kinds not listed share rank 8,
// which places them between room collisions and unplaced loads.
int ViolationRank(TViolationKind kind) {
    switch (kind) {
        case vkClassDayGap:
            return 1;
        case vkClassShiftNotAllowed:
            return 2;
        case vkClassMinHours:
            return 3;
        case vkClassMaxHours:
            return 4;
        case vkClassDayNotAllowed:
            return 5;
        case vkTeacherCollision:
            return 6;
        case vkRoomCollision:
            return 7;
        case vkLoadNotPlaced:
            return 9;
        default:
            return 8;
    }
}

// The names the input knows of the violation's class, subject and teacher.
QStringList ViolationNameList(const TViolation& v, const TScheduleInput& input) {
    QStringList names;
    const auto add = [&](const std::string& name) { names << QString::fromStdString(name); };
    TClassInfo cls;
    // An id of -1 means the violation has no such entity, and a name the input can't find is left
    // out. The list holds zero to three names, always in class, subject, teacher order.
    if (v.ClassID != -1 && input.FindClass(v.ClassID, cls)) add(cls.Name);
    TSubjectInfo subject;
    if (v.SubjectID != -1 && input.FindSubject(v.SubjectID, subject)) add(subject.Name);
    TTeacherInfo teacher;
    if (v.TeacherID != -1 && input.FindTeacher(v.TeacherID, teacher)) add(teacher.Name);
    return names;
}

// A name laid out in its own direction inside a line: a right-to-left name neither
// turns the line around nor takes the digits and signs beside it along.
QString Isolated(const QString& name) {
    return QChar(u'\u2068') + name + QChar(u'\u2069');  // first strong isolate .. pop
}

// The text with every name in it isolated, and every run the engine quotes (its
// descriptions quote the names they hold).
QString IsolateNames(const QString& text, const QStringList& names) {
    std::vector<std::pair<qsizetype, qsizetype>> spans;  // start, length
    // First pass: the text between each pair of double quotes. An unpaired last quote is ignored,
    // and empty quotes give no span.
    for (qsizetype open = text.indexOf(u'"'); open >= 0;) {
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0) break;
        if (close > open + 1) spans.emplace_back(open + 1, close - open - 1);
        open = text.indexOf(u'"', close + 1);
    }
    for (const QString& name : names) {
        if (name.isEmpty()) continue;
        // Finds every occurrence of each name, resuming the search after each match so occurrences
        // of one name never overlap.
        for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + name.size()))
            spans.emplace_back(at, name.size());
    }
    // Sorted by start, longer first at a shared start, so the loop below keeps the longest span.
    // Example: in "Ali Veli" (quotes included) the quotes give span (1,8) and a name Ali gives
    // (1,3); the first is kept and (1,3) is skipped.
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    QString out;
    qsizetype done = 0;
    for (const auto& [start, length] : spans) {
        // A span starting inside one already wrapped is dropped, so no text is isolated twice.
        if (start < done) continue;
        out += text.mid(done, start - done) + Isolated(text.mid(start, length));
        done = start + length;
    }
    // The text after the last span is appended unchanged.
    return out + text.mid(done);
}

// A line written in the interface's language starts in the interface's direction,
// whatever letters the names in it begin with.
QChar InterfaceDirectionMark() {
    // Right-to-left mark or left-to-right mark, whichever matches the application's layout
    // direction.
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(u'\u200F') : QChar(u'\u200E');
}

// "1. <description> [5A] [Math] [Aliyev]" in the interface's direction, every name isolated.
QString ReportedViolationLine(std::size_t number, const TViolation& v, const TScheduleInput& input) {
    const QStringList names = ViolationNameList(v, input);
    // The room is isolated inside the description, but only class, subject and teacher get
    // bracketed tags at the end of the line.
    QStringList inDescription = names;
    TRoomInfo room;
    if (v.RoomID != -1 && input.FindRoom(v.RoomID, room)) inDescription << QString::fromStdString(room.Name);
    QString line = InterfaceDirectionMark() + QString::number(number) + QStringLiteral(". ") +
                   IsolateNames(QString::fromStdString(v.Description), inDescription);
    for (const QString& name : names) line += QStringLiteral(" [") + Isolated(name) + u']';
    return line;
}

enum class TLockFate { lfInPlace, lfMoved, lfNotEnforced };

// One locked lesson back into its cell of the project's result: left where it is,
// moved into the free cell, or swapped with the lesson there, as the card checks
// allow. Nothing is read or written outside the grid.
TLockFate PutLessonBack(const TKorvane_Project& project, TScheduleResult& result,
                        const TAtomLesson& atom, const TSlotKey& locked) {
    TSchedule& s = result.Schedule();
    // A locked cell outside the current grid cannot be honoured.
    if (!s.InGrid(locked)) return TLockFate::lfNotEnforced;
    const std::int32_t there = s.ClassAtom(atom.ClassID, locked);
    // The solver already placed the lesson in its locked cell.
    if (there == atom.AtomID) return TLockFate::lfInPlace;
    const TSchedule::Row& row = s.ClassRow(atom.ClassID);
    // The atom's current cell is found from its position in the class row. An atom that is missing
    // from its row cannot be moved.
    const auto it = std::find(row.begin(), row.end(), atom.AtomID);
    if (it == row.end()) return TLockFate::lfNotEnforced;
    const TSlotKey current = s.SlotFromIndex(static_cast<std::int32_t>(it - row.begin()));
    // The locked cell is free: a plain move, made only if CanMoveCard allows it.
    if (there == -1) {
        if (!CanMoveCard(project, atom, current, locked)) return TLockFate::lfNotEnforced;
        s.Unplace(atom, current);
        s.Place(atom, locked);
        return TLockFate::lfMoved;
    }
    TAtomLesson other;
    if (!result.FindAtom(there, other)) return TLockFate::lfNotEnforced;
    // The solver put another hour of the same lesson there: changing the two changes
    // nothing a check could refuse, unless that hour holds the cell by a lock of its own.
    TSlotKey otherLock;
    const bool sameUnheld = SameLesson(atom, other) &&
                            !(project.TryGetLockSlot(there, otherLock) && otherLock == locked);
    if (!sameUnheld && !CanSwapCards(project, atom, other, current, locked))
        return TLockFate::lfNotEnforced;
    // Both lessons are lifted before either is placed, so neither Place finds its cell taken.
    s.Unplace(atom, current);
    s.Unplace(other, locked);
    s.Place(atom, locked);
    s.Place(other, current);
    return TLockFate::lfMoved;
}

void CentreOnMainWindow(QWidget& dialog) {
    // With no visible main window and no primary screen, the frame keeps its origin and the dialog
    // moves to 0,0.
    QRect frame(QPoint(), dialog.size());
    if (const TFormMain* main = FormMain(); main && main->isVisible()) {
        frame.moveCenter(main->frameGeometry().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    dialog.move(frame.topLeft());
}

}  // namespace

// ---- the worker ----

TSolverThread::TSolverThread(TScheduleBuilder& builder, const TScheduleInput* input)
    : fBuilder(builder), fInput(input) {}

// Blocks until Build returns. A thread that never started is not joinable, so nothing waits.
TSolverThread::~TSolverThread() {
    Join();
}

void TSolverThread::Start() {
    // Starts at most once: not while a thread is live or not yet joined, and not after a finished
    // run.
    if (!fThread.joinable() && !Finished()) fThread = std::jthread([this] { Execute(); });
}

void TSolverThread::Execute() {
    // Nothing may leave the thread: an exception there would end the program.
    try {
        fResult = fBuilder.Build(fInput);
    } catch (const std::exception& e) {
        fResult.reset();
        // An exception with an empty message is reported as kUnknownError.
        fError = *e.what() ? e.what() : kUnknownError;
    } catch (...) {
        fResult.reset();
        fError = kUnknownError;
    }
    // Stored last, after fResult or fError has been written.
    fFinished.store(true, std::memory_order_release);
}

void TSolverThread::Join() {
    if (fThread.joinable()) fThread.join();
}

// Joins first, so fResult is complete. The pointer is moved out, so a second call returns null.
std::unique_ptr<TScheduleResult> TSolverThread::TakeResult() {
    Join();
    return std::move(fResult);
}

const std::string& TSolverThread::Error() {
    Join();
    return fError;
}

// ---- texts ----

QString PhaseText(TBuildPhase phase) {
    // Phases at or past kPhaseCount read "?"; every other phase reads its own row counted from
    // kRowFirstPhase.
    if (phase >= kPhaseCount) return QStringLiteral("?");
    return TextOf(kRowFirstPhase + static_cast<int>(phase));
}

QString ElapsedText(std::int64_t ms) {
    // Example: 125000 ms gives 2 minutes and 125 - 120 = 5 seconds, shown as "02:05". Past 99
    // minutes the minutes field simply widens.
    const std::int64_t minutes = ms / 60000;
    const std::int64_t seconds = ms / 1000 - minutes * 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString WarningsQuestionText() {
    // One text per language, indexed by CurrentLanguage().
    static const char* const kTexts[kLanguageCount] = {
        "Run the solver anyway?",
        "Həlledici yenə də işə salınsın?",
        "Всё равно запустить решатель?",
        "Çözücü yine de çalıştırılsın mı?",
    };
    return QString::fromUtf8(kTexts[CurrentLanguage()]);
}

// ---- the dialog ----

TFormSolverProgress::TFormSolverProgress() {
    BuildComponents();
    // Fills kPhaseCount + 1 entries; the last is the "?" that BuilderPhase's clamp selects for
    // out-of-range phases. The texts are kept as std::string, so the phase callback on the worker
    // only copies a prepared text.
    for (int p = 0; p <= kPhaseCount; ++p) {
        fPhaseTexts[std::size_t(p)] = PhaseText(static_cast<TBuildPhase>(p)).toStdString();
    }
}

TFormSolverProgress::~TFormSolverProgress() {
    if (fThread) {
        // An unfinished run is asked to cancel first; reset then joins the thread in
        // TSolverThread's destructor.
        if (fBuilder && !fThread->Finished()) fBuilder->Cancel();
        fThread.reset();
    }
    // The hooks capture this and are set only after fStarted, so they are cleared here while the
    // builder outlives the dialog.
    if (fStarted && fBuilder) {
        fBuilder->SetOnPhase(nullptr);
        fBuilder->SetOnSolverProgress(nullptr);
        fBuilder->SetOnMCProgress(nullptr);
        fBuilder->SetOnAnnealProgress(nullptr);
    }
}

void TFormSolverProgress::BuildComponents() {
    setObjectName(QStringLiteral("FormSolverProgress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font(SubstituteFontFamily(QStringLiteral("Segoe UI")));
    font.setPixelSize(13);
    setFont(font);
    // The layout below is fixed to this size; the detail label wraps within it.
    setFixedSize(520, 240);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(50);
    PanelTop->setAutoFillBackground(true);
    PanelTop->setBackgroundRole(QPalette::Base);
    auto* top = new QHBoxLayout(PanelTop);
    top->setContentsMargins(16, 0, 16, 0);
    LabelTitle = new QLabel(PanelTop);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont titleFont(SubstituteFontFamily(QStringLiteral("Segoe UI Semibold")));
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    top->addWidget(LabelTitle);
    layout->addWidget(PanelTop);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 8);
    body->setSpacing(8);
    LabelPhase = new QLabel(this);
    LabelPhase->setObjectName(QStringLiteral("LabelPhase"));
    QFont bold = font;
    bold.setBold(true);
    LabelPhase->setFont(bold);
    body->addWidget(LabelPhase);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar counts phases. BuilderPhase stores phase + 1, so the last phase fills the bar.
    ProgressBar->setRange(0, kPhaseCount);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(18);
    body->addWidget(ProgressBar);
    LabelDetail = new QLabel(this);
    LabelDetail->setObjectName(QStringLiteral("LabelDetail"));
    LabelDetail->setWordWrap(true);
    body->addWidget(LabelDetail);
    body->addStretch(1);
    LabelElapsed = new QLabel(this);
    LabelElapsed->setObjectName(QStringLiteral("LabelElapsed"));
    QPalette grey = LabelElapsed->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    LabelElapsed->setPalette(grey);
    body->addWidget(LabelElapsed);
    layout->addLayout(body, 1);

    PanelButtons = new QFrame(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedHeight(48);
    auto* buttons = new QHBoxLayout(PanelButtons);
    buttons->setContentsMargins(16, 8, 16, 10);
    buttons->addStretch(1);
    BtnCancel = new QPushButton(PanelButtons);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Not auto-default, so pressing Enter does not trigger the cancel.
    BtnCancel->setAutoDefault(false);
    BtnCancel->setMinimumWidth(110);
    buttons->addWidget(BtnCancel);
    layout->addWidget(PanelButtons);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTimerIntervalMs);
    connect(Timer, &QTimer::timeout, this, [this] { RunGuarded([this] { TimerTick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnCancelClick(); }); });
}

// Resets the per-run fields and shows the dialog modally; the run itself starts in FormShow.
// fStarted is not reset here, so one dialog runs the solver only once.
int TFormSolverProgress::RunSolver(TScheduleBuilder& builder, const TScheduleInput* input) {
    fBuilder = &builder;
    fInput = input;
    fResult.reset();
    fError.clear();
    fCancelled = false;
    setCursor(ScreenCursor(crWait));
    CentreOnMainWindow(*this);
    return AppDialogs().ExecModal(*this);
}

void TFormSolverProgress::FormShow() {
    // The texts are set on every show, in the current language.
    setWindowTitle(TextOf(kRowSolving));
    LabelTitle->setText(TextOf(kRowSolving));
    LabelPhase->clear();
    LabelDetail->clear();
    LabelElapsed->setText(QStringLiteral("00:00"));
    BtnCancel->setText(TextOf(kRowCancel));
    ProgressBar->setValue(0);
    setCursor(ScreenCursor(crWait));
    SetScreenCursor(crWait);
    // Only the first show with a builder starts a run; a later show just refreshes the texts.
    if (fStarted || !fBuilder) return;
    fStarted = true;
    // The hooks are in place before the thread exists, so no callback from the build is missed.
    HookBuilder();
    fThread = std::make_unique<TSolverThread>(*fBuilder, fInput);
    // The stopwatch starts before the timer, so the first tick measures from here.
    fStopwatch = std::chrono::steady_clock::now();
    Timer->start();
    fThread->Start();
}

void TFormSolverProgress::HookBuilder() {
    // A phase handler the caller set before still runs, after the dialog has taken the
    // texts: a test holds the worker there at a gate it opens itself.
    fBuilder->SetOnPhase([this, callerPhase = fBuilder->OnPhase()](
                             TScheduleBuilder* sender, TBuildPhase phase, TPhaseEventKind kind,
                             std::uint32_t ms, const std::string& info) {
        BuilderPhase(sender, phase, kind, ms, info);
        if (callerPhase) callerPhase(sender, phase, kind, ms, info);
    });
    // These callbacks run on the worker. Each one only formats a detail and stores it under the
    // lock for the next tick.
    fBuilder->SetOnSolverProgress([this](TScheduleBuilder* sender, std::int32_t placed,
                                         std::int32_t total, std::int64_t steps, std::uint32_t ms) {
        BuilderSolverProgress(sender, placed, total, steps, ms);
    });
    fBuilder->SetOnMCProgress([this](TScheduleBuilder* sender, std::int32_t iteration,
                                     std::int32_t maxIter, std::int32_t current, std::int32_t best,
                                     std::uint32_t ms) {
        BuilderMCProgress(sender, iteration, maxIter, current, best, ms);
    });
    fBuilder->SetOnAnnealProgress([this](TScheduleBuilder* sender, std::int32_t iteration,
                                         std::int32_t maxIter, double temperature, double current,
                                         double best, std::uint32_t ms) {
        BuilderAnnealProgress(sender, iteration, maxIter, temperature, current, best, ms);
    });
}

void TFormSolverProgress::TimerTick() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - fStopwatch);
    LabelElapsed->setText(ElapsedText(elapsed.count()));

    // Read before the texts: once the worker has ended, its last texts are pending
    // already, and this tick shows them before the dialog closes.
    const bool finished = fThread && fThread->Finished();
    std::string phase;
    std::string detail;
    std::int32_t progress = 0;
    bool hasPhase = false;
    {
        const std::lock_guard<std::mutex> lock(fPendingLock);
        hasPhase = fHasPendingPhase;
        if (hasPhase) {
            phase = fPendingPhase;
            progress = fPendingProgress;
            fHasPendingPhase = false;
        }
        // The swap takes the newest detail and leaves the pending one empty, so each detail is
        // shown once. Details set between two ticks overwrite each other, and only the last one
        // shows.
        detail.swap(fPendingDetail);
    }
    if (hasPhase) {
        // After a cancel the phase label keeps its cancelling text, though the bar still moves.
        if (!fCancelled) LabelPhase->setText(QString::fromStdString(phase));
        // Progress can reach kPhaseCount + 1 for an out-of-range phase; the clamp keeps it within
        // the bar's range.
        ProgressBar->setValue(std::clamp(progress, 0, kPhaseCount));
    }
    if (!detail.empty() && !fCancelled) LabelDetail->setText(QString::fromStdString(detail));

    // A cancelled run ends Rejected even if a result came back. The result and error are taken
    // before the thread is dropped.
    if (finished) {
        Timer->stop();
        fResult = fThread->TakeResult();
        fError = QString::fromStdString(fThread->Error());
        fThread.reset();
        done(fCancelled ? QDialog::Rejected : QDialog::Accepted);
    }
}

void TFormSolverProgress::CancelRun() {
    // Runs only once; later calls do nothing. The dialog stays open until the timer sees the
    // worker finished.
    if (fCancelled) return;
    fCancelled = true;
    if (fBuilder) fBuilder->Cancel();
    BtnCancel->setEnabled(false);
    LabelPhase->setText(TextOf(kRowCancelling));
}

void TFormSolverProgress::BtnCancelClick() {
    CancelRun();
}

bool TFormSolverProgress::FormCloseQuery() {
    // Closing is allowed only with no worker or a finished one. Otherwise the run is cancelled,
    // and the timer closes the dialog later.
    if (!fThread || fThread->Finished()) return true;
    CancelRun();
    return false;
}

bool TFormSolverProgress::FormKeyDown(int key) {
    if (key != Qt::Key_Escape) return false;
    CancelRun();
    return true;
}

void TFormSolverProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TFormSolverProgress::closeEvent(QCloseEvent* event) {
    // When the worker has ended, TimerTick has already called done() with the right code, so this
    // close event is ignored.
    if (FinishIfEnded() || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TFormSolverProgress::FinishIfEnded() {
    // The worker ended before the timer saw it: its result is not lost to a close.
    if (!fThread || !fThread->Finished()) return false;
    TimerTick();
    return true;
}

void TFormSolverProgress::keyPressEvent(QKeyEvent* event) {
    // Escape cancels the run instead of taking QDialog's default reject.
    if (FormKeyDown(event->key())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormSolverProgress::reject() {
    // Applies the same rules as closeEvent to every other reject call.
    if (!FinishIfEnded() && FormCloseQuery()) QDialog::reject();
}

void TFormSolverProgress::BuilderPhase(TScheduleBuilder*, TBuildPhase phase, TPhaseEventKind,
                                       std::uint32_t, const std::string& info) {
    // Runs on the worker thread; it touches only the pending fields under the lock.
    const std::lock_guard<std::mutex> lock(fPendingLock);
    // Any phase past the last maps to the cached "?" entry.
    fPendingPhase = fPhaseTexts[std::min<std::size_t>(phase, kPhaseCount)];
    fPendingProgress = static_cast<std::int32_t>(phase) + 1;
    fHasPendingPhase = true;
    // An empty info keeps the previous detail.
    if (!info.empty()) fPendingDetail = info;
}

void TFormSolverProgress::SetPendingDetail(std::string detail) {
    const std::lock_guard<std::mutex> lock(fPendingLock);
    fPendingDetail = std::move(detail);
}

void TFormSolverProgress::BuilderSolverProgress(TScheduleBuilder*, std::int32_t placedCount,
                                                std::int32_t totalCount,
                                                std::int64_t backtrackSteps, std::uint32_t) {
    // Example: 40 of 120 lessons placed after 3500 steps reads "40 / 120  (3500 backtracks)".
    SetPendingDetail(Format("%d / %d  (%lld backtracks)", placedCount, totalCount,
                            static_cast<long long>(backtrackSteps)));
}

void TFormSolverProgress::BuilderMCProgress(TScheduleBuilder*, std::int32_t iteration,
                                            std::int32_t maxIter, std::int32_t,
                                            std::int32_t bestConflicts, std::uint32_t) {
    SetPendingDetail(Format("%d / %d  (best: %d conflicts)", iteration, maxIter, bestConflicts));
}

void TFormSolverProgress::BuilderAnnealProgress(TScheduleBuilder*, std::int32_t iteration,
                                                std::int32_t maxIter, double temperature, double,
                                                double bestCost, std::uint32_t) {
    SetPendingDetail(
        Format("%d / %d  T=%.2f  best=%.1f", iteration, maxIter, temperature, bestCost));
}

// ---- the Run command ----

int CompareHardViolations(const TViolation& left, const TViolation& right) {
    // Negative when left ranks first; only the sign is used.
    return ViolationRank(left.Kind) - ViolationRank(right.Kind);
}

QString FailureReportText(const TScheduleResult& result, const TScheduleInput& input) {
    const std::vector<TViolation>& hard = result.HardViolations();
    QString text =
        QStringLiteral("%1: %2\r\n\r\nhard=%3, soft=%4")
            .arg(TextOf(kRowSolver), ResultStatusText(result.Status()),
                 QString::number(hard.size()), QString::number(result.SoftViolations().size()));
    // With no hard violations, the report is just the status and the counts.
    if (hard.empty()) return text;
    text += QStringLiteral("\r\n\r\n");
    // The stable sort keeps the engine's order within each rank.
    std::vector<TViolation> ranked = hard;
    std::stable_sort(ranked.begin(), ranked.end(), [](const TViolation& a, const TViolation& b) {
        return CompareHardViolations(a, b) < 0;
    });
    // Example: 45 violations list the first 30 and end with "... (+15)".
    const std::size_t shown = std::min(kReportedViolations, ranked.size());
    for (std::size_t i = 0; i < shown; ++i) {
        text += ReportedViolationLine(i + 1, ranked[i], input) + QStringLiteral("\r\n");
    }
    if (ranked.size() > kReportedViolations) {
        text += QStringLiteral("... (+%1)\r\n").arg(ranked.size() - kReportedViolations);
    }
    return text;
}

QString LockedLessonName(const TScheduleInput& input, const TAtomLesson& atom, const TSlotKey& locked) {
    return LessonName(input, atom, locked);
}

QStringList MissedLockNames(const TKorvane_Project& project) {
    QStringList names;
    for (const auto& [lesson, slot] : project.MissedLocks())
        names << LockedLessonName(project.Input(), lesson, slot);
    return names;
}

namespace {

// " | <row>: lesson; lesson" for locks an edit changed, named as before the edit.
QString LockChangesPart(int row, const std::vector<TDroppedLock>& locks) {
    // An empty list gives an empty part, so no stray separator is added.
    if (locks.empty()) return {};
    QStringList names;
    // The cell as the school had it: its week too when the cycle had several.
    for (const TDroppedLock& lock : locks) names << LessonName(lock.Names, lock.Slot, lock.WeeksInCycle);
    return QLatin1String(kStatusPartSeparator) +
           FillPlaceholders(TextOf(row), {names.join(QLatin1String(kStatusListSeparator))});
}

}  // namespace

QString DroppedLocksText(const TKorvane_Project& project) {
    // A lock whose cell went keeps its lesson: the line must not say the lesson went.
    std::vector<TDroppedLock> lessonGone, cellGone;
    // Locks are split by CellGone, so each group reads its own row's text.
    for (const TDroppedLock& lock : project.DroppedLocks())
        (lock.CellGone ? cellGone : lessonGone).push_back(lock);
    return LockChangesPart(kRowLocksRemoved, lessonGone) +
           LockChangesPart(kRowLocksCellGone, cellGone) +
           LockChangesPart(kRowLocksMoved, project.MovedLocks());
}

namespace {

// Where the timetable stands now. A run lands only when it placed everything: a
// timetable with broken rules is one an edit made so, which is no failed run.
QString TimetableStateText(const TScheduleResult& result, const QStringList& missedLocks) {
    if (result.Status() == srOK) return SolverStatusText(result, 0, 0, missedLocks);
    QString text = QStringLiteral("%1 | hard=%2 soft=%3")
                       .arg(TextOf(kRowEditedSinceRun), QString::number(result.HardViolations().size()),
                            QString::number(result.SoftViolations().size()));
    if (!missedLocks.isEmpty())
        text += QLatin1String(kStatusPartSeparator) +
                FillPlaceholders(TextOf(kRowLocksNotEnforced), {missedLocks.join(QLatin1String(kStatusListSeparator))});
    return text;
}

}  // namespace

QString OutcomeStatusText(const TKorvane_Project& project, const QString& done) {
    const TScheduleResult* result = project.Result();
    QStringList parts;
    // The caller's done text comes first when it is given.
    if (!done.isEmpty()) parts << done;
    // The locks not held now, not the run's count: an edit since may have changed both.
    if (result) {
        parts << TimetableStateText(*result, MissedLockNames(project));
    } else if (!project.LockedSlots().empty()) {
        parts << FillNumbers(TextOf(kRowLocksKept), {static_cast<std::int32_t>(project.LockedSlots().size())});
    }
    // Every lock-change part begins with the separator, so it appends directly after the joined
    // parts.
    QString text = parts.join(QLatin1String(kStatusPartSeparator)) + DroppedLocksText(project);
    // Alone, the lock changes start the line without a separator.
    if (parts.isEmpty() && text.startsWith(QLatin1String(kStatusPartSeparator)))
        text.remove(0, static_cast<int>(qstrlen(kStatusPartSeparator)));
    return text;
}

QString SolverStatusText(const TScheduleResult& result, std::int32_t preserved,
                         std::int32_t notEnforced, const QStringList& notEnforcedLessons) {
    QString text = QStringLiteral("%1: %2 | hard=%3 soft=%4")
                       .arg(TextOf(kRowSolver), ResultStatusText(result.Status()),
                            QString::number(result.HardViolations().size()),
                            QString::number(result.SoftViolations().size()));
    const QLatin1String part(kStatusPartSeparator);
    // The locked-cards part appears only when at least one lock was counted.
    if (preserved > 0 || notEnforced > 0)
        text += part + FillNumbers(TextOf(kRowLockedCards), {preserved, notEnforced});
    if (!notEnforcedLessons.isEmpty()) {
        text +=
            part + FillPlaceholders(TextOf(kRowLocksNotEnforced),
                                    {notEnforcedLessons.join(QLatin1String(kStatusListSeparator))});
    }
    return text;
}

bool ConfirmScheduleRun(TKorvane_Project& project, Dialogs& dialogs) {
    TScheduleInput& input = project.Input();
    // A project with no loads is told so before any question is asked.
    if (input.LoadCount() == 0) {
        dialogs.Message(TextOf(kRowNoLoads), TMsgKind::mkInformation);
        return false;
    }
    // The question asks about a rebuild when the project already has a result.
    const int question = project.Result() ? kRowRebuild : kRowBuild;
    if (!dialogs.AskYesNo(TextOf(question), TMsgKind::mkConfirmation)) return false;
    const TValidationResult validation = input.Validate();
    const QString summary = QString::fromStdString(validation.Summary());
    // Errors stop the run and show the summary; warnings only ask whether to go on.
    if (!validation.IsValid()) {
        dialogs.Message(summary, TMsgKind::mkInformation);
        return false;
    }
    if (validation.HasWarnings() &&
        !dialogs.AskYesNo(summary + QStringLiteral("\r\n") + WarningsQuestionText(),
                          TMsgKind::mkWarning)) {
        return false;
    }
    // The quality preset is written into the options only after every confirmation, so a declined
    // run leaves them as they were.
    input.SetOptions(ApplySolverQualityPreset(project.SolverQuality(), input.Options()));
    return true;
}

TSolverRunOutcome RunSolverWithProgress(const TScheduleInput& input, const TBuilderSetup& setup) {
    TSolverRunOutcome outcome;
    // The wait cursor stays until this function returns.
    const TScreenCursorScope wait(crWait);
    // Lets pending events, such as the repaint for the cursor, run before the builder is made.
    QCoreApplication::processEvents();
    auto builder = std::make_unique<TScheduleBuilder>();
    // An empty setup leaves the builder as constructed.
    if (setup) setup(*builder);
    {
        TFormSolverProgress dialog;
        // Every answer is read while the dialog exists; its scope ends before the builder's.
        outcome.Accepted = dialog.RunSolver(*builder, &input) == QDialog::Accepted;
        outcome.Cancelled = dialog.Cancelled();
        outcome.Result = dialog.TakeSolverResult();
        outcome.Error = dialog.SolverError();
    }
    builder.reset();  // after the dialog, which unhooks its events from it
    return outcome;
}

TLockStepCounts ReapplyLocks(TKorvane_Project& project, const TLockedLessons& previous) {
    TLockStepCounts counts;
    TScheduleResult* result = project.Result();
    // With no result or no locks, every count stays zero.
    if (!result || project.LockedSlots().empty()) return counts;
    // The locks of lessons the result lacks go here: each lock left names an atom.
    project.FollowLockedLessons(previous, {.Run = true});
    // Atoms the result does not hold are skipped and counted nowhere.
    for (const auto& [atomID, slot] : project.LockedSlots()) {
        TAtomLesson atom;
        if (!result->FindAtom(atomID, atom)) continue;
        switch (PutLessonBack(project, *result, atom, slot)) {
            // A moved lesson also counts as preserved, and it marks the schedule as changed.
            case TLockFate::lfMoved:
                counts.ScheduleChanged = true;
                [[fallthrough]];
            case TLockFate::lfInPlace:
                ++counts.Preserved;
                break;
            case TLockFate::lfNotEnforced:
                ++counts.NotEnforced;
                counts.NotEnforcedLessons.push_back(LockedLessonName(project.Input(), atom, slot));
                break;
        }
    }
    return counts;
}

void ApplySolverOutcome(TKorvane_Project& project, TSolverRunOutcome outcome, Dialogs& dialogs,
                        const TSolverRunWindow& window) {
    const auto status = [&](const QString& text) {
        if (window.SetStatusText) window.SetStatusText(text);
    };
    // This covers cancels, errors and runs without a result. The project keeps its previous
    // result.
    if (!outcome.Accepted || !outcome.Result) {
        // A run that failed on its own is no cancel: say why.
        const bool failed = !outcome.Cancelled && !outcome.Error.isEmpty();
        status(TextOf(kRowSolver) + QStringLiteral(": ") +
               (failed ? outcome.Error : TextOf(kRowCancelled)));
        return;
    }
    // A finished run that is not OK is reported in a message and not stored.
    if (outcome.Result->Status() != srOK) {
        dialogs.Message(FailureReportText(*outcome.Result, project.Input()), TMsgKind::mkWarning);
        return;
    }
    // The locks are noted before SetResult replaces the result they refer to.
    const TLockedLessons previous = project.NoteLockedLessons();
    project.SetResult(std::move(outcome.Result));  // the previous result goes here
    const TLockStepCounts counts = ReapplyLocks(project, previous);
    // The run's counts were made before the locks moved lessons: the sheets' rebuild
    // rechecks them against the schedule as it is now.
    project.RebuildGraphicsFromResult();
    // Undo steps from before the run are dropped along with the old result.
    project.ClearUndoRedo();
    project.SetIsModified(true);
    // Each window refresh may be empty; the ones that are set run in this order.
    for (const auto& refresh : {window.RebuildSchedulePages, window.UpdateCaption,
                                window.RefreshStatsPanel, window.UpdateCommandStates}) {
        if (refresh) refresh();
    }
    status(SolverStatusText(*project.Result(), counts.Preserved, counts.NotEnforced,
                            counts.NotEnforcedLessons) +
           DroppedLocksText(project));
}

void RunScheduleCommand(TKorvane_Project* project, Dialogs& dialogs, const TSolverRunWindow& window,
                        const TBuilderSetup& setup) {
    // A null project does nothing.
    if (!project) return;
    if (!ConfirmScheduleRun(*project, dialogs)) return;
    ApplySolverOutcome(*project, RunSolverWithProgress(project->Input(), setup), dialogs, window);
}

}  // namespace korvane
