/*
 * Implements the stop-table and text-edit dialogs of the trouble set-up window. Each constructor
 * stores its window in the global pointer, and its destructor clears that pointer only while it
 * still names this window. EditMask and EditText store the value to edit and run the dialog
 * modally. FormShow copies that value into the controls when the program opens the window. The
 * caller gets the stored value back unless the accepting button replaced it.
 */
#include "supervision/trobbel_setups_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/form_translation.h"
#include "core/global_settings.h"

TStopForm* StopForm = nullptr;
TSMSMessage* SMSMessage = nullptr;

namespace {

// Bits 0..30 mark items; bit 31 is the sign of the mask.
constexpr int kStopMaskItemBits = 31;

}  // namespace

TStopForm::TStopForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("StopForm"));
  CheckListBox1 = new QListWidget(this);
  CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
  Button1 = new QPushButton(QStringLiteral("Calculate"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckListBox1, 1);
  layout->addWidget(Button1);
  resize(200, 360);
  connect(Button1, &QPushButton::clicked, this, &TStopForm::Button1Click);
  FormCreate();
  StopForm = this;
}

TStopForm::~TStopForm() {
  // A newer window may already have replaced the global, so only a matching one is cleared.
  if (StopForm == this) StopForm = nullptr;
}

void TStopForm::FormCreate() {
  const int washers = NumberOfWashers.load();
  const int tunnels = NumberOfTunnels.load();
  // Washers come first, then tunnels: with 2 washers and 1 tunnel the items are Machine:1,
  // Machine:2, Tunnel:1, at indexes 0, 1 and 2.
  for (int i = 0; i < washers + tunnels; ++i) {
    const QString text = i < washers ? QStringLiteral("Machine:") + QString::number(i + 1)
                                     : QStringLiteral("Tunnel:") + QString::number(i - washers + 1);
    auto* item = new QListWidgetItem(text, CheckListBox1);
    // An item without a bit of its own cannot be chosen alone.
    item->setFlags(i < kStopMaskItemBits ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable
                                         : Qt::ItemFlags());
    item->setCheckState(Qt::Unchecked);
  }
}

int TStopForm::EditMask(int mask) {
  Mask = mask;
  // Mask changes only in Button1Click, which then accepts, so any other close hands back the given
  // mask.
  if (exec() != QDialog::Accepted) Mask = mask;
  return Mask;
}

void TStopForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Spontaneous shows, such as the window system restoring the window, skip FormShow so the user's
  // checks survive them.
  if (!event->spontaneous()) FormShow();
}

void TStopForm::FormShow() {
  setWindowTitle(QString::number(Mask));
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const bool set = i < kStopMaskItemBits && ((Mask >> i) & 1) != 0;
    // Mask 0 checks every item, including those with no bit; mask 5 checks items 0 and 2.
    CheckListBox1->item(i)->setCheckState(Mask == 0 || set ? Qt::Checked : Qt::Unchecked);
  }
}

void TStopForm::Button1Click() {
  int mask = 0;
  bool every = true;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    const bool checked = CheckListBox1->item(i)->checkState() == Qt::Checked;
    every = every && checked;
    // Items 0 and 2 checked give 1 | 4 = 5; the highest bit set is 30, so the mask stays positive.
    if (checked && i < kStopMaskItemBits) mask |= 1 << i;
  }
  // With more items than bits only 0 still means all of them.
  if (every && CheckListBox1->count() > kStopMaskItemBits) mask = 0;
  Mask = mask;
  accept();
}

TSMSMessage::TSMSMessage(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("SMSMessage"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Lagre = new QPushButton(QStringLiteral("&Insert"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  BitBtn1 = new QPushButton(QStringLiteral("Insert @"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(QStringLiteral("Insert ;"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setProperty(kHelpContextProperty, 1);
  BitBtn2->setToolTip(QStringLiteral("Insert ;"));
  for (QPushButton* b : {Lagre, BitBtn1, BitBtn2}) b->setAutoDefault(false);
  // Edit1Change enables Insert and shows the append buttons on any change to the line, including
  // the one FormShow makes with setText.
  Lagre->setEnabled(false);
  BitBtn1->hide();
  BitBtn2->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Panel1, 1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(Lagre);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Edit1);
  layout->addLayout(buttons);
  resize(640, 90);

  connect(Edit1, &QLineEdit::textChanged, this, &TSMSMessage::Edit1Change);
  connect(Lagre, &QPushButton::clicked, this, &TSMSMessage::LagreClick);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn2); });
  SMSMessage = this;
}

TSMSMessage::~TSMSMessage() {
  if (SMSMessage == this) SMSMessage = nullptr;
}

QString TSMSMessage::EditText(const QString& title, const QString& text, int row) {
  setWindowTitle(title);
  given_ = text;
  returned_ = text;
  row_ = row;
  // The dialog result is not needed, since returned_ still holds `text` unless LagreClick replaced
  // it.
  exec();
  return returned_;
}

void TSMSMessage::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TSMSMessage::FormShow() {
  Edit1->setText(given_);
  Panel1->setText(QStringLiteral("Row:") + QString::number(row_));
  Edit1->setFocus();
}

void TSMSMessage::LagreClick() {
  returned_ = Edit1->text();
  // Hiding the append buttons again makes the next opening start without them until the text
  // changes.
  BitBtn1->hide();
  BitBtn2->hide();
  accept();
}

void TSMSMessage::Edit1Change() {
  Lagre->setEnabled(true);
  BitBtn1->show();
  BitBtn2->show();
}

void TSMSMessage::BitBtn1Click(QPushButton* sender) {
  // The non-zero help context set on BitBtn2 selects ";", and any other sender appends "@". Focus
  // then goes back to the line for more typing.
  Edit1->setText(Edit1->text() + (NumberProperty(sender, kHelpContextProperty) != 0 ? QStringLiteral(";")
                                                                                     : QStringLiteral("@")));
  Edit1->setFocus();
}
