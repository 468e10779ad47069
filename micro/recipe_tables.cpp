/*
 * Fills the recipe grid and one washer's program grid from the flash image, checks a cell as it is
 * left, and stores both tables back through SetMicroText and SetMicroValue. The recipe Save checks
 * every value cell before it writes anything, and reports the pages it really changed. For each
 * changed value it appends a line to the yearly DosingSettings log. WriteMachineDosingFile and
 * ApplyMicroStartProjectDefaults work on the grids as they stand and do not read them back from
 * the image.
 */
#include "micro/recipe_tables.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/directories.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "micro/flash_image.h"
#include "micro/flash_pages.h"
#include "micro/micro_shared.h"
#include "micro/micro_texts.h"
#include "micro/project_files.h"
#include "micro/system_setup_tab.h"

namespace {

// Names take 20 recipes per page from page 3 on, so recipe 21 falls on page 4. Values take 10
// recipes per page from page 8 on, so recipe 100 falls on 8 + 9 = 17.
constexpr int kNamePageFirst = 3;
constexpr int kValuePageFirst = 8;

// Value column 2 is index 0 of the field, and column 25 is index 23.
QString RecipeFieldNumberText(std::string_view field, int col) {
  return QString::number(MicroValue(field, col - kMicroFirstValueCol));
}

// The header is written only when the file did not exist before the append opened and created it.
// When the open fails, the line is dropped without notice.
void AppendDosingLog(const QString& line) {
  QFile file(DosingSettingsLogPath());
  const bool isNew = !file.exists();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  if (isNew) file.write("DateTime;Machine;User;Recipe;Row;Product;Col;From;To\n");
  file.write(line.toLocal8Bit() + '\n');
}

}  // namespace

// For example, 120 % 10 == 0 gives "12" by integer division, and 123 gives 12.3 printed with one
// decimal as "12.3".
QString DosingValueText(int tenths) {
  // "0.#": one decimal when it is not zero, none otherwise.
  if (tenths % 10 == 0) return QString::number(tenths / 10);
  return QString::number(tenths / 10.0, 'f', 1);
}

std::optional<double> ParseDosingValue(const QString& cell) {
  QString text = cell;
  const int colon = text.indexOf(QLatin1Char(':'));
  if (colon >= 0) text = text.left(colon);
  text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  if (text.isEmpty()) return 0.0;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// There is no check at all when the cell is no number or when maxGrams is 0 or less. With maxGrams
// 50, the cell "60" gives the text "50" and a message ending in ":50.0", a carriage return and the
// inserted text. No result comes back when the trimmed cell already reads exactly as the limit's
// text.
std::optional<DosingCheck> CheckDosingValue(const QString& cell, int maxGrams) {
  const auto value = ParseDosingValue(cell);
  if (!value || maxGrams <= 0) return std::nullopt;
  auto held = [&](double limit, const char* above, const char* inserted) -> std::optional<DosingCheck> {
    const QString text = DosingValueText(static_cast<int>(std::lround(limit * 10)));
    if (text == cell.trimmed()) return std::nullopt;
    return DosingCheck{text, MicroTr(above) + QStringLiteral(" :") + QString::number(limit, 'f', 1) +
                                 QLatin1Char('\r') + MicroTr(inserted)};
  };
  // The upper limit is tested first, so a negative value is only caught by the second test.
  if (*value > maxGrams) return held(maxGrams, "Dosing Value above max", "Max value therfore inserted");
  if (*value < 0) return held(0, "Dosing Value below min", "Min value therfore inserted");
  return std::nullopt;
}

// The row count only grows, to at least 104 rows. Rows 1..3 of columns 2..25 get each column's
// group, max grams and product number from the image.
void FillRecipeTable(TStringGridDraw& grid) {
  grid.SetColCount(kMicroLastValueCol + 1);
  grid.SetRowCount(std::max(grid.RowCount(), kMicroRecipeFirstRow + kMicroRecipeCount));
  grid.SetCells(0, 1, QStringLiteral("Group"));
  grid.SetCells(0, 2, QStringLiteral("Max Grams"));
  grid.SetCells(0, 3, QStringLiteral("ProductNo"));
  grid.SetCells(1, 0, QStringLiteral("DosingRecipie"));
  grid.SetCells(0, 0, QStringLiteral("Nr"));
  for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol; ++c) {
    grid.SetCells(c, 1, RecipeFieldNumberText("DosingColGroup", c));
    grid.SetCells(c, 2, RecipeFieldNumberText("DosingMaxGram", c));
    grid.SetCells(c, 3, RecipeFieldNumberText("DosingColProdNo", c));
  }
  for (int k = 1; k <= kMicroRecipeCount; ++k) {
    // Recipe 1 goes to row 4 and recipe 100 to row 103.
    const int row = k + kMicroRecipeFirstRow - 1;
    grid.SetCells(0, row, QString::number(k));
    grid.SetCells(1, row, MicroRecipeName(k));
    for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol; ++c)
      grid.SetCells(c, row, DosingValueText(MicroRecipeValue(k, c - kMicroFirstValueCol)));
  }
}

