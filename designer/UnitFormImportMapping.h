#pragma once
// The column-mapping import: classes, subjects, teachers and loads from a
// workbook of any arrangement, where the user picks for each kind the sheet, the
// first data row and the column of every field. The reading itself is in free
// functions over a TImportMapping, so that it runs without the window; the
// dialog only collects the mapping and shows the outcome.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "designer/KorvaneXlsxImport.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace korvane {

class TKorvane_Project;

// One kind's sheet (by name) and the spreadsheet row its data start in.
struct TMappedSheet {
    QString Sheet;
    int FirstRow = 2;
};

// Column indices from 0 (A); -1 is not mapped.
struct TImportMapping {
    TMappedSheet Classes;
    int ClassName = 0;
    int ClassDays = -1;
    int ClassMin = -1;
    int ClassMax = -1;
    TMappedSheet Subjects;
    int SubjectName = 0;
    TMappedSheet Teachers;
    int TeacherName = 0;
    int TeacherTarget = -1;
    TMappedSheet Loads;
    int LoadTeacher = 0;
    int LoadSubject = 0;
    int LoadClass = 0;
    int LoadHours = 0;
    bool FillTeacher = true;
};

struct TMappedImportState {
    TMappedImportState(TWorkbookReader& workbook, TScheduleInput& input,
                       const TImportMapping& mapping)
        : Workbook(workbook), Input(input), Mapping(mapping) {}
    TWorkbookReader& Workbook;
    TScheduleInput& Input;
    const TImportMapping& Mapping;
    TNameTable Classes;
    TNameTable Subjects;
    TNameTable Teachers;
    QStringList Errors;
};

// The column of a column choice: "A" to "Z" give 0 to 25; no selection, "—",
// an empty text or anything else gives -1.
int MappedColumnIndex(const QComboBox& combo);
int MappedColumnIndex(const QString& choice);
// The trimmed text; empty for an unmapped column or a missing sheet, row or cell.
QString GetMappedText(const TWorkbookSheetData* sheet, int row, int column);
// The number rule of the fixed-layout import; the default for an unmapped column.
std::int32_t GetMappedInt(const TWorkbookSheetData* sheet, int row, int column,
                          std::int32_t defaultValue);
TWeekDays ParseMappedDayList(const QString& text);

// Each reads its kind from the sheet named in the mapping (nothing, silently,
// when there is none); raises EWorkbookRead for a damaged sheet part.
void ReadMappedClasses(TMappedImportState& state);
void ReadMappedSubjects(TMappedImportState& state);
void ReadMappedTeachers(TMappedImportState& state);
void ReadMappedLoads(TMappedImportState& state);

// Reads the whole workbook into a fresh input and replaces the project's input
// with it; the per-row error lines. A workbook that cannot be read (or any other
// failure while reading) gives the single line "Fayl açılmadı: ..." and leaves
// the project as it was. So does a mapping that yields no class, no subject, no
// teacher or no load: its lines end with one per empty table and the one that says
// nothing was imported.
QStringList ImportMapped(TKorvane_Project& project, const QString& fileName,
                         const TImportMapping& mapping);

class TFormImportMapping : public QDialog {
    Q_OBJECT

  public:
    TFormImportMapping(QWidget* owner, TKorvane_Project* project);

    // The choices of the controls.
    TImportMapping Mapping() const;
    const QString& File() const { return fFile; }
    const QStringList& SheetNames() const { return fSheetNames; }

    // Browse: chooses a workbook and fills the sheet and column choices; a
    // workbook that cannot be read raises (the file name is taken over).
    void Browse();
    void DoImport();

  private:
    void BuildControls();
    QGroupBox* BuildClassGroup();
    QGroupBox* BuildSubjectGroup();
    QGroupBox* BuildTeacherGroup();
    QGroupBox* BuildLoadGroup();
    void RefillChoices();
    void ShowErrors(const QStringList& errors);

    TKorvane_Project* fProject;
    QString fFile;
    QStringList fSheetNames;

    QLabel* fLblFile = nullptr;
    QLineEdit* fEditFile = nullptr;
    QPushButton* fBtnBrowse = nullptr;
    QGroupBox* fGrpClass = nullptr;
    QComboBox* fCmbCSheet = nullptr;
    QSpinBox* fSpnCRow = nullptr;
    QComboBox* fCmbCName = nullptr;
    QComboBox* fCmbCDays = nullptr;
    QComboBox* fCmbCMin = nullptr;
    QComboBox* fCmbCMax = nullptr;
    QGroupBox* fGrpSubject = nullptr;
    QComboBox* fCmbSSheet = nullptr;
    QSpinBox* fSpnSRow = nullptr;
    QComboBox* fCmbSName = nullptr;
    QGroupBox* fGrpTeacher = nullptr;
    QComboBox* fCmbTSheet = nullptr;
    QSpinBox* fSpnTRow = nullptr;
    QComboBox* fCmbTName = nullptr;
    QComboBox* fCmbTTarget = nullptr;
    QGroupBox* fGrpLoad = nullptr;
    QComboBox* fCmbLSheet = nullptr;
    QSpinBox* fSpnLRow = nullptr;
    QComboBox* fCmbLTeacher = nullptr;
    QComboBox* fCmbLSubject = nullptr;
    QComboBox* fCmbLClass = nullptr;
    QComboBox* fCmbLHours = nullptr;
    QCheckBox* fChkFillTeacher = nullptr;
    QPushButton* fBtnImport = nullptr;
    QPushButton* fBtnCancel = nullptr;
    QPlainTextEdit* fMemoErrors = nullptr;
};

}  // namespace korvane
