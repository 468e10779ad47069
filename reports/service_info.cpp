/*
 * Keeps a window of serviced outputs, one TService row per item, placed on one tab per MCU card;
 * each row reads its item through ReadServiceItem and writes changes back to the VarFil section
 * ServiceSection gives its index. TZovService builds its tabs and rows when it is shown,
 * TServiceValg edits the Visible flags of one card, TImageVelger writes a chosen spare-part
 * picture for a row and calls the row back, and TServiceInfoForm blinks a service reminder. Forms
 * are found through RegisteredFormOfClass, and an action whose form is not registered does
 * nothing. Editing and forcing outputs need AdminAccess.
 */
#include "reports/service_info.h"

#include "core/directories.h"
#include "core/date_time_utils.h"
#include "core/form_translation.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/text_window.h"
#include "mcu/mcu12_commands.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "reports/service_items.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tag SettUtgang receives with each output this window forces on or off.
const QString kServiceTag = QStringLiteral("ZovService");

// Part pictures are named by part number in BmpDir: part "4003" is BmpDir + "4003.jpg".
QString PartPicture(const QString& number) { return BmpDir + number + QStringLiteral(".jpg"); }

QToolButton* PictureButton(QWidget* parent, const QString& name, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  button->setIconSize(QSize(32, 32));
  return button;
}

// Null when no form of that class is registered or the registered one is not a Form.
template <typename Form>
Form* RegisteredOf(const char* className) {
  return qobject_cast<Form*>(RegisteredFormOfClass(QLatin1String(className)));
}

}  // namespace

// --- one row

TService::TService(int index, QWidget* parent) : QWidget(parent), index_(index) {
  // The row's object name is its VarFil section, so each row's name differs by its index.
  setObjectName(ServiceSection(index));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  Image1 = PictureButton(this, QStringLiteral("Image1"), QString());
  NesteService = new QLabel(this);
  NesteService->setObjectName(QStringLiteral("NesteService"));
  NesteService->setToolTip(QStringLiteral("Next service date"));
  IONavn = new QLabel(this);
  IONavn->setObjectName(QStringLiteral("IONavn"));
  IONavn->setToolTip(QStringLiteral("Output name"));
  MCUNr = new QLabel(this);
  MCUNr->setObjectName(QStringLiteral("MCUNr"));
  MCUNr->setToolTip(QStringLiteral("MCU number"));
  ReleNr = new QLabel(this);
  ReleNr->setObjectName(QStringLiteral("ReleNr"));
  ReleNr->setToolTip(QStringLiteral("Relay number"));
  ServTid = new QSpinBox(this);
  ServTid->setObjectName(QStringLiteral("ServTid"));
  // QSpinBox clamps setValue to 1–3, so a stored interval outside that range is shown clamped;
  // Show's filling_ guard keeps the clamped value from being written back.
  ServTid->setRange(1, 3);
  ServTid->setToolTip(QStringLiteral("Number of years between service"));
  LabelName = new QPushButton(this);
  LabelName->setObjectName(QStringLiteral("LabelName"));
  LabelName->setFlat(true);
  LabelName->setToolTip(QStringLiteral("Label on item itself (check your system or drawings)"));
  // The three part buttons are named Image2 to Image4 and stand for picture numbers 2 to 4;
  // LoadPart finds them at picture − 2.
  for (int p = 0; p < 3; ++p)
    Images[static_cast<std::size_t>(p)] = PictureButton(this, QStringLiteral("Image") + QString::number(p + 2), QString());
  ImageAv = PictureButton(this, QStringLiteral("ImageAv"), QStringLiteral("Click to force output ON"));
  ImageAv->setText(QStringLiteral("ON"));
  ImagePaa = PictureButton(this, QStringLiteral("ImagePaa"), QStringLiteral("Click to force output OFF"));
  ImagePaa->setText(QStringLiteral("OFF"));
  // Only ON is offered at first; ForceOutput swaps the two buttons after each accepted command.
  ImagePaa->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{Image1, NesteService, IONavn, MCUNr, ReleNr, ServTid, LabelName})
    row->addWidget(w);
  for (QToolButton* image : Images) row->addWidget(image);
  row->addWidget(ImageAv);
  row->addWidget(ImagePaa);
  row->addStretch();
  // A fixed height lets LagBilde place rows at multiples of kRowHeight without overlap.
  setFixedHeight(kRowHeight);

  connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
  connect(ServTid, &QSpinBox::valueChanged, this, [this] { ServTidChange(); });
  connect(LabelName, &QPushButton::clicked, this, [this] { LabelNameClick(); });
  for (int p = 0; p < 3; ++p)
    connect(Images[static_cast<std::size_t>(p)], &QToolButton::clicked, this, [this, p] { Image2Click(p + 2); });
  connect(ImageAv, &QToolButton::clicked, this, [this] { ImageAvClick(); });
  connect(ImagePaa, &QToolButton::clicked, this, [this] { ImagePaaClick(); });
}