// The name carries the current year, so lines written after the year turns go to a new file.
QString DosingSettingsLogPath() {
  return QDir(ProdDir).filePath(QStringLiteral("DosingSettings%1.Txt").arg(QDate::currentDate().year()));
}

RecipeSaveResult StoreRecipeTable(const TStringGridDraw& grid) {
  RecipeSaveResult result;
  // Grids with fewer rows store only the rows they have, and extra rows past recipe 100 are
  // ignored.
  const int lastRow = std::min(grid.RowCount() - 1, kMicroRecipeFirstRow + kMicroRecipeCount - 1);
  // Checked whole before anything is stored, so a refused Save leaves the image as it was.
  for (int row = kMicroRecipeFirstRow; row <= lastRow; ++row)
    for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol; ++c)
      if (!ParseDosingValue(grid.Cells(c, row))) {
        result.ok = false;
        result.badCell = QStringLiteral("Row %1 Col %2").arg(row).arg(c);
        return result;
      }
  // One user and one timestamp serve every log line of this Save.
  const QString user = ReadVarFil(QStringLiteral("Program"), QStringLiteral("ActiveUser"), QString());
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  // Keeps each page once; the list is sorted before it is returned.
  auto changed = [&](int page) {
    if (!result.changedPages.contains(page)) result.changedPages.append(page);
  };
  for (int row = kMicroRecipeFirstRow; row <= lastRow; ++row) {
    const int k = row - kMicroRecipeFirstRow + 1;
    const QString name = grid.Cells(1, row);
    // The stored name is cut or padded to exactly 24 characters, so it is compared with the
    // trimmed cell.
    if (name.trimmed() != MicroRecipeName(k)) {
      SetMicroText("RecipeName", name.left(24).leftJustified(24, QLatin1Char(' ')), k);
      changed(kNamePageFirst + (k - 1) / 20);
    }
    for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol; ++c) {
      const int j = c - kMicroFirstValueCol;
      const int stored = MicroRecipeValue(k, j);
      // The first pass proved that every cell parses, so the optional holds a value here. "12.34"
      // gives 123.4, rounded to 123; negatives become 0 and anything above 65535 is held at 65535.
      const long tenths = std::clamp<long>(std::lround(*ParseDosingValue(grid.Cells(c, row)) * 10), 0, 0xFFFF);
      // An unchanged value neither marks its page nor logs a line.
      if (tenths == stored) continue;
      SetMicroValue("RecipeValue", static_cast<std::uint32_t>(tenths), k, j);
      changed(kValuePageFirst + (k - 1) / 10);
      // One line per changed cell, written once.
      AppendDosingLog(QStringLiteral("%1;0;%2;%3;%4;%5;%6;%7;%8;")
                          .arg(now, user, MicroRecipeName(k))
                          .arg(k + 2)
                          .arg(grid.Cells(c, 0).trimmed())
                          .arg(c)
                          .arg(DosingValueText(stored), grid.Cells(c, row).trimmed()));
      // The log line keeps Machine as 0 and writes the row as k + 2. Its From field is the stored
      // value's text and its To field is the cell as typed.
      ++result.loggedCells;
    }
  }
  std::sort(result.changedPages.begin(), result.changedPages.end());
  return result;
}

