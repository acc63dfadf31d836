#include "updater/UnitMain.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <utility>

#include "platform/NamedMutex.h"
#include "platform/UpdateManifest.h"
#include "platform/widgets/KorvaneQtTranslations.h"
#include "platform/Http.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/platform/RecordingProcesses.h"
#include "tests/platform/WidgetApp.h"
#include "tests/updater/InstallHelperWorld.h"
#include "tests/updater/UpdaterFixture.h"
#include "tests/updater/UpdaterPrograms.h"
#include "updater/UnitInstallProtocol.h"

// Fontconfig keeps a pattern of a substituted family ("Segoe UI") for the life of
// the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so";
}

namespace korvane {
namespace {

using test::FileBytes;
using test::kOldProgram;

const QByteArray kNewProgram = test::NewProgram(5000);
const QString kArguments = "\"/home/me/My Files/a.korvane\" --quiet";
const QStringList kArgumentList = {"/home/me/My Files/a.korvane", "--quiet"};

// The window over the fixture's install folder, with scripted boxes and recorded
// process starts; the end of the program is recorded too.
class UpdaterWindowTest : public test::UpdaterFixture {
  protected:
    void SetUp() override {
        test::WidgetApp();
        UpdaterFixture::SetUp();
        TKorvaneUpdaterRegistry registry;
        registry.SetInstallPath(fInstall.path());
        registry.SetExecuteParam(kArguments);
        InstallProgram(kOldProgram);
    }

    // The window as the program makes it; the timer's run is left to the test.
    std::unique_ptr<TFormMain> MakeWindow() {
        auto form = std::make_unique<TFormMain>();
        form->OnTerminate = [this] { ++fTerminated; };
        form->Engine().Http().SetResponseTimeoutMs(2000);
        return form;
    }

    template <typename T>
    static T* Child(TFormMain& form, const char* name) {
        T* child = form.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static QString Label(TFormMain& form, const char* name) {
        return Child<QLabel>(form, name)->text();
    }

    // The window after a whole update of 2.5 to 2.6, as the planner sees it.
    static void ExpectUpdatedWindow(TFormMain& form, const QJsonObject& manifest) {
        EXPECT_EQ(Label(form, "LabelCurrentVer"), "Current version: 2.5");
        EXPECT_EQ(Label(form, "LabelNewVer"), "New version: 2.6");
        EXPECT_EQ(Label(form, "LabelSize"),
                  "Size: " + TFormMain::FormatSize(manifest["size_bytes"].toInteger()));
        EXPECT_EQ(Label(form, "LabelStatus"), "Update complete. Starting Korvane...");
        EXPECT_EQ(Child<QProgressBar>(form, "ProgressBar")->value(), 1000);
    }

    QStringList BoxTexts() const { return TextsOf(fDialogs); }
    static QStringList TextsOf(const TScriptedDialogs& dialogs) {
        QStringList texts;
        for (const TRecordedBox& box : dialogs.Boxes) texts << box.Text;
        return texts;
    }

    TScriptedDialogs fDialogs;
    test::TRecordingProcesses fProcesses;
    int fTerminated = 0;
};

const char* kFailedTail = "\r\nThe previous version has been restored.";

TEST_F(UpdaterWindowTest, UpToDateRestartsTheMainProgramWithItsArguments) {
    ServePackage({{"Korvane", kNewProgram}}, 131077);
    auto form = MakeWindow();
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"You have the latest version installed!"});
    EXPECT_EQ(fDialogs.Boxes.at(0).Kind, TMsgKind::mkInformation);
    ASSERT_EQ(fProcesses.Starts.size(), 1u);
    EXPECT_EQ(fProcesses.Starts[0].Program, fInstall.path() + "/Korvane");
    EXPECT_EQ(fProcesses.Starts[0].Arguments, kArgumentList);
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(fTerminated, 1);
    EXPECT_FALSE(Child<QTimer>(*form, "TimerStart")->isActive());
}

TEST_F(UpdaterWindowTest, AnUpdateShowsTheVersionsInstallsAndRestarts) {
    const QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    auto form = MakeWindow();
    form->show();
    form->TimerStartTimer();
    ExpectUpdatedWindow(*form, manifest);
    EXPECT_FALSE(Child<QPushButton>(*form, "ButtonAbort")->isEnabled());
    EXPECT_TRUE(fDialogs.Boxes.empty()) << BoxTexts().join("|").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    ASSERT_EQ(fProcesses.Starts.size(), 1u);
    EXPECT_EQ(fProcesses.Starts[0].Arguments, kArgumentList);
    EXPECT_FALSE(fProcesses.Starts[0].Announced);
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
    EXPECT_EQ(fTerminated, 1);
    EXPECT_TRUE(form->grab().save(KORVANE_BINARY_DIR "/updater-window.png"));
}

TEST_F(UpdaterWindowTest, AChecksumMismatchShowsTwoBoxesAndInstallsNothing) {
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    const QString digest = manifest["sha256"].toString();
    manifest["sha256"] = QString(64, 'f');
    WriteManifest(manifest);
    auto form = MakeWindow();
    form->TimerStartTimer();
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    EXPECT_EQ(BoxTexts(),
              (QStringList{"<qt>Update failed: Checksum mismatch<pre style=\"font-family: '" +
                               fixed + "'\">Expected: " + QString(64, 'f') + "\nGot:      " +
                               digest + "</pre><br>The previous version has been restored.</qt>",
                           "Downloaded file is corrupted (checksum mismatch). Update "
                           "cancelled."}));
    EXPECT_EQ(fDialogs.Boxes.at(1).Kind, TMsgKind::mkError);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(fTerminated, 1);
}

TEST_F(UpdaterWindowTest, AFailedRestartAfterTheInstallSaysSoWithoutClaimingARestore) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    fProcesses.DetachedResult = 13;
    auto form = MakeWindow();
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(),
              QStringList{"Could not start Korvane after update: CreateProcess err 13"});
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")), kOldProgram);
    EXPECT_EQ(fTerminated, 1);
}

