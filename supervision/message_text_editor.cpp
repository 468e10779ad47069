/*
 * Shows and saves the translation of one numbered message and of its parameter descriptions.
 * EditMessage fills a two-column grid, English on the left and the language file's texts on the
 * right, and records in loaded_ what each right cell held and whether its key was stored. After
 * Save closes the modal dialog, SaveTranslations compares each cell with that record.
 */
#include "supervision/message_text_editor.h"

#include <QPushButton>

#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/text_tables.h"
#include "core/translation.h"
#include "platform/ini_file.h"
#include "supervision/save_close_buttons.h"

TEvAlForm* EvAlForm = nullptr;

namespace {

constexpr int kEditorEnglishWidth = 300;
constexpr int kEditorTranslationWidth = 340;

QString BuiltInMessageText(int kind, int number) {
  switch (kind) {
    case kEventMessageKind:
    case kErrorMessageKind:
      return QString::fromLatin1(MessageTableText(kind == kErrorMessageKind, number));
    case kCalibrationMessageKind:
      // CalibrationTexts is indexed by the number itself, so only 1 to kCalibrationTextCount are
      // read; 0 and anything larger give an empty text.
      return number >= 1 && number <= kCalibrationTextCount ? QString::fromLatin1(CalibrationTexts[number]) : QString();
    default:
      return QString();
  }
}

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

}  // namespace

TEvAlForm::TEvAlForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("EvAlForm"));
  Grid = new TStringGridDraw(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(2);
  Grid->SetRowCount(2);
  Grid->SetFixedCols(1);
  Grid->SetFixedRows(1);
  Grid->SetOptions(Grid->Options() | goEditing);
  Grid->SetColWidths(0, kEditorEnglishWidth);
  Grid->SetColWidths(1, kEditorTranslationWidth);
  LayOutSaveCloseDialog(this, Grid, OKBtn, Avbryt);
  resize(kEditorEnglishWidth + kEditorTranslationWidth + 40, 300);
  // Any mouse press in the grid enables Save, which EditMessage disables after filling the cells.
  Grid->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { GridClick(); };
  // The global points at the newest editor. The destructor clears it only while it still points at
  // this one, so destroying an older editor leaves a newer one reachable.
  EvAlForm = this;
}

TEvAlForm::~TEvAlForm() {
  if (EvAlForm == this) EvAlForm = nullptr;
}

void TEvAlForm::GridClick() { OKBtn->setEnabled(true); }

QString TEvAlForm::ParameterSection(const QString& section, int number) {
  return section.left(section.size() - 1) + QString::number(number);
}

void TEvAlForm::EditMessage(const QString& section, int kind, int parameterCount, int number) {
  // A temporarily chosen language is only shown, never edited; without a language file
  // there is nothing to edit and nowhere to write.
  if (TemporaryLanguage || LanguageFile.isEmpty()) return;
  // A negative count is taken as no parameters, which leaves two rows: the header and the message
  // text. Parameter i sits in row i + 1, so three parameters fill rows 2 to 4 and give a row count
  // of 5.
  const int count = std::max(parameterCount, 0);
  setWindowTitle(section + QStringLiteral(" - ") + QString::number(number));
  Grid->SetRowCount(count + 2);
  Grid->SetCells(0, 0, QStringLiteral("Uk Language"));
  Grid->SetCells(1, 0, QStringLiteral("Your Language"));
  const QString english = BuiltInMessageText(kind, number);
  Grid->SetCells(0, 1, english);
  // The lookup adds a missing text with its English wording; a text longer than the
  // lookup gives is shown whole.
  const QString translated = TranslateSectionText(section, number, english);
  const QString path = IniFilePath(LanguageFile, QStringLiteral(".ini"));
  const QString whole = zov::IniFile::Read(path, section, QString::number(number), QString(), -1);
  Grid->SetCells(1, 1, whole.size() > translated.size() ? whole : translated);
  loaded_.assign(static_cast<std::size_t>(count + 2), LoadedRow{});
  // Row 1 is marked stored, so the message text is written only when the user changes it.
  loaded_[1] = LoadedRow{Grid->Cells(1, 1), true};
  const QString parameters = ParameterSection(section, number);
  const auto stored = zov::IniFile::SectionValues(path, parameters, -1);
  for (int i = 1; i <= count; ++i) {
    const QString description = ParamDescription(kind, number, i);
    Grid->SetCells(0, i + 1, description);
    LoadedRow row{description, false};
    for (const auto& [key, value] : stored)
      if (!row.stored && key == QString::number(i)) row = LoadedRow{value, true};
    Grid->SetCells(1, i + 1, row.text);
    loaded_[static_cast<std::size_t>(i + 1)] = row;
  }
  Grid->SetCurrentCell(1, 1);
  OKBtn->setEnabled(false);
  // exec blocks until the dialog closes. Only Save, which accepts, leads to any writing; Close
  // discards the edits.
  if (exec() == QDialog::Accepted) SaveTranslations(section, number, count);
}

void TEvAlForm::SaveTranslations(const QString& section, int number, int parameterCount) {
  QStringList refused;
  const auto write = [&](const QString& iniSection, const QString& key, int row) {
    const QString text = Grid->Cells(1, row);
    const LoadedRow& loaded = loaded_[static_cast<std::size_t>(row)];
    if (loaded.stored && text == loaded.text) return;  // untouched: its line stays as it is
    // The language file holds one line per entry: a line break would cut this one and
    // turn the rest into a line of its own.
    if (HasLineBreak(text)) {
      refused << QString::number(row);
      return;
    }
    WriteIniFile(LanguageFile, iniSection, key, text);
  };
  write(section, QString::number(number), 1);
  const QString parameters = ParameterSection(section, number);
  for (int i = 1; i <= parameterCount; ++i) write(parameters, QString::number(i), i + 1);
  if (!refused.isEmpty())
    ShowErrorBox(TranslateText(QStringLiteral("Not saved")),
                 TranslateText(QStringLiteral("A text with a line break can not be saved, row")) + QLatin1Char(' ') +
                     refused.join(QStringLiteral(", ")));
}