// The Heading section gets every column's width and colour. Products and Groups come from rows 3
// and 1 of the value columns. Then come at most rowsShown recipes, up to 100, each holding column
// 1's name followed by its values.
void WriteMachineDosingFile(const TStringGridDraw& grid, int rowsShown) {
  const QString file = QStringLiteral("MachineDosing");
  QString widths, marker, products, groups;
  for (int c = 0; c < grid.ColCount(); ++c) {
    widths += QString::number(grid.ColWidths(c)) + QLatin1Char(';');
    // Columns before the value columns take palette entry 0.
    const QColor colour = MicroPaletteColour(c >= kMicroFirstValueCol ? static_cast<int>(MicroValue("DosingColColor", c - kMicroFirstValueCol)) : 0);
    // The colour as the card's plant files keep it: blue in the highest byte.
    marker += QString::number(colour.red() | (colour.green() << 8) | (colour.blue() << 16)) + QLatin1Char(';');
  }
  for (int c = kMicroFirstValueCol; c <= kMicroLastValueCol && c < grid.ColCount(); ++c) {
    products += grid.Cells(c, 3).trimmed() + QLatin1Char(';');
    groups += grid.Cells(c, 1).trimmed() + QLatin1Char(';');
  }
  std::vector<std::pair<QString, QString>> rows = {{QStringLiteral("Products"), products},
                                                   {QStringLiteral("Groups"), groups}};
  for (int k = 1; k <= rowsShown && k <= kMicroRecipeCount; ++k) {
    const int row = k + kMicroRecipeFirstRow - 1;
    QString line;
    for (int c = 1; c <= kMicroLastValueCol && c < grid.ColCount(); ++c) line += grid.Cells(c, row).trimmed() + QLatin1Char(';');
    rows.emplace_back(QString::number(k), line);
  }
  // One write of the file for both sections.
  WriteIniSectionsKeys(file, {{QStringLiteral("Heading"), {{QStringLiteral("ColWidths"), widths}, {QStringLiteral("Marker"), marker}}},
                              {QStringLiteral("MachineDosing"), rows}});
  WriteVarFil(QStringLiteral("ZovMicro"), QStringLiteral("DosingRows"), QString::number(rowsShown));
}

