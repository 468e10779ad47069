/*
 * Edits the eleven steps of one output's speed curve in a table, converting between card bytes and
 * whole percentages unless Raw is set. The constructor registers an opener in EnergyWindows, and
 * the destructor removes it again. Open stores the card address, output and mode, then shows or
 * refreshes the window. FormShow clears the values and leaves only reading enabled; a good read
 * fills the table and enables saving, and a good save enables reading again. The pop-up menu
 * copies the shown cells to or from the card's MCU section of the settings file.
 */
#include "utilities/pump_chart.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/mcu3_commands.h"
#include "utilities/energy_window_hooks.h"

TPumpChart* PumpChart = nullptr;

namespace {
const QString kPumpChartTag = QStringLiteral("PumpChart");
}  // namespace

TPumpChart::TPumpChart(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("PumpChart"));
  PumpChart = this;
  resize(300, 330);
  // Row 0 holds the column headings, and rows 1 to 11 hold the steps.
  Grid = new QTableWidget(kSteps + 1, 2, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // Twelve rows of 24 pixels plus a small margin show the whole table without scrolling.
  Grid->setGeometry(8, 8, 170, 12 * 24 + 4);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  for (int r = 0; r <= kSteps; ++r) {
    Grid->setRowHeight(r, 24);
    for (int c = 0; c < 2; ++c) Grid->setItem(r, c, new QTableWidgetItem);
  }
  HighLabel = new QLabel(QStringLiteral("<- Threshold High"), this);
  HighLabel->setObjectName(QStringLiteral("HighLabel"));
  LowLabel = new QLabel(QStringLiteral("<- Threshold Low"), this);
  LowLabel->setObjectName(QStringLiteral("LowLabel"));
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 300, 100, 22);
  Panel4 = new QLabel(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setGeometry(112, 300, 180, 22);
  LesFraMCU = new QPushButton(QStringLiteral("Read-MCU"), this);
  LesFraMCU->setObjectName(QStringLiteral("LesFraMCU"));
  LesFraMCU->setGeometry(186, 220, 100, 28);
  LagreTilMCU = new QPushButton(QStringLiteral("Save-MCU"), this);
  LagreTilMCU->setObjectName(QStringLiteral("LagreTilMCU"));
  LagreTilMCU->setGeometry(186, 254, 100, 28);
  PopupMenu1 = new QMenu(this);
  ReadFromFile = PopupMenu1->addAction(QStringLiteral("Read From File"));
  SaveToFile = PopupMenu1->addAction(QStringLiteral("Save to File"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
  connect(LesFraMCU, &QPushButton::clicked, this, [this] { LesFraMCUClick(); });
  connect(LagreTilMCU, &QPushButton::clicked, this, [this] { LagreTilMCUClick(); });
  connect(ReadFromFile, &QAction::triggered, this, [this] { ReadFromFileClick(); });
  connect(SaveToFile, &QAction::triggered, this, [this] { SaveToFileClick(); });
  // Callers of the hook say whether they want percent; Open takes the opposite, raw.
  EnergyWindows().openPumpChart = [this](int address, int output, bool percent, const QString& keyword) {
    Open(address, output, !percent, keyword);
  };
}

TPumpChart::~TPumpChart() {
  if (PumpChart == this) PumpChart = nullptr;
  EnergyWindows().openPumpChart = nullptr;
}

void TPumpChart::Open(int address, int output, bool raw, const QString& keyword) {
  Address = address;
  Output = output;
  Raw = raw;
  Keyword = keyword;
  // A window that is already visible gets no new show event, so FormShow is called directly to
  // refresh the title and clear the old values.
  if (isVisible()) FormShow();
  else show();
}

void TPumpChart::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TPumpChart::FormShow() {
  setWindowTitle(QStringLiteral("MCUCh:") + QString::number(Address) + QStringLiteral(". Aout:") +
                 QString::number(Output) + QLatin1Char(' ') + Keyword);
  Panel1->setText(QStringLiteral("MCU:") + QString::number(Address));
  Grid->item(0, 0)->setText(TranslateFormText(this, 21, QStringLiteral("Step")));
  Grid->item(0, 1)->setText(TranslateFormText(this, 22, QStringLiteral("% Value")));
  // The card's raw curve runs from its low threshold at the top; in percent the top step is
  // the high one.
  HighLabel->setGeometry(186, Raw ? 176 : 21, 110, 20);
  LowLabel->setGeometry(186, Raw ? 21 : 176, 110, 20);
  for (int r = 1; r <= kSteps; ++r) {
    // The steps are labelled from "#:00" to "#:10".
    Grid->item(r, 0)->setText(QStringLiteral("#:") + QStringLiteral("%1").arg(r - 1, 2, 10, QLatin1Char('0')));
    Grid->item(r, 1)->setText(QString());
  }
  // Saving stays off until a read or a file load has filled the values.
  LagreTilMCU->setEnabled(false);
  LesFraMCU->setEnabled(true);
}

QString TPumpChart::ShownValue(std::uint8_t byte, bool raw) {
  if (raw) return QString::number(byte);
  // Rounds to nearest: byte 128 gives 50.2 and shows 50, and byte 255 shows 100.
  return QString::number(static_cast<int>(std::nearbyint(byte * 100 / 255.0)));
}

std::uint8_t TPumpChart::CardByte(const QString& cell, bool raw) {
  int value = 0;
  // A cell that is not a whole number is sent as 0.
  if (!TextToInt(cell.trimmed(), &value)) return 0;
  // A raw value keeps only its low eight bits, so 300 is sent as 44.
  if (raw) return static_cast<std::uint8_t>(value);
  // value × 2.55 in whole hundredths, so 50 % is exactly 127.5 and goes to the even 128.
  const double scaled = std::nearbyint(value * 255 / 100.0);
  // A percentage outside the byte range sends 0: 101 scales to 257.55, rounds to 258 and becomes
  // 0.
  return scaled > 255 || scaled < 0 ? 0 : static_cast<std::uint8_t>(scaled);
}

void TPumpChart::LesFraMCUClick() {
  // The same card call serves reading and saving. Here only the output number is set, and the
  // card's reply fills held.
  std::array<std::uint8_t, 12> request{};
  request[0] = static_cast<std::uint8_t>(Output);
  std::array<std::uint8_t, 12> held{};
  bool ok = false;
  MCU3AnalogOutScalerValues(kPumpChartTag, McuComPort, Address, request, held, ok);
  // On failure the cells are left as they were, saving stays off and reading can be tried again.
  if (!ok) {
    Panel4->setText(QStringLiteral("Error reading. MCU:") + QString::number(Address));
    LagreTilMCU->setEnabled(false);
    LesFraMCU->setEnabled(true);
    return;
  }
  // held[0] is not shown; held[1] to held[11] are the steps.
  for (int r = 1; r <= kSteps; ++r) Grid->item(r, 1)->setText(ShownValue(held[r], Raw));
  Panel4->setText(QStringLiteral("MCU Flash Chart reading Ok"));
  LagreTilMCU->setEnabled(true);
  LesFraMCU->setEnabled(false);
}

void TPumpChart::LagreTilMCUClick() {
  std::array<std::uint8_t, 12> request{};
  request[0] = static_cast<std::uint8_t>(Output);
  for (int r = 1; r <= kSteps; ++r) request[r] = CardByte(Grid->item(r, 1)->text(), Raw);
  std::array<std::uint8_t, 12> held{};
  bool ok = false;
  MCU3AnalogOutScalerValues(kPumpChartTag, McuComPort, Address, request, held, ok);
  Panel4->setText(ok ? QStringLiteral("MCU Flash Chart saving Ok")
                     : QStringLiteral("Error reading. MCU:") + QString::number(Address));
  // After a failed save, saving stays enabled so it can be tried again.
  LesFraMCU->setEnabled(ok);
  LagreTilMCU->setEnabled(!ok);
}

QString TPumpChart::Key(int row) const {
  // Output 2 and row 5 give the key "A2PumpScaler5", kept in the section of the card's address,
  // such as MCU33.
  return QStringLiteral("A") + QString::number(Output) + QStringLiteral("PumpScaler") + QString::number(row);
}

void TPumpChart::ReadFromFileClick() {
  const IniSectionValues values = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(Address));
  // A missing key shows "100" in either mode. The loaded values can then be saved to the card, and
  // the read button keeps its state.
  for (int r = 1; r <= kSteps; ++r) Grid->item(r, 1)->setText(values.Text(Key(r), QStringLiteral("100")));
  LagreTilMCU->setEnabled(true);
}

void TPumpChart::SaveToFileClick() {
  std::vector<std::pair<QString, QString>> entries;
  // The cells are stored as shown, so a file saved in percent mode holds percentages and one saved
  // in raw mode holds bytes.
  for (int r = 1; r <= kSteps; ++r) entries.emplace_back(Key(r), Grid->item(r, 1)->text());
  WriteVarFilKeys(QStringLiteral("MCU") + QString::number(Address), entries);
}
