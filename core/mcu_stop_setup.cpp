/*
 * Shows one checkable item per MCU card and converts between the ticks and the comma-separated
 * Selection text. Each show rebuilds the ticks from Selection, and the button writes the ticked
 * numbers back and accepts.
 */
#include "core/mcu_stop_setup.h"

#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/global_settings.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"

TMCUStopSetup* MCUStopSetup = nullptr;

TMCUStopSetup::TMCUStopSetup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MCUStopSetup"));
  MCUList = new QListWidget(this);
  MCUList->setObjectName(QStringLiteral("MCUList"));
  Panel1 = new QPushButton(QStringLiteral("Insert MCU"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MCUList, 1);
  layout->addWidget(Panel1);
  resize(180, 300);
  connect(Panel1, &QPushButton::clicked, this, &TMCUStopSetup::Panel1Click);
  FormCreate();
  // The global points at the last constructed instance. The destructor clears it only while it
  // still points here.
  MCUStopSetup = this;
}

TMCUStopSetup::~TMCUStopSetup() {
  if (MCUStopSetup == this) MCUStopSetup = nullptr;
}

void TMCUStopSetup::FormCreate() {
  // The item count is fixed at construction, so cards configured later do not appear.
  const int count = NumberOfMCU1.load();
  for (int n = 1; n <= count; ++n) {
    auto* item = new QListWidgetItem(QStringLiteral("MCU:") + QString::number(n), MCUList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TMCUStopSetup::FormShow() {
  setWindowTitle(Title);
  // Ticks are cleared first, so a card left out of Selection ends up unticked. Fields that are not
  // numbers or lie outside 1..count are skipped: with four cards, "2,x,9" ticks card 2 only.
  for (int i = 0; i < MCUList->count(); ++i) MCUList->item(i)->setCheckState(Qt::Unchecked);
  QString rest = Selection, field;
  while (!rest.isEmpty()) {
    TakeFieldBy(QLatin1Char(','), rest, field);
    int k = 0;
    if (!TextToInt(field, &k)) k = 0;
    if (k >= 1 && k <= MCUList->count()) MCUList->item(k - 1)->setCheckState(Qt::Checked);
  }
}

void TMCUStopSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TMCUStopSetup::Panel1Click() {
  QStringList ticked;
  for (int i = 0; i < MCUList->count(); ++i)
    if (MCUList->item(i)->checkState() == Qt::Checked) ticked << QString::number(i + 1);
  // Numbers are in ascending order with no spaces, so ticked cards 1, 3 and 4 give "1,3,4". With
  // nothing ticked, Selection is empty.
  Selection = ticked.join(QLatin1Char(','));
  accept();
}