// An install that fails before it replaced anything says so in one box, and
// leaves the folder as it was: no backup, no lock, no unpacked file.
TEST_F(UpdaterWindowTest, AFailedInstallThatReplacedNothingSaysNothingWasChanged) {
    const struct {
        const char* Name;
        const char* Entry;
        TInstallStep FailAt;
        QString Error;
    } rows[] = {
        {"no program in the package", "bin/Korvane", TInstallStep::isRemoveNew,
         "Korvane not found inside the downloaded package"},
        {"the rename refused", "Korvane", TInstallStep::isReplace, "Cannot install new exe (err 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fDialogs.Boxes.clear();
        fTerminated = 0;
        ServePackage({{row.Entry, kNewProgram}}, 131078);
        auto form = MakeWindow();
        const TInstallStep failAt = row.FailAt;
        form->Engine().OnFileOperation = [failAt](TInstallStep s) {
            return s == failAt && s == TInstallStep::isReplace ? EPERM : 0;
        };
        form->TimerStartTimer();
        EXPECT_EQ(BoxTexts(), QStringList{"Update failed: " + row.Error +
                                          "\r\nThe installed version of Korvane was not changed."});
        EXPECT_TRUE(fProcesses.Starts.empty());
        EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
        EXPECT_EQ(QDir(fInstall.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                  QDir::NoDotAndDotDot),
                  QStringList{"Korvane"});
        EXPECT_EQ(fTerminated, 1);
    }
}

// A folder the user may write but others may change too is refused before the
// manifest is asked for, as the helper refuses it, and nothing in it is touched.
TEST_F(UpdaterWindowTest, AFolderOthersMayChangeIsRefusedBeforeAnyRequest) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    const QByteArray folder = QFile::encodeName(fInstall.path());
    for (const mode_t mode : {mode_t{01777}, mode_t{0770}}) {
        SCOPED_TRACE(mode);
        fDialogs.Boxes.clear();
        fTerminated = 0;
        ASSERT_EQ(chmod(folder.constData(), mode), 0);
        auto form = MakeWindow();
        EXPECT_FALSE(form->UsesInstallHelper());
        form->TimerStartTimer();
        chmod(folder.constData(), 0700);
        EXPECT_EQ(BoxTexts(), QStringList{"Update failed: Install folder " + fInstall.path() +
                                          "/ can be changed by other users" + kFailedTail});
        EXPECT_TRUE(fServer->Requests().isEmpty()) << fServer->Requests().join(" ").toStdString();
        EXPECT_EQ(Label(*form, "LabelNewVer"), "");
        EXPECT_EQ(QDir(fInstall.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                  QDir::NoDotAndDotDot),
                  QStringList{"Korvane"});
        EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
        EXPECT_TRUE(fProcesses.Starts.empty());
        EXPECT_EQ(fTerminated, 1);
    }
}

TEST_F(UpdaterWindowTest, AMainProgramThatKeepsRunningIsReportedAndNothingIsTouched) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    const NamedMutex mainInstance("Local\\Korvane_MainInstance", NamedMutex::TMode::mmShared);
    auto form = MakeWindow();
    form->SetWaitTimeoutMs(600);
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"Korvane is still running. Please close it and try again."});
    EXPECT_EQ(fDialogs.Boxes.at(0).Kind, TMsgKind::mkWarning);
    EXPECT_EQ(Label(*form, "LabelStatus"), "Waiting for Korvane to close...");
    EXPECT_TRUE(form->Engine().DownloadedFile().isEmpty());
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(fTerminated, 1);
}

TEST_F(UpdaterWindowTest, AFailedDownloadLeavesTheWindowOpen) {
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    manifest["url"] = fServer->URL("/files/gone.zip");
    WriteManifest(manifest);
    auto form = MakeWindow();
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{QString("Update failed: Download HTTP 404") + kFailedTail});
    EXPECT_EQ(Child<QProgressBar>(*form, "ProgressBar")->value(), 0);  // no error page as progress
    EXPECT_EQ(fTerminated, 0);
    EXPECT_TRUE(Child<QPushButton>(*form, "ButtonAbort")->isEnabled());
    EXPECT_TRUE(fProcesses.Starts.empty());
}

TEST_F(UpdaterWindowTest, AManifestFailureEndsWithoutRestarting) {
    SetServer(fServer->URL("/status/404"));
    auto form = MakeWindow();
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{QString("Update failed: HTTP 404: Not Found") + kFailedTail});
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// A hostile server's reason phrase is shown letter for letter: no link to click,
// no markup of the server's in the box.
TEST_F(UpdaterWindowTest, AServersReasonPhraseShowsAsWrittenNotAsMarkup) {
    const QByteArray phrase = "<a href=\"file:///etc\">Click</a> <b>here</b><img src=x>";
    SetServer(fServer->URL("/reason/404/" + QString::fromLatin1(phrase.toHex())));
    auto form = MakeWindow();
    form->TimerStartTimer();
    const QString text = "Update failed: HTTP 404: " + QString::fromLatin1(phrase) + kFailedTail;
    ASSERT_EQ(BoxTexts(), QStringList{text});
    EXPECT_EQ(fDialogs.Boxes[0].Format, Qt::PlainText);
    // The box as the screen shows it reads the text as such.
    QMessageBox box;
    ConfigureMessageBox(box, text, fDialogs.Boxes[0].Kind, fDialogs.Boxes[0].Format);
    box.show();
    const QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(box.grab().save(KORVANE_BINARY_DIR "/updater-reason-phrase-box.png"));
}

