/*
 * Edits one product's settings in the Micro flash image in a modal Qt form. The constructor
 * creates one spin box or check box per setting through Spin and Check. Those helpers record each
 * widget in rows_ and wire its change signal to Changed. The form layout is then built from rows_,
 * with the high-viscosity rows moved into their own panel. Each showing of the form calls
 * LoadProduct, which reads every value for product_ under loading_, applies access rights and
 * visibility, and clears both change flags. SaveClick writes every widget back and saves the whole
 * image to the project file. OpenMicroProductSetup runs the form and returns the two flags.
 */
#include "micro/product_form.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rights.h"
#include "micro/flash_image.h"
#include "micro/project_files.h"

namespace {

// The column width SaveClick stores for an active product; ProductActive treats any nonzero width
// as active.
constexpr int kActiveWidth = 100;

// The active flag is kept in the product's grid column width rather than in a setting of its own,
// so any nonzero width counts as active.
bool ProductActive(int n) { return MicroValue("ProductGridColWidth", n) != 0; }

}  // namespace

TMicroProductForm::TMicroProductForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MicroProductForm"));
  auto* layout = new QVBoxLayout(this);
  SettingsArea = new QWidget(this);
  auto* form = new QFormLayout(SettingsArea);
  layout->addWidget(SettingsArea);

  // Active is hidden but still carries the product's active state from LoadProduct to SaveClick,
  // so every save rewrites the column width as 100 or 0.
  Active = Check("Active", "Active");
  Active->hide();
  OutPutNumber = Spin("OutPutNumber", "OutPut Number", 255, false);
  ProductWeight = Spin("ProductWeight", "Product weight", 255, false);
  TimeOut = Spin("TimeOut", "TimeOut in % of time", 255, false);
  // Spin's last argument picks the flag an edit sets: true marks secondChanged (bubble, WIPV
  // timer, viscosity), false marks productPageChanged; check boxes always mark productPageChanged.
  BubbleTreshold = Spin("BubbleTreshold", "BubbleTreshold", 255, true);
  BubbleExtraTimer = Spin("BubbleExtraTimer", "Bubble ExtraTimer", 255, true);
  BubbleSensitive = Spin("BubbleSensitive", "Bubble Sensitive", 255, true);
  PumpSpeed = Spin("PumpSpeed", "Pumpspeed (Max speed)", 255, false);
  LowLevelInput = Spin("LowLevelInput", "LowLevelInput", 255, false);
  ReversSignal = Check("ReversSignal", "Revers low level Signal");
  LowLevelDelay = Spin("LowLevelDelay", "LowlevelDelayTimer", 255, false);
  CalculateWater = Check("CalculateWater", "Calculate dosing for water");
  Wipv = Check("Wipv", "WIPV");
  WipvTimer = Spin("WipvTimer", "WIPV Timer (sec.)", 255, true);
  WaterAndDosing = Check("WaterAndDosing", "Water and dosing");
  HighViscosityPanel = new QWidget(SettingsArea);
  auto* viscosity = new QFormLayout(HighViscosityPanel);
  HighViscosity = Check("HighViscosity", "High viscosity product");
  // Viscosity is the only spin with a range above 255 (0..65535).
  Viscosity = Spin("Viscosity", "Product viscosity", 65535, true);
  // Rows are laid out in creation order. A spin box gets a label made from its tooltip caption. A
  // check box carries its own caption and takes a full-width row.
  for (QWidget* row : rows_) {
    QWidget* label = nullptr;
    if (auto* spin = qobject_cast<QSpinBox*>(row)) label = new QLabel(spin->toolTip(), SettingsArea);
    // HighViscosity and Viscosity go into HighViscosityPanel, so Synlig can hide both together
    // with the panel.
    if (row == HighViscosity || row == Viscosity) {
      row->setParent(HighViscosityPanel);
      if (label) label->setParent(HighViscosityPanel);
      label ? viscosity->addRow(label, row) : viscosity->addRow(row);
    } else {
      label ? form->addRow(label, row) : form->addRow(row);
    }
  }
  // The panel is appended after all other rows, so the viscosity pair always ends the form.
  form->addRow(HighViscosityPanel);

  NextButton = PlainButton(this, "NextButton", ">");
  SaveButton = PlainButton(this, "SaveButton", "Save");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NextButton);
  buttons->addWidget(SaveButton);
  layout->addLayout(buttons);
  ShowAllProductValves = new QAction(QStringLiteral("Show All Product valves"), this);
  ShowAllProductValves->setCheckable(true);
  addAction(ShowAllProductValves);
  // The "Show All Product valves" action is reached from the form's right-click menu; NextClick
  // reads its checked state.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(NextButton, &QPushButton::clicked, this, &TMicroProductForm::NextClick);
  connect(SaveButton, &QPushButton::clicked, this, &TMicroProductForm::SaveClick);
}