bool TService::LoadPart(int picture, const QString& number) {
  // `picture` must be 2, 3 or 4; any other value indexes outside Images.
  QToolButton* image = Images[static_cast<std::size_t>(picture - 2)];
  const QString file = PartPicture(number);
  // A missing picture leaves the button's previous icon and tooltip and returns false; Show
  // ignores the result, Image2Click warns the user.
  if (!QFileInfo::exists(file)) return false;
  image->setIcon(QIcon(file));
  image->setToolTip(QStringLiteral("Item number:") + number);
  image->show();
  return true;
}

bool TService::Show(const QDate& today) {
  const ServiceItem item = ReadServiceItem(index_, today);
  card_ = item.card;
  output_ = item.output;
  // setValue below fires valueChanged; filling_ makes ServTidChange skip it so showing a row never
  // rewrites ServiceInt.
  filling_ = true;
  IONavn->setText(item.outputName);
  MCUNr->setText(QString::number(item.card));
  ReleNr->setText(QString::number(item.output));
  NesteService->setText(DateText(item.nextService));
  const bool due = ServiceItemDue(item, today);
  // The due sign appears only on due rows, and the result lets LagBilde raise ServiceDue.
  Image1->setVisible(due);
  ServTid->setValue(item.interval);
  for (int p = 0; p < 3; ++p) LoadPart(p + 2, item.images[static_cast<std::size_t>(p)]);
  LabelName->setText(item.label);
  filling_ = false;
  return due;
}

void TService::Image1Click() {
  if (!AdminAccess) return;
  // ConfirmService gives the next service date, which replaces the shown one, and the due sign
  // goes away at once.
  const QDate next = ConfirmService(index_, zov::Now());
  NesteService->setText(DateText(next));
  Image1->hide();
}

void TService::ServTidChange() {
  if (filling_) return;
  WriteVarFil(ServiceSection(index_), QStringLiteral("ServiceInt"), QString::number(ServTid->value()));
}

void TService::LabelNameClick() {
  if (!AdminAccess) return;
  // The button is lime while the dialog is open and gets its earlier style back whether the edit
  // is accepted or cancelled.
  const QString before = LabelName->styleSheet();
  LabelName->setStyleSheet(QStringLiteral("background: lime"));
  bool ok = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("Text Edit"),
                                             QStringLiteral("Insert new, or editer current text:"), QLineEdit::Normal,
                                             LabelName->text(), &ok);
  LabelName->setStyleSheet(before);
  // A cancel changes nothing; an accepted text, even an empty one, is shown and stored as
  // LabelName.
  if (!ok) return;
  LabelName->setText(text);
  WriteVarFil(ServiceSection(index_), QStringLiteral("LabelName"), text);
}

void TService::Image2Click(int picture) {
  if (!AdminAccess) return;
  TImageVelger* picker = RegisteredOf<TImageVelger>("TImageVelger");
  if (!picker) return;
  // QPointer makes the callback do nothing when the row was deleted before a part was chosen.
  const QPointer<TService> self(this);
  // The picker itself stores the part under "Image" + picture in this row's section; the callback
  // only loads the new picture and warns when its file is missing.
  picker->SetTarget(ServiceSection(index_), picture, [self, picture](int part) {
    if (!self) return;
    const QString number = QString::number(part);
    if (!self->LoadPart(picture, number))
      zov::ShowBox({PartPicture(number), QStringLiteral("File do not exist"), zov::BoxIcon::Warning});
  });
  picker->show();
  picker->raise();
}