// However long the server's reason phrase, the box's OK button stays on the
// screen: worded or one unbroken run, it is cut to what a box can show.
TEST_F(UpdaterWindowTest, ALongReasonPhraseKeepsTheBoxOnTheScreen) {
    const struct {
        const char* Name;
        QByteArray Phrase;
    } rows[] = {
        {"words", QByteArray("word ").repeated(720)},
        {"one run", QByteArray(3600, 'x')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fDialogs.Boxes.clear();
        SetServer(fServer->URL("/reason/404/" + QString::fromLatin1(row.Phrase.toHex())));
        auto form = MakeWindow();
        form->TimerStartTimer();
        ASSERT_EQ(fDialogs.Boxes.size(), 1u);
        const QString text = fDialogs.Boxes[0].Text;
        // Cut, and breakable where it has no blank: invisible breaks, not letters.
        EXPECT_TRUE(QString(text).remove(QChar(0x200B)).startsWith("Update failed: HTTP 404: " +
                                                                 row.Phrase.left(100)));
        EXPECT_LT(text.size(), 300);
        EXPECT_TRUE(text.endsWith(QString::fromUtf8("\u2026") + kFailedTail)) << text.toStdString();
        QMessageBox box;
        ConfigureMessageBox(box, text, fDialogs.Boxes[0].Kind, fDialogs.Boxes[0].Format);
        box.show();
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.frameGeometry().width() << "x"
                                                          << box.frameGeometry().height();
        const QAbstractButton* ok = box.button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        EXPECT_TRUE(box.grab().save(KORVANE_BINARY_DIR "/updater-long-reason-" +
                                    QString(row.Name).replace(' ', '-') + ".png"));
    }
}

// Marks that reorder what she reads are dropped from the server's words: the
// name the server wrote "txt.exe" after a right-to-left override reads txt.exe.
TEST_F(UpdaterWindowTest, BidiControlsInTheServersWordsDoNotReorderThem) {
    const QString controls = QString::fromUtf8("\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069"
                                               "\u200E\u200F\u061C");
    const QString phrase = "invoice" + QString::fromUtf8("\u202E") + "txt.exe" + controls;
    SetServer(fServer->URL("/reason/404/" + QString::fromLatin1(phrase.toUtf8().toHex())));
    auto form = MakeWindow();
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"Update failed: HTTP 404: invoicetxt.exe" +
                                      QString(kFailedTail)})
        << BoxTexts().join("|").toStdString();
    // The manifest's digest, shown as written in a mismatch, alike.
    fDialogs.Boxes.clear();
    SetServer(fServer->URL("/files"));
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    manifest["sha256"] = QString::fromUtf8("\u202E") + "fedcba" + controls;
    WriteManifest(manifest);
    auto second = MakeWindow();
    second->TimerStartTimer();
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_TRUE(fDialogs.Boxes[0].Text.contains("Expected: fedcba\n"));
    for (const QChar c : controls + QString::fromUtf8("\u202E"))
        EXPECT_FALSE(fDialogs.Boxes[0].Text.contains(c)) << int(c.unicode());
}

// The version's text on its one line: a line break in it shows as a blank, not as
// a second line the label clips; a text too long for the label ends in an ellipsis.
TEST_F(UpdaterWindowTest, TheVersionTextShowsWholeOnItsLine) {
    const struct {
        const char* Name;
        QString Version;
        QString Shown;
    } rows[] = {
        {"a line break", "2.6\nbeta\r\n2", "New version: 2.6 beta  2"},
        {"a paragraph separator", QString::fromUtf8("2.6\u2029beta"), "New version: 2.6 beta"},
        {"an override", QString::fromUtf8("\u202Etxt.exe\u2069"), "New version: txt.exe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fDialogs.Boxes.clear();
        QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131077);
        manifest["version"] = row.Version;
        WriteManifest(manifest);
        auto form = MakeWindow();
        form->show();
        form->TimerStartTimer();
        const QLabel* label = Child<QLabel>(*form, "LabelNewVer");
        EXPECT_EQ(label->text(), row.Shown);
        EXPECT_LE(label->sizeHint().height(), label->height());
    }
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131077);
    manifest["version"] = "2.6 " + QString(300, 'W');
    WriteManifest(manifest);
    auto form = MakeWindow();
    form->show();
    form->TimerStartTimer();
    const QLabel* label = Child<QLabel>(*form, "LabelNewVer");
    EXPECT_TRUE(label->text().startsWith("New version: 2.6 WWW"));
    EXPECT_TRUE(label->text().endsWith(QString::fromUtf8("\u2026")));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_TRUE(form->grab().save(KORVANE_BINARY_DIR "/updater-window-long-version.png"));
}