// Creates a spin box ranged 0..high whose caption is kept as its tooltip; the constructor later
// turns that tooltip into the row label.
QSpinBox* TMicroProductForm::Spin(const char* name, const char* caption, int high, bool second) {
  auto* spin = new QSpinBox(SettingsArea);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setToolTip(QString::fromLatin1(caption));
  spin->setRange(0, high);
  // LoadProduct's setValue calls also emit valueChanged; Changed ignores them through loading_.
  connect(spin, &QSpinBox::valueChanged, this, [this, second] { Changed(second); });
  rows_.push_back(spin);
  return spin;
}

QCheckBox* TMicroProductForm::Check(const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), SettingsArea);
  box->setObjectName(QString::fromLatin1(name));
  connect(box, &QCheckBox::toggled, this, [this] { Changed(false); });
  rows_.push_back(box);
  return box;
}

// Ignored while loading_. Otherwise it sets one of the two flags and enables Save. A flag stays
// set until the next LoadProduct, including after a save.
void TMicroProductForm::Changed(bool second) {
  if (loading_) return;
  (second ? secondChanged : productPageChanged) = true;
  SaveButton->setEnabled(true);
}

void TMicroProductForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Reloading on every showing opens the form on the image's current values for product_, which
  // drops unsaved edits from an earlier showing.
  LoadProduct();
}

void TMicroProductForm::LoadProduct() {
  const int n = product_;
  // loading_ must be set before the setValue and setChecked calls so their signals do not mark the
  // product changed. It is cleared only at the very end, after Synlig.
  loading_ = true;
  // For example, product 3 named " Soap " gives the title "Product :3 (Soap)".
  setWindowTitle(QStringLiteral("Product :") + QString::number(n) + QStringLiteral(" (") +
                 MicroProductName(n).trimmed() + QStringLiteral(")"));
  Active->setChecked(ProductActive(n));
  // QSpinBox clamps setValue to its range, so a stored value above a spin's maximum is shown, and
  // later saved, as that maximum.
  OutPutNumber->setValue(static_cast<int>(MicroValue("ProductOutPutNo", n)));
  ProductWeight->setValue(static_cast<int>(MicroValue("ProductWeight", n)));
  TimeOut->setValue(static_cast<int>(MicroValue("TimeoutPercent", n)));
  BubbleTreshold->setValue(static_cast<int>(MicroValue("BubbleTreshold", n)));
  BubbleExtraTimer->setValue(static_cast<int>(MicroValue("BubbleExtraTimer", n)));
  BubbleSensitive->setValue(static_cast<int>(MicroValue("Sensitive", n)));
  PumpSpeed->setValue(static_cast<int>(MicroValue("ProductAOut", n)));
  LowLevelInput->setValue(static_cast<int>(MicroValue("LowLevelInput", n)));
  ReversSignal->setChecked(MicroValue("ReversSignal", n) != 0);
  LowLevelDelay->setValue(static_cast<int>(MicroValue("DelayTimer", n)));
  CalculateWater->setChecked(MicroValue("CalculateWater", n) != 0);
  Wipv->setChecked(MicroValue("WIPVUnit", n) != 0);
  WipvTimer->setValue(static_cast<int>(MicroValue("WIPVTimer", n)));
  WaterAndDosing->setChecked(MicroValue("PumpAndWaterflush", n) != 0);
  HighViscosity->setChecked(MicroValue("HighViscosity", n) != 0);
  Viscosity->setValue(static_cast<int>(MicroValue("Viscosity", n)));

  SettingsArea->setEnabled(true);
  // Most fields need administrator access. TimeOut and BubbleExtraTimer also open with the
  // calibrate right. OutPutNumber opens only with constructor access.
  const bool admin = AdminAccess;
  for (QWidget* w : {static_cast<QWidget*>(ProductWeight), static_cast<QWidget*>(Active),
                     static_cast<QWidget*>(PumpSpeed), static_cast<QWidget*>(LowLevelInput),
                     static_cast<QWidget*>(ReversSignal), static_cast<QWidget*>(LowLevelDelay),
                     static_cast<QWidget*>(BubbleTreshold), static_cast<QWidget*>(BubbleSensitive),
                     static_cast<QWidget*>(CalculateWater), static_cast<QWidget*>(Wipv),
                     static_cast<QWidget*>(WipvTimer), static_cast<QWidget*>(WaterAndDosing),
                     static_cast<QWidget*>(HighViscosity)})
    w->setEnabled(admin);
  TimeOut->setEnabled(admin || RightCalibrate);
  BubbleExtraTimer->setEnabled(admin || RightCalibrate);
  OutPutNumber->setEnabled(ConstructorAccess);
  // Save stays disabled until the first real edit. The flags are reset here, so a product loaded
  // by NextClick starts out unchanged.
  SaveButton->setEnabled(false);
  productPageChanged = secondChanged = false;
  // Next is disabled only on product 14.
  NextButton->setEnabled(n < kProducts);
  // Synlig runs after the rights are applied, so its PumpSpeed rule wins: the field is disabled on
  // system type 2 or lower even for an administrator.
  Synlig();
  loading_ = false;
}

