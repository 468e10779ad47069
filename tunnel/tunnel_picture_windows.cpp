/*
 * Two modal windows: one shows a check mark for each module of a tunnel and stores them as
 * ModuleVisible keys, and the other shows two press pictures and returns the name of the one
 * clicked. Each constructor makes the first instance built the global pointer, and its destructor
 * clears that pointer only if it holds that same instance. In the module window, Vis sets the
 * tunnel, FormShow rebuilds the list from that tunnel's section, and Save stays disabled until the
 * user changes a mark.
 */
#include "tunnel/tunnel_picture_windows.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/utilities.h"
#include "tunnel/cbw_tables.h"
#include "washer/click_filter.h"

TKammerValg* KammerValg = nullptr;
TPresseValgForm* PresseValgForm = nullptr;

TKammerValg::TKammerValg(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("KammerValg"));
  setWindowTitle(QStringLiteral("Module's ON/OFF"));
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  CheckListBox1->setGeometry(8, 8, 184, 300);
  Save = PlainButton(this, "Save", "Save");
  Save->setGeometry(8, 316, 90, 25);
  Save->setEnabled(false);
  connect(Save, &QPushButton::clicked, this, &TKammerValg::SaveClick);
  // filling_ stops the itemChanged signals raised while FormShow adds items and sets their check
  // states, so only a user's click enables Save.
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
    if (!filling_) Save->setEnabled(true);
  });
  resize(200, 350);
  if (!KammerValg) KammerValg = this;
}

TKammerValg::~TKammerValg() {
  if (KammerValg == this) KammerValg = nullptr;
}

void TKammerValg::FormShow() {
  filling_ = true;
  CheckListBox1->clear();
  const IniSectionValues settings = IniSectionValues::VarFil(TunnelSection(tunnel_));
  // The tunnel is clamped to 0..kMaxTunnels before it indexes the array, and the count is clamped
  // to 0..kMaxTunnelModules, so a negative count gives an empty list.
  const int count = std::clamp(TunnelModuleCount[std::clamp(tunnel_, 0, kMaxTunnels)].load(), 0, kMaxTunnelModules);
  for (int m = 1; m <= count; ++m) {
    auto* item = new QListWidgetItem(QString::number(m) + QStringLiteral(": Module:") + QString::number(m) + QLatin1Char('.'),
                                     CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A module with no stored key is shown checked.
    item->setCheckState(settings.Bool(QStringLiteral("ModuleVisible") + QString::number(m), true) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
  }
  Save->setEnabled(false);
  filling_ = false;
}

void TKammerValg::Vis(int tunnel) {
  tunnel_ = tunnel;
  FormShow();
  exec();
}

void TKammerValg::SaveClick() {
  // Row i stands for module i+1, the same numbering FormShow uses, so the third row writes
  // ModuleVisible3.
  std::vector<std::pair<QString, QString>> marks;
  for (int i = 0; i < CheckListBox1->count(); ++i)
    marks.emplace_back(QStringLiteral("ModuleVisible") + QString::number(i + 1),
                       BoolToText(CheckListBox1->item(i)->checkState() == Qt::Checked));
  WriteVarFilKeys(TunnelSection(tunnel_), marks);
}

TPresseValgForm::TPresseValgForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("PresseValgForm"));
  QLabel** images[2] = {&Image1, &Image2};
  for (int i = 0; i < 2; ++i) {
    auto* image = *images[i] = new QLabel(this);
    image->setObjectName(QStringLiteral("Image") + QString::number(i + 1));
    image->setScaledContents(true);
    image->setGeometry(4 + i * 88, 4, 80, 109);
    image->setCursor(Qt::PointingHandCursor);
    OnLeftClick(image, [this, i] { ImageClick(i); });
  }
  resize(184, 120);
  if (!PresseValgForm) PresseValgForm = this;
}

TPresseValgForm::~TPresseValgForm() {
  if (PresseValgForm == this) PresseValgForm = nullptr;
}

QString TPresseValgForm::PictureName(int index) {
  return QStringLiteral("Press") + QString::number(index + 1);
}

QString TPresseValgForm::Pick() {
  // It is cleared first so that closing the window without a click returns an empty name and not
  // an earlier pick.
  pickedName.clear();
  Image1->clear();
  Image2->clear();
  LoadControlBitmap(Image1, PictureName(0));
  LoadControlBitmap(Image2, PictureName(1));
  exec();
  return pickedName;
}

// Index 0 gives Press1 and index 1 gives Press2; accept ends the exec inside Pick, which then
// returns the name.
void TPresseValgForm::ImageClick(int index) {
  pickedName = PictureName(index);
  accept();
}