// The manifest's version text is the server's too.
TEST_F(UpdaterWindowTest, TheManifestsVersionTextShowsAsWritten) {
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131077);
    manifest["version"] = "<b>2.6</b><img src=x>";
    WriteManifest(manifest);
    fDialogs.Answers.push_back(TDialogAnswer::daOk);
    auto form = MakeWindow();
    form->TimerStartTimer();
    const QLabel* label = Child<QLabel>(*form, "LabelNewVer");
    EXPECT_EQ(label->text(), "New version: <b>2.6</b><img src=x>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(UpdaterWindowTest, AnAbortConfirmedBeforeTheDownloadEndsAtItsFirstBlock) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    auto form = MakeWindow();
    QPushButton* abort = Child<QPushButton>(*form, "ButtonAbort");
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    // Clicked while the first status is shown, long before the first block.
    QTimer::singleShot(0, abort, [abort] { abort->click(); });
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"Are you sure you want to abort the update?"});
    EXPECT_TRUE(fDialogs.Unscripted().empty());
    EXPECT_TRUE(form->Engine().Aborted());
    EXPECT_EQ(Label(*form, "LabelStatus"), "Aborted by user");
    EXPECT_FALSE(abort->isEnabled());
    EXPECT_EQ(abort->text(), "...");
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

TEST_F(UpdaterWindowTest, ClosingTheWindowDuringTheRunStopsTheDownload) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    auto form = MakeWindow();
    form->show();
    QTimer::singleShot(0, form.get(), [&form] { form->close(); });
    form->TimerStartTimer();
    EXPECT_TRUE(form->Engine().Aborted());
    EXPECT_TRUE(fDialogs.Boxes.empty());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// One byte every 200 ms: the window answers Abort at once, long before the
// request's own bound of ten seconds would end it.
TEST_F(UpdaterWindowTest, AbortAnswersAtOnceWhileTheManifestTrickles) {
    SetServer(fServer->URL("/trickle/273/200"));
    auto form = MakeWindow();
    form->Engine().Http().SetResponseTimeoutMs(10000);
    form->show();
    QPushButton* abort = Child<QPushButton>(*form, "ButtonAbort");
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    std::chrono::steady_clock::time_point clicked;
    QTimer::singleShot(400, abort, [&] {
        clicked = std::chrono::steady_clock::now();
        abort->click();
    });
    form->TimerStartTimer();
    ASSERT_NE(clicked, std::chrono::steady_clock::time_point());
    // The trickle would take 54 s and its bound is 10 s: an answer within a few
    // seconds of the click is the abort's own, even on a loaded or instrumented run.
    const auto answered = std::chrono::steady_clock::now() - clicked;
    EXPECT_LT(answered, std::chrono::seconds(5));
    EXPECT_EQ(BoxTexts(), QStringList{"Are you sure you want to abort the update?"});
    EXPECT_EQ(Label(*form, "LabelStatus"), "Aborted by user");
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// An install folder the user may not write: the window starts the install helper
// through a stand-in of Debian's pkexec and does the rest itself, as the user.
class HelperWindowTest : public UpdaterWindowTest {
  protected:
    void SetUp() override {
        UpdaterWindowTest::SetUp();
        fWorld =
            std::make_unique<test::TInstallHelperWorld>(fInstall.path(), fServer->URL("/files"));
    }
    void TearDown() override {
        fWorld.reset();
        UpdaterWindowTest::TearDown();
    }
    std::unique_ptr<TFormMain> MakeHelperWindow() {
        TUpdaterSetup setup;
        setup.Way = [](const QString&) { return TInstallWay::iwHelper; };
        setup.HelperProgram = fWorld->HelperProgram();
        auto form = std::make_unique<TFormMain>(nullptr, setup);
        form->OnTerminate = [this] { ++fTerminated; };
        return form;
    }
    // A stand-in for the helper that speaks as the body says (Say, Hear) and notes
    // its process id in ScriptedPid().
    void ScriptHelper(const QByteArray& body) {
        fWorld->SetPkexec("echo $$ > '" + QFile::encodeName(fInstall.filePath("helper.pid")) +
                          "'\n" + body);
    }
    QByteArray ScriptedPid() const { return FileBytes(fInstall.filePath("helper.pid")).trimmed(); }
    static QByteArray Say(const QByteArray& lines) { return "printf '%s' '" + lines + "'\n"; }
    static QByteArray Hear() { return "read word\n"; }
    // Up to the manifest and the window's go.
    static QByteArray Announced() {
        return Say(HelloLine() + ManifestLine(131078, 5000, 131077)) + Hear() +
               Say(StatusLine(TUpdaterStatus::usDownloading) + ProgressLine(1, 1000));
    }
    static QByteArray Failed(TUpdaterFailureKind kind, int64_t a = 0, int64_t b = 0) {
        return Say(FailureLine(TUpdaterFailure{kind, a, b, {}, {}, {}}));
    }

    static void ClickAbortOnFirstProgress(TFormMain& form) {
        QPushButton* abort = Child<QPushButton>(form, "ButtonAbort");
        QObject::connect(Child<QProgressBar>(form, "ProgressBar"), &QProgressBar::valueChanged,
                         abort, [abort, clicked = false]() mutable {
                             if (!std::exchange(clicked, true)) abort->click();
                         });
    }

    std::unique_ptr<test::TInstallHelperWorld> fWorld;
};

// The new program records who it runs as and with what environment.
QByteArray RecordingProgram(TFileVersion version) {
    return "#!/bin/sh\nd=\"$(dirname \"$0\")\"\n{ id -u; env; } > \"$d/restarted.tmp\"\n"
           "mv \"$d/restarted.tmp\" \"$d/restarted.txt\"\nexit 0\n" +
           FileVersionRecordBytes(version);
}

TEST_F(HelperWindowTest, TheHelperInstallsAndTheWindowRestartsTheNewProgramAsTheUser) {
    SetAppProcesses(nullptr);  // the real restart, to see its user and environment
    const QByteArray newProgram = RecordingProgram(TFileVersion{2, 6, 0, 0});
    const QJsonObject manifest = ServePackage({{"Korvane", newProgram}}, 131078);
    qputenv("KORVANE_TEST_USERS_OWN", "yes");
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    ASSERT_TRUE(form->UsesInstallHelper());
    form->show();
    form->TimerStartTimer();
    EXPECT_TRUE(fDialogs.Boxes.empty()) << BoxTexts().join("|").toStdString();
    ExpectUpdatedWindow(*form, manifest);
    EXPECT_TRUE(form->grab().save(KORVANE_BINARY_DIR "/updater-window-helper.png"));
    EXPECT_EQ(fTerminated, 1);
    EXPECT_EQ(FileBytes(InstalledPath()), newProgram);
    // The helper was asked for with its path alone, has removed the backup and ended.
    EXPECT_EQ(fWorld->PkexecArguments(), QFile::encodeName(fWorld->HelperProgram()) + "|");
    form.reset();
    EXPECT_TRUE(fWorld->HelperGoneWithin(10000));
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
    const QString restarted = fInstall.filePath("restarted.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(restarted); }, 10000));
    const QByteArray record = FileBytes(restarted);
    EXPECT_TRUE(record.startsWith(QByteArray::number(geteuid()) + "\n"));
    EXPECT_TRUE(record.contains("\nKORVANE_TEST_USERS_OWN=yes\n")) << record.toStdString();
    EXPECT_TRUE(record.contains("\nXDG_RUNTIME_DIR=" + QFile::encodeName(fRuntime.path()) + "\n"));
    EXPECT_FALSE(record.contains("PKEXEC_UID")) << record.toStdString();
    qunsetenv("KORVANE_TEST_USERS_OWN");
}

// pkexec refusing (126: the prompt dismissed, 127: not authorised): the window is
// never shown, nothing is fetched or touched; Korvane then says so and goes on.
TEST_F(HelperWindowTest, ARefusedElevationShowsNoWindowAndTouchesNothing) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    for (const char* refusal : {"exit 126", "exit 127"}) {
        fWorld->SetPkexec(refusal);
        auto form = MakeHelperWindow();
        EXPECT_FALSE(form->Ready()) << refusal;
    }
    EXPECT_TRUE(fServer->Requests().isEmpty());
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fDialogs.Boxes.empty());
    EXPECT_TRUE(fProcesses.Starts.empty());
}