void FillProgramTable(TStringGridDraw& grid, int washer, int rows) {
  grid.SetColCount(6);
  grid.SetRowCount(rows + 1);
  const QStringList heads = {QStringLiteral("Nr"), QStringLiteral("Program WEx:%1").arg(washer), QStringLiteral("Kilo"),
                             QStringLiteral("l/w"), QStringLiteral("Stop"), QStringLiteral("Hyg")};
  for (int c = 0; c < heads.size(); ++c) grid.SetCells(c, 0, heads[c]);
  // Stop and Hyg show as "1" or "0"; the recipe column shows "n;name".
  for (int r = 1; r <= rows; ++r) {
    const int recipe = static_cast<int>(MicroValue("ProgramRecipe", washer, r));
    const MicroProgramEntry entry = UnpackMicroProgramWord(static_cast<std::uint16_t>(MicroValue("ProgramKiloWord", washer, r)));
    grid.SetCells(0, r, QString::number(r));
    grid.SetCells(1, r, QString::number(recipe) + QLatin1Char(';') + MicroRecipeName(recipe));
    grid.SetCells(2, r, QString::number(entry.kilo));
    grid.SetCells(3, r, QString::number(MicroValue("ProgramWaterPerKilo", washer, r)));
    grid.SetCells(4, r, entry.stop ? QStringLiteral("1") : QStringLiteral("0"));
    grid.SetCells(5, r, entry.hygiene ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

std::uint16_t ProgramWordOfCells(const QString& kilo, const QString& stop, const QString& hygiene) {
  // An empty cell sets the flag, a whole number of 1 or more sets it, and any other text clears
  // it.
  auto flag = [](const QString& cell) {
    if (cell.trimmed().isEmpty()) return true;
    const auto value = MicroWholeNumber(cell);
    return value && *value >= 1;
  };
  const auto kiloValue = MicroWholeNumber(kilo);
  MicroProgramEntry entry;
  // "0" or "abc" gives 10 kilo, and "2000" is held at 1023.
  entry.kilo = !kiloValue || *kiloValue <= 0 ? 10 : static_cast<int>(std::min<long long>(*kiloValue, 1023));
  entry.stop = flag(stop);
  entry.hygiene = flag(hygiene);
  return PackMicroProgramWord(entry);
}

int WaterPerKiloOfCell(const QString& cell, QString* heldCell) {
  const auto value = MicroWholeNumber(cell);
  // "abc" gives 11 without touching heldCell, and "300" gives 255 with heldCell set to "255".
  if (!value || *value <= 0) return 11;
  if (*value >= 256) {
    if (heldCell) *heldCell = QStringLiteral("255");
    return 255;
  }
  return static_cast<int>(*value);
}

void StoreProgramTable(TStringGridDraw& grid, int washer) {
  // At most rows 1..99 are stored, fewer when the grid is shorter.
  for (int r = 1; r < grid.RowCount() && r <= 99; ++r) {
    const QString recipe = grid.Cells(1, r).section(QLatin1Char(';'), 0, 0);
    const auto recipeNumber = MicroWholeNumber(recipe);
    // Only the part before ';' counts. When it is no number the recipe is 0, and it is held at
    // 0..255.
    SetMicroValue("ProgramRecipe", static_cast<std::uint32_t>(std::clamp<long long>(recipeNumber.value_or(0), 0, 255)), washer, r);
    SetMicroValue("ProgramKiloWord", ProgramWordOfCells(grid.Cells(2, r), grid.Cells(4, r), grid.Cells(5, r)), washer, r);
    QString held;
    SetMicroValue("ProgramWaterPerKilo", static_cast<std::uint32_t>(WaterPerKiloOfCell(grid.Cells(3, r), &held)), washer, r);
    // Only the l/w cell is corrected in the grid; the kilo, Stop and Hyg limits apply to the image
    // alone.
    if (!held.isEmpty()) grid.SetCells(3, r, held);
  }
}

// The Kilo bounds come from the washer's MinKilo and MaxKilo, and l/w is held at 10..255. In
// column 3, "300" returns "255" and "5" returns "10". Blank or unparsable cells, and Kilo bounds
// with high at 0 or below or under low, return nothing.
std::optional<QString> CheckProgramCell(int washer, int col, const QString& cell) {
  int low = 0, high = 0;
  switch (col) {
    case 2:
      low = static_cast<int>(MicroValue("MinKilo", washer));
      high = static_cast<int>(MicroValue("MaxKilo", washer));
      break;
    case 3: low = 10, high = 255; break;
    case 4:
    case 5: low = 0, high = 1; break;
    default: return std::nullopt;
  }
  if (high <= 0 || high < low) return std::nullopt;
  const auto value = ParseDosingValue(cell);
  if (!value || cell.trimmed().isEmpty()) return std::nullopt;
  if (*value > high) return QString::number(high);
  if (*value < low) return QString::number(low);
  return std::nullopt;
}

bool ApplyMicroStartProjectDefaults(TStringGridDraw& recipes, TStringGridDraw& programs, int washerShown) {
  const QString start = QDir(DataDir).filePath(QStringLiteral("macro_start.rec"));
  // Paths are compared cleaned and without regard to case.
  if (QDir::cleanPath(MicroProjectFilePath()).compare(QDir::cleanPath(start), Qt::CaseInsensitive) != 0) return false;
  SetMicroText("RecipeName", QString(), 1);
  recipes.SetCells(1, kMicroRecipeFirstRow, QString());
  for (int j = 0; j < 4; ++j) {
    SetMicroValue("RecipeValue", 0, 1, j);
    recipes.SetCells(kMicroFirstValueCol + j, kMicroRecipeFirstRow, QStringLiteral("0"));
  }
  SetMicroValue("ProgramRecipe", 1, 1, 1);
  SetMicroValue("ProgramKiloWord", PackMicroProgramWord({10, false, false}), 1, 1);
  // The shown program grid is updated only for washer 1, and only when it has row 1 and the Kilo
  // column.
  if (washerShown == 1 && programs.RowCount() > 1 && programs.ColCount() > 2) {
    programs.SetCells(1, 1, QStringLiteral("1;"));
    programs.SetCells(2, 1, QStringLiteral("10"));
  }
  for (int j : {0, 1}) {
    SetMicroValue("DosingColProdNo", 1, j);
    recipes.SetCells(kMicroFirstValueCol + j, 3, QStringLiteral("1"));
  }
  // Page 43 is flagged both in the MicroPageDirty array and through MarkMicroPageDirty.
  MicroPageDirty[43] = true;
  MarkMicroPageDirty(43);
  return true;
}
