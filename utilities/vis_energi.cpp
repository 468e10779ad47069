/*
 * A small window that reads the energy counters of MCU card 17 every two seconds while shown.
 * FormShow names the three rows from the card's input names and starts the timer. Each tick checks
 * contact with the card before reading, and closing stops the timer. The popup item turns the
 * first value into a money figure.
 */
#include "utilities/vis_energi.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <cmath>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "mcu/mcu12_commands.h"
#include "mcu/mcu_exchange.h"

TVisEnergi* VisEnergi = nullptr;

namespace {
const QString kVisEnergiTag = QStringLiteral("VisEnergi");
}  // namespace

TVisEnergi::TVisEnergi(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("VisEnergi"));
  VisEnergi = this;
  resize(320, 110);
  for (int k = 0; k < 3; ++k) {
    NamePanels[k] = new QLabel(this);
    // Labels are named Panel1..Panel6, names taking the odd numbers and values the even ones.
    NamePanels[k]->setObjectName(QStringLiteral("Panel%1").arg(2 * k + 1));
    NamePanels[k]->setGeometry(8, 8 + 32 * k, 180, 26);
    ValuePanels[k] = new QLabel(this);
    ValuePanels[k]->setObjectName(QStringLiteral("Panel%1").arg(2 * k + 2));
    ValuePanels[k]->setGeometry(196, 8 + 32 * k, 116, 26);
  }
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);
  PopupMenu1 = new QMenu(this);
  Spartkroner1 = PopupMenu1->addAction(QStringLiteral("Spart kroner"));
  Spartkroner1->setObjectName(QStringLiteral("Spartkroner1"));
  Spartkroner1->setCheckable(true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The menu item ticks itself (Spartkroner1Click); the values follow at the next reading.
}

TVisEnergi::~TVisEnergi() {
  if (VisEnergi == this) VisEnergi = nullptr;
}

void TVisEnergi::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TVisEnergi::closeEvent(QCloseEvent* event) {
  FormClose();
  TBasisForm::closeEvent(event);
}

void TVisEnergi::FormShow() {
  // Names come from the MCU17 section's Input27..Input29 keys. A missing key leaves its row
  // unnamed.
  for (int k = 0; k < 3; ++k)
    NamePanels[k]->setText(ReadVarFil(QStringLiteral("MCU17"), QStringLiteral("Input%1").arg(27 + k), QString()));
  Timer1->start();
}

void TVisEnergi::Timer1Timer() {
  // Reading only after Kontakt succeeds means a tick without contact leaves the values at their
  // last reading.
  if (Kontakt(kVisEnergiTag, McuComPort, kCard)) Oppdater();
}

void TVisEnergi::Oppdater() {
  std::array<std::uint32_t, 6> counters{};
  bool ok = false;
  LesTellere(kVisEnergiTag, McuComPort, kCard, counters, ok);
  if (!ok) return;
  // Only the first three of the six counters are shown, and a failed read changes none of them.
  // With "Spart kroner" checked, the first is multiplied by 0.65 and rounded: 1234 gives 802.1,
  // shown as 802.
  const double first = Spartkroner1->isChecked() ? std::nearbyint(counters[0] * 0.65) : counters[0];
  ValuePanels[0]->setText(QString::number(static_cast<long long>(first)));
  ValuePanels[1]->setText(QString::number(counters[1]));
  ValuePanels[2]->setText(QString::number(counters[2]));
}

void TVisEnergi::FormClose() { Timer1->stop(); }