// The helper's failures reach the planner in the same boxes as the window's own.
TEST_F(HelperWindowTest, TheHelpersFailuresShowTheWindowsBoxes) {
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    manifest["sha256"] = QString(64, 'a');
    WriteManifest(manifest);
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    form->TimerStartTimer();
    const QString got = test::Sha256Hex(FileBytes(fFiles.filePath("Korvane_2_6.zip")));
    ASSERT_EQ(fDialogs.Boxes.size(), 2u) << BoxTexts().join("|").toStdString();
    EXPECT_TRUE(fDialogs.Boxes[0].Text.contains(QString(64, 'a')));
    EXPECT_TRUE(fDialogs.Boxes[0].Text.contains(got));
    EXPECT_EQ(fDialogs.Boxes[1].Text,
              "Downloaded file is corrupted (checksum mismatch). Update cancelled.");
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// The package never sends a byte: Abort closes the helper's input, and the helper
// stops the download and ends at once. The server would hold the request for an
// hour, so an end within seconds is the abort's own.
TEST_F(HelperWindowTest, AbortEndsTheHelperWhileTheDownloadReceivesNothing) {
    QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    manifest["url"] = fServer->URL("/hang/p.zip");
    WriteManifest(manifest);
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    form->show();
    QPushButton* abort = Child<QPushButton>(*form, "ButtonAbort");
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    std::chrono::steady_clock::time_point clicked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, abort, [&] {
        // The download has begun once the server has the package's request.
        if (clicked != std::chrono::steady_clock::time_point() ||
            !fServer->Requests().join(" ").contains("/hang/p.zip"))
            return;
        clicked = std::chrono::steady_clock::now();
        abort->click();
    });
    poll.start(20);
    form->TimerStartTimer();
    ASSERT_NE(clicked, std::chrono::steady_clock::time_point());
    EXPECT_EQ(Label(*form, "LabelStatus"), "Aborted by user");
    form.reset();  // reaps the helper
    EXPECT_TRUE(fWorld->HelperGoneWithin(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(5));
    EXPECT_EQ(BoxTexts(), QStringList{"Are you sure you want to abort the update?"});
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// The Abort question, answered only once something holds: the boxes are the
// scripted ones, the wait is on the condition, not on the clock. Each message box
// notes what OnMessage finds while it shows.
class TGatedDialogs : public TScriptedDialogs {
  public:
    std::function<bool()> Gate;
    std::function<void()> OnMessage;
    bool AskYesNo(const QString& text, TMsgKind kind, Qt::TextFormat format) override {
        for (int i = 0; Gate && !Gate() && i < 2000; ++i) QThread::msleep(10);
        return TScriptedDialogs::AskYesNo(text, kind, format);
    }
    void Message(const QString& text, TMsgKind kind, Qt::TextFormat format) override {
        if (OnMessage) OnMessage();
        TScriptedDialogs::Message(text, kind, format);
    }
};

// Abort clicked during the download, its question still open when the helper has
// downloaded and verified the package: Yes installs nothing and ends the helper at
// once; No goes on to the install.
TEST_F(HelperWindowTest, NothingIsInstalledWhileTheAbortQuestionIsOpen) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        InstallProgram(kOldProgram);
        ServePackage({{"Korvane", kNewProgram}}, 131078);
        const QString log = fInstall.filePath("helper.log");
        QFile::remove(log);
        fWorld->CopyHelperOutputTo(log);
        TGatedDialogs dialogs;
        dialogs.Answers.push_back(yes ? TDialogAnswer::daYes : TDialogAnswer::daNo);
        dialogs.Gate = [&log] { return FileBytes(log).contains("\nV\n"); };
        auto form = MakeHelperWindow();
        ASSERT_TRUE(form->Ready());
        // Clicked on the first progress report: the window is amid the download.
        ClickAbortOnFirstProgress(*form);
        fTerminated = 0;
        form->TimerStartTimer();
        EXPECT_EQ(dialogs.Boxes.size(), 1u);
        EXPECT_EQ(dialogs.Boxes.at(0).Text, "Are you sure you want to abort the update?");
        EXPECT_TRUE(FileBytes(log).contains("\nV\n"));  // the question stayed open till then
        EXPECT_EQ(fTerminated, 1);
        EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
        if (yes) {
            EXPECT_EQ(Label(*form, "LabelStatus"), "Aborted by user");
            EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
            EXPECT_TRUE(fProcesses.Starts.empty());
            // Reaped as it ended, before the window went.
            EXPECT_FALSE(QFileInfo::exists("/proc/" + fWorld->HelperPid()));
        } else {
            EXPECT_EQ(Label(*form, "LabelStatus"), "Update complete. Starting Korvane...");
            EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
            EXPECT_EQ(fProcesses.Starts.size(), 1u);
        }
        form.reset();
        fProcesses.Starts.clear();
    }
}