// Shows or hides fields by station-wide image values, which are read without a product index.
void TMicroProductForm::Synlig() {
  // The bubble fields appear only when "BoubleActive" is exactly 1.
  const bool bubbles = MicroValue("BoubleActive") == 1;
  for (QWidget* w : {static_cast<QWidget*>(BubbleTreshold), static_cast<QWidget*>(BubbleExtraTimer),
                     static_cast<QWidget*>(BubbleSensitive)})
    w->setVisible(bubbles);
  // The pump speed is the inverter's: only systems above type 2 have one per product.
  if (MicroValue("System1") <= 2) PumpSpeed->setEnabled(false);
  // Fields hidden here are still written by SaveClick with the values LoadProduct gave them.
  const bool hardware = MicroValue("HardwareVersion") > 1;
  WaterAndDosing->setVisible(hardware);
  HighViscosityPanel->setVisible(hardware);
}

// With the action unchecked, it skips inactive products and wraps to product 1 when none follows,
// loading product 1 even if it is inactive. For example, on product 5 with 6..14 inactive, n
// climbs to 15 and becomes 1. With the action checked, n is simply the next number.
void TMicroProductForm::NextClick() {
  int n = product_ + 1;
  if (!ShowAllProductValves->isChecked()) {
    while (n <= kProducts && !ProductActive(n)) ++n;
    if (n > kProducts) n = 1;
  }
  // Reached only with the action checked: from product 14, n is 15 and nothing changes.
  if (n > kProducts) return;
  product_ = n;
  // Unsaved edits to the product being left are dropped, and the change flags are reset by the
  // load.
  LoadProduct();
}

// Writes every field of the form to product_, hidden and disabled ones included, then saves the
// whole image, not only this product, to the project file.
void TMicroProductForm::SaveClick() {
  const int n = product_;
  // The active state is stored as a column width: 100 when checked, 0 when not.
  SetMicroValue("ProductGridColWidth", Active->isChecked() ? kActiveWidth : 0, n);
  SetMicroValue("ProductOutPutNo", static_cast<std::uint32_t>(OutPutNumber->value()), n);
  SetMicroValue("ProductWeight", static_cast<std::uint32_t>(ProductWeight->value()), n);
  SetMicroValue("TimeoutPercent", static_cast<std::uint32_t>(TimeOut->value()), n);
  SetMicroValue("BubbleTreshold", static_cast<std::uint32_t>(BubbleTreshold->value()), n);
  SetMicroValue("BubbleExtraTimer", static_cast<std::uint32_t>(BubbleExtraTimer->value()), n);
  SetMicroValue("Sensitive", static_cast<std::uint32_t>(BubbleSensitive->value()), n);
  SetMicroValue("ProductAOut", static_cast<std::uint32_t>(PumpSpeed->value()), n);
  SetMicroValue("LowLevelInput", static_cast<std::uint32_t>(LowLevelInput->value()), n);
  SetMicroValue("ReversSignal", ReversSignal->isChecked() ? 1 : 0, n);
  SetMicroValue("DelayTimer", static_cast<std::uint32_t>(LowLevelDelay->value()), n);
  SetMicroValue("CalculateWater", CalculateWater->isChecked() ? 1 : 0, n);
  SetMicroValue("WIPVUnit", Wipv->isChecked() ? 1 : 0, n);
  SetMicroValue("WIPVTimer", static_cast<std::uint32_t>(WipvTimer->value()), n);
  SetMicroValue("PumpAndWaterflush", WaterAndDosing->isChecked() ? 1 : 0, n);
  SetMicroValue("HighViscosity", HighViscosity->isChecked() ? 1 : 0, n);
  SetMicroValue("Viscosity", static_cast<std::uint32_t>(Viscosity->value()), n);
  SaveMicroImage(MicroProjectFilePath());
  SaveButton->setEnabled(false);
}

// A product outside 1..14 returns the result as default-constructed, without showing the form.
MicroProductSetupResult OpenMicroProductSetup(int product) {
  MicroProductSetupResult result;
  if (product < 1 || product > TMicroProductForm::kProducts) return result;
  TMicroProductForm form;
  form.SetProduct(product);
  // exec() blocks until the form closes; its showing triggers LoadProduct.
  form.exec();
  // The flags cover edits made since the last product load, so after Next they describe only the
  // product shown last.
  result.productPageChanged = form.productPageChanged;
  result.chartChanged = form.secondChanged;
  return result;
}