void TService::ForceOutput(bool on) {
  if (!AdminAccess) return;
  bool ok = false;
  // The buttons change only when `ok` reports the command went through: after forcing ON, ImageAv
  // hides and ImagePaa shows so the next click forces OFF.
  SettUtgang(kServiceTag, McuComPort, card_, output_, on ? 1 : 0, ok);
  if (!ok) return;
  ImageAv->setVisible(!on);
  ImagePaa->setVisible(on);
}

void TService::ImageAvClick() { ForceOutput(true); }
void TService::ImagePaaClick() { ForceOutput(false); }

// --- the service window

TZovService::TZovService(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ZovService"));
  setWindowTitle(QStringLiteral("ZovService"));
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1, 1);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  ResetDate1 = PopupMenu1->addAction(QStringLiteral("Reset Date"));
  ResetDate1->setObjectName(QStringLiteral("ResetDate1"));
  ResetDate1->setCheckable(true);
  SetVisibleOutputs1 = PopupMenu1->addAction(QStringLiteral("Set Visible Outputs"));
  SetVisibleOutputs1->setObjectName(QStringLiteral("SetVisibleOutputs1"));
  ServiceBok = PopupMenu1->addAction(QStringLiteral("Service Book"));
  ServiceBok->setObjectName(QStringLiteral("ServiceBok"));
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(mapToGlobal(at));
  });
  connect(ResetDate1, &QAction::triggered, this, [this] { ResetDate1Click(); });
  connect(SetVisibleOutputs1, &QAction::triggered, this,
          [this] { SetVisibleOutputs1Click(PageControl1->isVisible() ? PageControl1->currentIndex() + 1 : 1); });
  connect(ServiceBok, &QAction::triggered, this, [this] { ServiceBokClick(); });
  // FormCreate: the window's place and size of the last time.
  const QString layoutSection = objectName();
  // Place and size come from the melbzovc section named after this window, defaulting to (50, 50)
  // and 900 × 600.
  setGeometry(ReadIniInt(QStringLiteral("melbzovc"), layoutSection, QStringLiteral("Left"), 50),
              ReadIniInt(QStringLiteral("melbzovc"), layoutSection, QStringLiteral("Top"), 50),
              ReadIniInt(QStringLiteral("melbzovc"), layoutSection, QStringLiteral("Width"), 900),
              ReadIniInt(QStringLiteral("melbzovc"), layoutSection, QStringLiteral("Height"), 600));
}

// At least one card is assumed even when NumberOfMCU1 is 0 or negative.
int TZovService::CardCount() const { return std::max(1, NumberOfMCU1.load()); }

QWidget* TZovService::AddMcuTab(int card) {
  auto* scroll = new QScrollArea(PageControl1);
  scroll->setObjectName(QStringLiteral("TabSheet") + QString::number(card));
  scroll->setWidgetResizable(true);
  auto* background = new QWidget(scroll);
  background->setObjectName(QStringLiteral("Bakgrunn") + QString::number(card));
  scroll->setWidget(background);
  PageControl1->addTab(scroll, QStringLiteral("MCU-") + QString::number(card));
  return background;
}

void TZovService::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TZovService::LagBilde() {
  // Tabs are made on the first show only, by the card count at that time; a later change of the
  // count adds no tabs.
  if (backgrounds_.empty()) {
    // One tab per card; with one card a single page without its tab bar.
    for (int card = 1; card <= CardCount(); ++card) backgrounds_.push_back(AddMcuTab(card));
    PageControl1->tabBar()->setVisible(CardCount() > 1);
  }
  const QDate today = zov::Now().date();
  // Rows start after those already made, so a later show only adds items that appeared since;
  // existing rows are reused.
  for (int i = static_cast<int>(rows_.size()) + 1; i <= ServiceItemCount(); ++i) {
    // Items fill cards in blocks of kServiceOutputsPerCard: item kServiceOutputsPerCard + 1 is the
    // first row of card 2.
    const int card = (i - 1) / kServiceOutputsPerCard + 1;
    // The first item whose card has no tab ends the loop, so no later item gets a row.
    if (card > static_cast<int>(backgrounds_.size())) break;
    auto* row = new TService(i, backgrounds_[static_cast<std::size_t>(card - 1)]);
    row->move(1, TService::kRowHeight * ((i - 1) % kServiceOutputsPerCard));
    rows_.push_back(row);
  }
  for (QWidget* background : backgrounds_)
    background->setMinimumHeight(TService::kRowHeight * kServiceOutputsPerCard + 2);
  for (TService* row : rows_)
    if (row->Show(today)) ServiceDue = true;
}