// An install folder that others can change: the helper says so before it fetches
// anything, and the window shows no versions. The helper has ended and is reaped
// when the box shows.
TEST_F(HelperWindowTest, AnUnsafeInstallFolderIsRefusedBeforeAnyDownload) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    chmod(QFile::encodeName(fInstall.path()).constData(), 0777);
    TGatedDialogs dialogs;
    QStringList helperAtTheBox;
    dialogs.OnMessage = [&] {
        helperAtTheBox << (QFileInfo::exists("/proc/" + fWorld->HelperPid()) ? "there" : "gone");
    };
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    form->TimerStartTimer();
    chmod(QFile::encodeName(fInstall.path()).constData(), 0700);
    EXPECT_EQ(helperAtTheBox, QStringList{"gone"});
    EXPECT_EQ(TextsOf(dialogs), QStringList{"Update failed: Install folder " + fInstall.path() +
                                            "/ can be changed by other users" + kFailedTail});
    EXPECT_EQ(Label(*form, "LabelCurrentVer"), "");
    EXPECT_TRUE(fServer->Requests().isEmpty()) << fServer->Requests().join(" ").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// When the new program does not start, the helper puts the old one back, and the
// window says so when there was none to put back.
TEST_F(HelperWindowTest, AFailedRestartTellsWhetherTheOldProgramIsBack) {
    const QString launchFailed = "Could not start Korvane after update: CreateProcess err 13";
    const struct {
        bool OldProgram;
        QStringList Boxes;
    } cases[] = {
        {true, {launchFailed + "\r\nThe previous version has been restored."}},
        {false,
         {launchFailed +
          "\r\nThere was no previous version of Korvane to restore; the new version stays "
          "installed."}},
    };
    fProcesses.DetachedResult = 13;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OldProgram ? "an old program" : "none");
        QFile::remove(InstalledPath());
        if (c.OldProgram) InstallProgram(kOldProgram);
        ServePackage({{"Korvane", kNewProgram}}, 131078);
        TGatedDialogs dialogs;
        QStringList helperAtTheBoxes;
        dialogs.OnMessage = [&] {
            helperAtTheBoxes << (QFileInfo::exists("/proc/" + fWorld->HelperPid()) ? "there"
                                                                                   : "gone");
        };
        auto form = MakeHelperWindow();
        ASSERT_TRUE(form->Ready());
        form->TimerStartTimer();
        EXPECT_EQ(TextsOf(dialogs), c.Boxes);
        // The helper heard of the failed start and ended before the first box showed.
        EXPECT_EQ(helperAtTheBoxes, QStringList(c.Boxes.size(), "gone"));
        EXPECT_EQ(FileBytes(InstalledPath()), c.OldProgram ? kOldProgram : kNewProgram);
        EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
    }
}

