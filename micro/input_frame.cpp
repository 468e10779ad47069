/*
 * Shows the master card's 16 inputs as a check list on the process picture. The captions are laid
 * down in layers by LoadInputNames, each later layer overwriting the one before: bare numbers,
 * then the inputs the flash image wires, then drum-pipe products, then names users stored.
 * ShowInputs mirrors a bit mask onto the checks. InnClick stores a new name in VarFil, where the
 * next LoadInputNames picks it up.
 */
#include "micro/input_frame.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <string_view>
#include <utility>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/translation.h"
#include "micro/flash_image.h"

namespace {

constexpr int kInputs = 16;
constexpr int kDrumPipeProducts = 12;

QString InputKey(int n) { return QStringLiteral("Input") + QString::number(n); }

}  // namespace

TInputFrame::TInputFrame(QWidget* parent) : QGroupBox(QStringLiteral("Inputs"), parent) {
  setObjectName(QStringLiteral("InputFrame"));
  Inn = new QListWidget(this);
  Inn->setObjectName(QStringLiteral("Inn"));
  for (int n = 1; n <= kInputs; ++n) {
    QString text = QStringLiteral("In-") + QString::number(n);
    if (n == 13) text = QStringLiteral("CNT");
    if (n == 15) text = QStringLiteral("Emergency");
    auto* item = new QListWidgetItem(text, Inn);
    // Not user-checkable, so a click never toggles a check; only ShowInputs sets them.
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(Qt::Unchecked);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Inn);
  connect(Inn, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { InnClick(Inn->row(item)); });
}

void TInputFrame::LoadInputNames() {
  // Drops the constructor's captions ("CNT", "Emergency") before the wired names go on.
  for (int n = 1; n <= kInputs; ++n) Inn->item(n - 1)->setText(QString::number(n));
  auto name = [this](int input, const QString& text) {
    // A field of 0 (not wired) or one above 16 names no item.
    if (input >= 1 && input <= kInputs)
      Inn->item(input - 1)->setText(QString::number(input) + QStringLiteral(": ") + text);
  };
  // In this order: a later one on the same input replaces an earlier one.
  const std::pair<std::string_view, const char*> wired[] = {{"PumpTubeLeakage", "PumpTubeLeakage"},
                                                            {"EmergencyStop", "Emergency"},
                                                            {"CounterInput1", "Dosing CNT"},
                                                            {"PositionSignal", "Pump in pos"},
                                                            {"InverterSignal", "Inverter error"}};
  for (const auto& [field, text] : wired)
    name(static_cast<int>(MicroValue(field)), TranslateText(QString::fromLatin1(text)));
  // Drum-pipe product d names input d itself when both its drum-pipe and low-level inputs are set:
  // product 3 gives "3: DP - " and its name, replacing any wired name on input 3.
  for (int d = 1; d <= kDrumPipeProducts; ++d)
    if (MicroValue("DrumPipeInput", d) != 0 && MicroValue("LowLevelInput", d) != 0)
      Inn->item(d - 1)->setText(QString::number(d) + QStringLiteral(": DP - ") + MicroProductName(d));
  for (int n = 1; n <= kInputs; ++n) {
    const QString given = ReadVarFil(QStringLiteral("ZovMicro"), InputKey(n), QString());
    // A stored name replaces the whole caption, the number included; an empty one leaves the
    // caption as it is.
    if (!given.isEmpty()) Inn->item(n - 1)->setText(given);
  }
}

void TInputFrame::ShowInputs(std::uint16_t bits) {
  // Bit 0 is input 1: 0x0005 checks inputs 1 and 3 and clears all the others.
  for (int i = 0; i < kInputs; ++i) Inn->item(i)->setCheckState((bits & (1u << i)) != 0 ? Qt::Checked : Qt::Unchecked);
}

void TInputFrame::InnClick(int index) {
  // Without the common prompt form nothing can be asked, so the click is ignored.
  if (index < 0 || index >= kInputs || AskForm == nullptr) return;
  // The names are part of the plant's set-up: not for every operator who sees the picture.
  if (!AdminAccess && !RightRenameIO) return;
  QString answer = Inn->item(index)->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Name of actual I/O: ")), answer, ok,
               false);
  // Cancel keeps the old caption; otherwise the name is saved under the same "Input" + n key that
  // LoadInputNames reads.
  if (!ok) return;
  Inn->item(index)->setText(answer);
  WriteVarFil(QStringLiteral("ZovMicro"), InputKey(index + 1), answer);
}