void TZovService::FormShow() {
  LagBilde();
  SetVisibleOutputs1->setVisible(CardCount() < 2);
  const QString due = BmpDir + QStringLiteral("verksted.bmp");
  const bool havePicture = QFileInfo::exists(due);
  for (TService* row : rows_) {
    // A missing Visible key shows the row.
    row->setVisible(ReadVarFilBool(ServiceSection(row->Index()), QStringLiteral("Visible"), true));
    // The workshop picture replaces the due sign's icon only on rows showing it, and only when
    // verksted.bmp exists.
    if (havePicture && row->Image1->isVisible()) row->Image1->setIcon(QIcon(due));
  }
}

void TZovService::ResetDate1Click() {
  ResetServiceDates(zov::Now().date());
  // Closing and showing again runs showEvent, so every row is read afresh with the reset dates;
  // the reminder window is then closed.
  ResetDate1->setChecked(true);
  close();
  show();
  if (auto* reminder = RegisteredOf<TServiceInfoForm>("TServiceInfoForm")) reminder->Closeserviceimage1Click();
}

void TZovService::SetVisibleOutputs1Click(int card) {
  TServiceValg* choice = RegisteredOf<TServiceValg>("TServiceValg");
  if (!choice) return;
  choice->SetCard(card);
  choice->show();
}

void TZovService::ServiceBokClick() { OpenTextWindow(ServiceLogFile()); }

void TZovService::PopupMenu1Popup() {
  ResetDate1->setVisible(AdminAccess);
  SetVisibleOutputs1->setVisible(CardCount() > 1);
}

// --- the output choice