// What the helper says of the old program after a failed step, in one box.
TEST_F(HelperWindowTest, EveryOutcomeTheHelperReportsIsOneBox) {
    using K = TUpdaterFailureKind;
    const QByteArray verified =
        Announced() + Say(MarkLine('D') + StatusLine(TUpdaterStatus::usVerifying) +
                          MarkLine('V')) +
        Hear() + Say(StatusLine(TUpdaterStatus::usInstalling));
    const QString launchFailed = "Could not start Korvane after update: CreateProcess err 13";
    const struct {
        const char* Name;
        QByteArray AfterInstall;
        QString Box;
    } rows[] = {
        {"the install fails", Failed(K::fkInstall, 1),
         "Update failed: Cannot install new exe (err 1)\r\nThe installed version of Korvane "
         "was not changed."},
        {"the restart fails, the old program put back", Say(MarkLine('I')) + Hear() +
                                                            Say(MarkLine('R')),
         launchFailed + "\r\nThe previous version has been restored."},
        {"the restart fails, the old program not put back",
         Say(MarkLine('I')) + Hear() + Failed(K::fkRestoreFailed, 5),
         launchFailed + "\r\nThe previous version of Korvane could not be restored."},
    };
    fProcesses.DetachedResult = 13;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fDialogs.Boxes.clear();
        ScriptHelper(verified + row.AfterInstall);
        auto form = MakeHelperWindow();
        ASSERT_TRUE(form->Ready());
        form->TimerStartTimer();
        EXPECT_EQ(BoxTexts(), QStringList{row.Box});
        EXPECT_EQ(fDialogs.Boxes.at(0).Kind, TMsgKind::mkError);
    }
}

// The question, open as a real box is, with its own event loop, until something
// holds; Asked runs as it opens.
class TModalDialogs : public TScriptedDialogs {
  public:
    std::function<void()> Asked;
    std::function<bool()> Until;
    bool AskYesNo(const QString& text, TMsgKind kind, Qt::TextFormat format) override {
        if (Asked) Asked();
        [[maybe_unused]] const bool held = QTest::qWaitFor([this] { return !Until || Until(); }, 5000);
        return TScriptedDialogs::AskYesNo(text, kind, format);
    }
};

// Abort confirmed while the helper checks the digest: the window says the update
// was aborted, not that the package is corrupted.
TEST_F(HelperWindowTest, AbortWhileTheDigestIsCheckedShowsTheAbort) {
    ScriptHelper(Announced() + Say(MarkLine('D') + StatusLine(TUpdaterStatus::usVerifying)) +
                 "cat > /dev/null\n" + Say(StatusLine(TUpdaterStatus::usAborted)) + "exit 1\n");
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    QPushButton* abort = Child<QPushButton>(*form, "ButtonAbort");
    QLabel* status = Child<QLabel>(*form, "LabelStatus");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, abort, [abort, status] {
        if (abort->isEnabled() && status->text() == "Verifying...") abort->click();
    });
    poll.start(5);
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"Are you sure you want to abort the update?"});
    EXPECT_EQ(status->text(), "Aborted by user");
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// The download stalls and times out while the Abort question is open: the helper
// that ended meanwhile is reaped at once, not left a zombie beside the question,
// and Yes shows the abort, not the time-out.
TEST_F(HelperWindowTest, AbortAfterAStalledDownloadTimedOutShowsTheAbort) {
    const QByteArray asked = QFile::encodeName(fInstall.filePath("asked"));
    ScriptHelper(Announced() + "while [ ! -e '" + asked + "' ]; do sleep 0.01; done\n" +
                 Failed(TUpdaterFailureKind::fkDownloadNetwork,
                        static_cast<int64_t>(THttpFailure::hfStalled), 30000) +
                 "exit 1\n");
    TModalDialogs dialogs;
    dialogs.Answers.push_back(TDialogAnswer::daYes);
    QByteArray pid;
    dialogs.Asked = [&] {
        pid = ScriptedPid();
        test::WriteAll(QFile::decodeName(asked), "");
    };
    dialogs.Until = [&] { return !pid.isEmpty() && !QFileInfo::exists("/proc/" + pid); };
    auto form = MakeHelperWindow();
    ASSERT_TRUE(form->Ready());
    ClickAbortOnFirstProgress(*form);
    form->TimerStartTimer();
    ASSERT_FALSE(pid.isEmpty());
    EXPECT_TRUE(dialogs.Until()) << "the helper is still there: " << pid.toStdString();
    EXPECT_EQ(TextsOf(dialogs), QStringList{"Are you sure you want to abort the update?"});
    EXPECT_EQ(Label(*form, "LabelStatus"), "Aborted by user");
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
}

// Another install into the folder holds its lock: this one waits its bound, says
// so in the planner's language, and touches nothing.
TEST_F(UpdaterWindowTest, AnInstallIntoAFolderAnotherRunIsInstallingIntoWaitsAndSaysSo) {
    WriteIni(ReadIni() + "[Interface]\nLanguageIndex=3\n");
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    const QByteArray lockFile = QFile::encodeName(InstalledPath(".Korvane.lock"));
    const int other = open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    auto form = MakeWindow();
    form->Engine().SetInstallLockWaitMs(0);
    form->TimerStartTimer();
    EXPECT_EQ(BoxTexts(), QStringList{"Korvane'ın başka bir güncellemesi kuruluyor. Lütfen "
                                      "bittiğinde tekrar deneyin."});
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.new")));
    EXPECT_TRUE(fProcesses.Starts.empty());
    EXPECT_EQ(fTerminated, 1);
    close(other);
    form.reset();
    LoadQtTranslations(0);
}

TEST_F(UpdaterWindowTest, AnAbortThatIsNotConfirmedChangesNothing) {
    auto form = MakeWindow();
    form->ButtonAbortClick();
    EXPECT_FALSE(form->Engine().Aborted());
    EXPECT_TRUE(Child<QPushButton>(*form, "ButtonAbort")->isEnabled());
}

