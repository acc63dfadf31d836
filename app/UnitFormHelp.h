#pragma once
// The help window: a read-only list of the program's keys and mouse actions in the
// current language, opened by the Help command and by F1. The text itself comes from
// a function that needs no window.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace korvane {

// The help text of a language (0 English, 1 Azerbaijani, 2 Russian, 3 Turkish; any
// other value gives Azerbaijani), one entry per line.
QStringList HelpTextLines(int language);
// "  " + the key padded to 22 characters + " " + the description; the key is padded
// by UTF-16 code units and never cut.
QString HelpEntryLine(const QString& key, const QString& description);

class TFormHelp : public QDialog {
    Q_OBJECT

  public:
    // Builds the window and writes the whole text in the current language.
    explicit TFormHelp(QWidget* owner = nullptr);

    QPlainTextEdit* fMemo = nullptr;
    QPushButton* fBtnClose = nullptr;

  protected:
    // Esc and F1 close the window before any control sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void WriteText();
    // Wide enough for the longest line in the text box's own font, within the screen;
    // where the screen is too narrow, a horizontal scroll bar reaches the rest.
    void FitWidthToText();
};

// The width in pixels the longest of the lines takes in the font.
int LongestLineWidth(const QStringList& lines, const QFont& font);

}  // namespace korvane