TServiceValg::TServiceValg(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ServiceValg"));
  setWindowTitle(QStringLiteral("Outpus's ON/OFF"));
  auto* layout = new QVBoxLayout(this);
  ServiceListe = new QListWidget(this);
  ServiceListe->setObjectName(QStringLiteral("ServiceListe"));
  Button1 = new QPushButton(QStringLiteral("Save"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  layout->addWidget(ServiceListe, 1);
  layout->addWidget(Button1, 0, Qt::AlignRight);
  connect(ServiceListe, &QListWidget::itemChanged, this, [this] { Button1->setEnabled(true); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TServiceValg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TServiceValg::FormShow() {
  setWindowTitle(QStringLiteral("MCU:") + QString::number(card_));
  // Blocking signals while filling keeps itemChanged from enabling Save before the user changes
  // anything.
  const QSignalBlocker quiet(ServiceListe);
  ServiceListe->clear();
  const QDate today = zov::Now().date();
  for (int n = 1; n <= kServiceOutputsPerCard; ++n) {
    // Entry n of card c is item n + kServiceOutputsPerCard × (c − 1), the same index LagBilde
    // gives that row.
    const int index = n + kServiceOutputsPerCard * (card_ - 1);
    const ServiceItem item = ReadServiceItem(index, today);
    auto* entry = new QListWidgetItem(QString::number(n) + QLatin1Char(':') + item.outputName, ServiceListe);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(item.visible ? Qt::Checked : Qt::Unchecked);
  }
  Button1->setEnabled(false);
}

void TServiceValg::Button1Click() {
  // Every entry's Visible is written, changed or not, and Save stays disabled until the next
  // change.
  for (int n = 1; n <= ServiceListe->count(); ++n)
    WriteVarFil(ServiceSection(n + kServiceOutputsPerCard * (card_ - 1)), QStringLiteral("Visible"),
                BoolToText(ServiceListe->item(n - 1)->checkState() == Qt::Checked));
  Button1->setEnabled(false);
}

// --- the picture picker

const std::array<int, 16>& TImageVelger::PartNumbers() {
  // The first place holds kNoPart, then parts 4001 to 4015, laid out four to a row by the
  // constructor.
  static const std::array<int, 16> parts = {kNoPart, 4001, 4002, 4003, 4004, 4005, 4006, 4007,
                                            4008,    4009, 4010, 4011, 4012, 4013, 4014, 4015};
  return parts;
}

TImageVelger::TImageVelger(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("ImageVelger"));
  setWindowTitle(QStringLiteral("ImageVelger"));
  setMouseTracking(true);
  auto* grid = new QGridLayout(this);
  for (std::size_t i = 0; i < Pictures.size(); ++i) {
    const int part = PartNumbers()[i];
    QToolButton* picture = PictureButton(this, QStringLiteral("Image") + QString::number(i + 1), QString());
    picture->setText(QString::number(part));
    picture->setIconSize(QSize(64, 64));
    picture->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The part is kept on the button so the event filter can read it on hover.
    picture->setProperty("part", part);
    picture->installEventFilter(this);
    connect(picture, &QToolButton::clicked, this, [this, part] { Image1Click(part); });
    Pictures[i] = picture;
    grid->addWidget(picture, static_cast<int>(i / 4), static_cast<int>(i % 4));
  }
}

void TImageVelger::SetTarget(const QString& section, int picture, std::function<void(int part)> chosen) {
  section_ = section;
  picture_ = picture;
  chosen_ = std::move(chosen);
}

bool TImageVelger::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    const int part = watched->property("part").toInt();
    // The window's tooltip follows the hovered part, and is empty over kNoPart.
    setToolTip(part == kNoPart ? QString() : QString::number(part));
  }
  return QWidget::eventFilter(watched, event);
}

void TImageVelger::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TImageVelger::FormShow() {
  for (std::size_t i = 0; i < Pictures.size(); ++i) {
    const int part = PartNumbers()[i];
    const QString file = PartPicture(QString::number(part));
    // A part without a picture file keeps its button with only the number as text.
    if (QFileInfo::exists(file)) Pictures[i]->setIcon(QIcon(file));
    Pictures[i]->setToolTip((part == kNozzlePart ? QStringLiteral("(Nozzle) ") : QString()) +
                            QStringLiteral("Sparepart number: ") + QString::number(part));
  }
}

void TImageVelger::Image1Click(int part) {
  if (!AdminAccess) return;
  // The key is "Image" + the picture number set by SetTarget in that section, so SetTarget must
  // come before a click; the window closes before the callback runs.
  WriteVarFil(section_, QStringLiteral("Image") + QString::number(picture_), QString::number(part));
  close();
  if (chosen_) chosen_(part);
}

// --- the reminder

TServiceInfoForm::TServiceInfoForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ServiceInfoForm"));
  auto* layout = new QVBoxLayout(this);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  layout->addWidget(Image1);
  Timer1 = new QTimer(this);
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  PopupMenu1 = new QMenu(this);
  Closeserviceimage1 = PopupMenu1->addAction(QStringLiteral("Close Service image"));
  Closeserviceimage1->setObjectName(QStringLiteral("Closeserviceimage1"));
  connect(Closeserviceimage1, &QAction::triggered, this, [this] { Closeserviceimage1Click(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1Popup();
    PopupMenu1->popup(mapToGlobal(at));
  });
}

void TServiceInfoForm::ShowReminder(int kind) {
  // Only kind 1 shows the reminder; any other kind is ignored.
  if (kind != 1) return;
  setWindowTitle(QStringLiteral("ZOV-Service"));
  move(1, 1);
  // Starting from 0 makes the first Timer1Timer show picture 1; the timer then alternates 1 and 2
  // every 2 seconds.
  picture_ = 0;
  Timer1Timer();
  Image1->show();
  show();
  Timer1->start();
}

void TServiceInfoForm::Timer1Timer() {
  picture_ = picture_ == 1 ? 2 : 1;
  const QString file = BmpDir + QStringLiteral("service") + QString::number(picture_) + QStringLiteral(".bmp");
  if (QFileInfo::exists(file))
    Image1->setPixmap(QPixmap(file));
  else
    Image1->setText(picture_ == 1 ? QStringLiteral("SERVICE") : QString());
}

void TServiceInfoForm::PopupMenu1Popup() { Closeserviceimage1->setVisible(AdminAccess); }

// Also called from ResetDate1Click once the service dates are reset.
void TServiceInfoForm::Closeserviceimage1Click() {
  Timer1->stop();
  Image1->hide();
  close();
}

void ShowServiceReminder(int kind) {
  // ServiceDue is raised only when some item is due, and the reminder is shown only when its form
  // is registered.
  if (kind != 1 || !AnyServiceDue(zov::Now().date())) return;
  ServiceDue = true;
  if (auto* reminder = RegisteredOf<TServiceInfoForm>("TServiceInfoForm")) reminder->ShowReminder(kind);
}