TEST_F(UpdaterWindowTest, ProgressFillsTheBarAndCountsTheBytes) {
    auto form = MakeWindow();
    TUpdaterEngine& engine = form->Engine();
    QProgressBar* bar = Child<QProgressBar>(*form, "ProgressBar");
    engine.OnProgress(engine, 512, 2048);
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(Label(*form, "LabelStatus"), "Downloading...   (512 B / 2.0 KB)");
    engine.OnProgress(engine, 4096, -1);  // no length announced: nothing changes
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(Label(*form, "LabelStatus"), "Downloading...   (512 B / 2.0 KB)");
    engine.OnProgress(engine, 1, 2000);  // half a step rounds to the even one
    EXPECT_EQ(bar->value(), 0);
    engine.OnProgress(engine, 3, 2000);
    EXPECT_EQ(bar->value(), 2);
    engine.OnProgress(engine, 5000, 2048);  // more than announced stays in range
    EXPECT_EQ(bar->value(), 1000);
}

TEST_F(UpdaterWindowTest, ShowsTheTextsOfTheInterfaceLanguage) {
    WriteIni(ReadIni() + "[Interface]\nLanguageIndex=2\n");
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    auto form = MakeWindow();
    EXPECT_EQ(form->windowTitle(), "Обновление Korvane");
    EXPECT_EQ(Label(*form, "LabelTitle"), "Обновление Korvane");
    EXPECT_EQ(Label(*form, "LabelStatus"), "Проверка обновлений...");
    EXPECT_EQ(Child<QPushButton>(*form, "ButtonAbort")->text(), "Прервать");
    EXPECT_EQ(Label(*form, "LabelCurrentVer"), "");
    {
        // Qt's own buttons of the Abort question, as the real box shows them.
        QMessageBox box(QMessageBox::Question, QString(), UpdaterMessage(umConfirmAbort, 2),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Да");
        EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Нет");
    }
    const NamedMutex mainInstance("Local\\Korvane_MainInstance", NamedMutex::TMode::mmShared);
    form->SetWaitTimeoutMs(0);
    form->show();
    form->TimerStartTimer();
    EXPECT_EQ(Label(*form, "LabelCurrentVer"), "Текущая версия: 2.5");
    EXPECT_EQ(BoxTexts(), QStringList{"Korvane всё ещё запущен. Закройте его и попробуйте снова."});
    EXPECT_TRUE(form->grab().save(KORVANE_BINARY_DIR "/updater-window-ru.png"));
    form.reset();
    LoadQtTranslations(0);
}

// The two digests of a mismatch stand in a fixed-width block, one under the other.
TEST(UpdaterErrorBoxTest, TheDigestsOfAMismatchLineUpInAFixedWidthFont) {
    test::WidgetApp();
    const QString expected(64, 'f'), got = "0123456789abcdef" + QString(48, '1');
    const QString text = TFormMain::ErrorBoxText(
        UpdaterMessage(umUpdateFailed, 0),
        "Checksum mismatch\r\nExpected: " + expected + "\r\nGot:      " + got);
    ASSERT_TRUE(Qt::mightBeRichText(text));
    QTextDocument document;
    document.setHtml(text);
    EXPECT_EQ(document.toPlainText(), "Update failed: Checksum mismatch\nExpected: " + expected +
                                          "\nGot:      " + got +
                                          "\n\nThe previous version has been restored.");
    // Lined up: both lines are as wide, glyph by glyph, though their letters differ.
    std::vector<qreal> widths;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith("Expected: ") && !block.text().startsWith("Got: ")) continue;
        const QFont font = block.begin().fragment().charFormat().font();
        EXPECT_EQ(QFontInfo(font).family(),
                  QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
        widths.push_back(QFontMetricsF(font).horizontalAdvance(block.text()));
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], 0);
    EXPECT_DOUBLE_EQ(widths[0], widths[1]);
    EXPECT_EQ(TFormMain::ErrorBoxFormat("Checksum mismatch\r\nExpected: " + expected),
              Qt::RichText);
    // Any other error stays plain text.
    EXPECT_EQ(TFormMain::ErrorBoxText(UpdaterMessage(umUpdateFailed, 0), "Download HTTP 404"),
              "Update failed: Download HTTP 404\r\nThe previous version has been restored.");
    EXPECT_EQ(TFormMain::ErrorBoxFormat("Download HTTP 404"), Qt::PlainText);

    QMessageBox box(QMessageBox::Critical, "Korvane Updater", text, QMessageBox::Ok);
    box.show();
    EXPECT_TRUE(box.grab().save(KORVANE_BINARY_DIR "/updater-checksum-box.png"));
}

TEST(UpdaterFormatSizeTest, FormatsSizesWithTheSeparatorsOfTheLocale) {
    const struct {
        int64_t Bytes;
        const char* English;
        const char* German;
    } cases[] = {
        {0, "0 B", "0 B"},
        {1023, "1023 B", "1023 B"},
        {1024, "1.0 KB", "1,0 KB"},
        {1048575, "1024.0 KB", "1024,0 KB"},
        {1048576, "1.00 MB", "1,00 MB"},
        {1073741824, "1.00 GB", "1,00 GB"},
        {int64_t{5000} * 1073741824, "5000.00 GB", "5000,00 GB"},
    };
    const QLocale previous;
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(TFormMain::FormatSize(c.Bytes), c.English);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(TFormMain::FormatSize(c.Bytes), c.German);
    }
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace korvane
