/*
 * Runs the I/O window of one MCU3 card. A 3-second timer polls the card's process values into the
 * input and output lamp lists, the analog value lists, the output sliders and the mode radio
 * buttons, and a 10-second timer reads the card's EEPROM setup for the date and type text shown in
 * the title. User actions go back to the card as six-byte set-value commands through
 * SendSetValues, or into the VarFil settings under the section "MCU" plus the card address. The
 * refreshing_ flag is raised while the poll and the name loading set widgets, so their change
 * signals neither send commands nor write settings. ManualOutputs holds the outputs switched on by
 * hand since the last poll, and while it is non-empty Next and Previous stay disabled.
 */
#include "utilities/mcu3_io_form.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>

#include "core/ask_form.h"
#include "core/col_width_form.h"
#include "core/date_time_utils.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/rights.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/analog_kal_form.h"
#include "mcu/analog_views.h"
#include "mcu/mcu3_commands.h"
#include "mcu/mcu_exchange.h"
#include "mcu/plot_frame.h"
#include "platform/clock.h"
#include "shell/main_window.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/mcu3_analog_setup.h"

// Points to the live window; the constructor sets it, and the destructor clears it only while it
// still points at this one.
TMCU3IOForm* MCU3IOForm = nullptr;

namespace {

const QString kMcu3IoTag = QStringLiteral("MCU3IOForm");
// Poll period in milliseconds (3 seconds); SetupTrend also uses it to size the plot and to set the
// plot's time step.
constexpr int kRefreshMs = 3000;
constexpr int kDesignWidth = 316;
constexpr int kDesignHeight = 496;
const char* const kFixedNames[4] = {"T1.Warm Water", "T2.Cold Water", "T3.Used Water in", "T4.Used Water out"};

// Maps the card type read from the EEPROM setup to its title text. Types other than 1, 2, 3, 4 and
// 8 show as "UnKnown :" plus the number, so 5 gives "UnKnown :5".
QString CardTypeName(int type) {
  switch (type) {
    case 1: return QStringLiteral("HeatExchanger");
    case 2: return QStringLiteral("Greywater");
    case 3: return QStringLiteral("SACS");
    case 4: return QStringLiteral("DRAINCONTROL");
    case 8: return QStringLiteral("CALIBRATE");
    default: return QStringLiteral("UnKnown :") + QString::number(type);
  }
}

QString OneDecimalAtMost(double value) { return FormatUpToDecimals(value, 1); }

// Draws the lamps of the input and output lists: the lamp at 2 pixels, the text after it,
// bold when on, in the colour of the "on" or "off" label.
class LampDelegate : public QStyledItemDelegate {
 public:
  LampDelegate(TMCU3IOForm* form, bool output) : QStyledItemDelegate(form), form_(form), output_(output) {}
  // Asks the window for the row's lamp state, which may also drop a stale manual mark, then paints
  // the whole cell itself: a red lamp for "Manual", bright green for "Paa" and dark green
  // otherwise. For example, an 18-pixel row gets a 14-pixel lamp at offset 2,2, and its text
  // starts 20 pixels in.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString lamp = form_->IODrawItem(output_, index.row());
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    painter->fillRect(option.rect, QApplication::palette().button());
    const QColor colour = lamp == QLatin1String("Manual") ? QColor(Qt::red)
                          : lamp == QLatin1String("Paa")  ? QColor(0, 255, 0)
                                                          : QColor(0, 96, 0);
    const int size = option.rect.height() - 4;
    painter->setBrush(colour);
    painter->drawEllipse(option.rect.left() + 2, option.rect.top() + 2, size, size);
    QFont font = option.font;
    font.setBold(on);
    painter->setFont(font);
    painter->setPen((on ? form_->PaaL : form_->AvL)->palette().color(QPalette::WindowText));
    painter->drawText(option.rect.adjusted(size + 6, 0, 0, 0), Qt::AlignVCenter, index.data().toString());
  }

 private:
  TMCU3IOForm* form_;
  bool output_;
};

// Builds a list of fixed 18-pixel rows with a height of rows*18+4, so 4 rows give 76 pixels. The
// poll and LesNavn address rows by index, so each count must match the loops that fill it: 4
// inputs, 8 outputs, 4 fast and 5 analog rows.
QListWidget* RowList(QWidget* owner, const char* name, int rows, bool checkable, int x, int y, int width) {
  auto* list = new QListWidget(owner);
  list->setObjectName(QString::fromLatin1(name));
  list->setGeometry(x, y, width, rows * 18 + 4);
  for (int r = 0; r < rows; ++r) {
    auto* item = new QListWidgetItem(list);
    item->setSizeHint(QSize(0, 18));
    if (checkable) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  }
  return list;
}

}  // namespace

// Builds the window at a fixed design size with absolute geometry. LastCard is taken from
// NumberOfMCU3 at construction, so stepping goes up to that count as it stood then.
TMCU3IOForm::TMCU3IOForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("MCU3IOForm"));
  MCU3IOForm = this;
  LastCard = NumberOfMCU3;
  resize(kDesignWidth, kDesignHeight);

  PaaL = new QLabel(QStringLiteral("Signal ON (+24V)"), this);
  PaaL->setObjectName(QStringLiteral("PaaL"));
  PaaL->setGeometry(8, 4, 140, 18);
  AvL = new QLabel(QStringLiteral("Signal OFF (0V)"), this);
  AvL->setObjectName(QStringLiteral("AvL"));
  AvL->setGeometry(160, 4, 140, 18);
  Inn = RowList(this, "Inn", 4, true, 8, 24, 140);
  Ut = RowList(this, "Ut", 8, true, 160, 24, 140);
  Inn->setItemDelegate(new LampDelegate(this, false));
  Ut->setItemDelegate(new LampDelegate(this, true));

  GroupBox1 = new QGroupBox(QStringLiteral("Analogue inputs"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 176, 300, 100);
  AnalogFast = RowList(GroupBox1, "AnalogFast", 4, false, 4, 18, 150);
  AnalogFastverdi = RowList(GroupBox1, "AnalogFastverdi", 4, false, 156, 18, 70);
  GroupBox2 = new QGroupBox(QStringLiteral("Analogue inputs"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(8, 278, 300, 118);
  Analog = RowList(GroupBox2, "Analog", 5, false, 4, 18, 150);
  Analogverdi = RowList(GroupBox2, "Analogverdi", 5, false, 156, 18, 90);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(236, 190, 24, 80);
  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setGeometry(256, 292, 24, 60);
  // Seven logging check boxes: 1..4 in Panel1 beside the fast analog rows and 5..7 in Panel3
  // beside the analog rows. (k-1)%4 restarts the position in each panel, so box 6 sits at y = 2 +
  // 18*1 = 20.
  for (int k = 1; k <= 7; ++k) {
    auto* box = new QCheckBox(k <= 4 ? Panel1 : Panel3);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(k));
    box->setToolTip(k <= 4 ? QStringLiteral("Check to activate logging for temperature ch%1").arg(k)
                           : QStringLiteral("Check to activate logging for analogue ch%1").arg(k - 4));
    box->setGeometry(2, 2 + 18 * ((k - 1) % 4), 20, 16);
    CheckBoxes[k - 1] = box;
  }

  // Builds one analog output box: a 0..255 slider that fits the byte Button2Click and Button3Click
  // send, a read-only field for the card's value, and a Set button that starts disabled.
  const auto outputBox = [this](const char* box, const char* title, QSlider*& bar, QLineEdit*& value,
                                QPushButton*& set, const char* barName, const char* valueName, const char* setName,
                                int y) {
    auto* group = new QGroupBox(QString::fromLatin1(title), this);
    group->setObjectName(QString::fromLatin1(box));
    group->setGeometry(8, y, 300, 48);
    bar = new QSlider(Qt::Horizontal, group);
    bar->setObjectName(QString::fromLatin1(barName));
    bar->setRange(0, 255);
    bar->setGeometry(4, 18, 170, 24);
    value = new QLineEdit(group);
    value->setObjectName(QString::fromLatin1(valueName));
    value->setReadOnly(true);
    value->setGeometry(178, 18, 50, 24);
    set = new QPushButton(QStringLiteral("Set"), group);
    set->setObjectName(QString::fromLatin1(setName));
    set->setGeometry(232, 16, 60, 26);
    set->setEnabled(false);
    return group;
  };
  GroupBox3 = outputBox("GroupBox3", "Analogue Output-1", TrackBar1, A1Ut, Button2, "TrackBar1", "A1Ut", "Button2", 400);
  GroupBox4 = outputBox("GroupBox4", "Analogue Output-2", TrackBar2, A2Ut, Button3, "TrackBar2", "A2Ut", "Button3", 450);

  Drift1 = new QGroupBox(QStringLiteral("Eprom Status"), this);
  Drift1->setObjectName(QStringLiteral("Drift1"));
  Drift1->setGeometry(316, 24, 130, 110);
  Drift1Items = new QButtonGroup(this);
  // Radio ids 0..3 are the mode values that Drift1Click sends and that SetDriftIndex picks from
  // the low four bits of the status byte.
  const QStringList modes = {"Stop", "Active", "Manuel mode", "Special mode"};
  for (int m = 0; m < 4; ++m) {
    auto* item = new QRadioButton(modes[m], Drift1);
    item->setGeometry(6, 18 + 22 * m, 118, 20);
    Drift1Items->addButton(item, m);
  }
  const auto button = [this](const char* name, const char* text, int x, int y) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 80, 26);
    return b;
  };
  Kalibrer = button("Kalibrer", "Calibrate", 316, 140);
  Kurver = button("Kurver", "Graph", 316, 170);
  Kurver->hide();
  ComPort = new QSpinBox(this);
  ComPort->setObjectName(QStringLiteral("ComPort"));
  ComPort->setRange(1, 8);
  ComPort->setToolTip(QStringLiteral("Comport for actulal MCU"));
  ComPort->setGeometry(316, 200, 60, 24);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, 8);
  SpinEdit1->setGeometry(316, 230, 60, 24);
  Button1 = button("Button1", "Edit", 380, 230);
  Neste = button("Neste", "Next", 316, 260);
  Forrige = button("Forrige", "Previous", 316, 290);
  Lukk = button("Lukk", "Close", 316, 320);

  Timer = new QTimer(this);
  Timer->setInterval(kRefreshMs);
  Timer1 = new QTimer(this);
  // Rereads the EEPROM setup (card date and type) every 10 seconds, less often than the process
  // values.
  Timer1->setInterval(10000);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const auto action = [this](const char* name, const char* text, bool checkable) {
    QAction* a = PopupMenu1->addAction(QString::fromLatin1(text));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    return a;
  };
  ProcedureSetup = action("ProcedureSetup", "Procedure Setup", false);
  ProcedureSetup->setVisible(false);
  Digitalanaloginputs = action("Digitalanaloginputs", "Show Digital analog inputs", true);
  ShowanalogueoutputsA11 = action("ShowanalogueoutputsA11", "Show analogue outputs (A1)", true);
  ShowanalogueoutputsA21 = action("ShowanalogueoutputsA21", "Show analogue outputs (A2)", true);
  AnalogueSetups = action("AnalogueSetups", "AnalogueSetups", false);
  SetTime = action("SetTime", "Send current date time to MCU", false);
  Save = action("Save", "Save", false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

  connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Only a change of an output's check mark by the user switches it; new names and the
  // refresh's marks do not.
  connect(Ut, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = Ut->row(item);
    const bool checked = item->checkState() == Qt::Checked;
    // outputMarks_ keeps the last known mark of each output, so an itemChanged raised by a text
    // change, which leaves the mark equal, returns here.
    if (row < 0 || row >= 8 || checked == outputMarks_[row]) return;
    outputMarks_[row] = checked;
    if (!refreshing_) UtClickCheck(row + 1);
  });
  connect(Inn, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { InnClick(Inn->row(item)); });
  connect(AnalogFast, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { AnalogFastClick(AnalogFast->row(item)); });
  connect(Analog, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { AnalogClick(Analog->row(item)); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Drift1Items, &QButtonGroup::idClicked, this, [this](int mode) { Drift1Click(mode); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Neste, &QPushButton::clicked, this, [this] { NesteClick(); });
  connect(Forrige, &QPushButton::clicked, this, [this] { ForrigeClick(); });
  connect(Lukk, &QPushButton::clicked, this, [this] { LukkClick(); });
  connect(Kalibrer, &QPushButton::clicked, this, [this] { KalibrerClick(); });
  connect(Kurver, &QPushButton::clicked, this, [this] { KurverClick(); });
  // LesNavn sets the port under refreshing_, so loading a card's port does not write it back.
  connect(ComPort, &QSpinBox::valueChanged, this, [this] {
    if (!refreshing_) ComPortChange();
  });
  connect(Digitalanaloginputs, &QAction::triggered, this, [this] { DigitalanaloginputsClick(); });
  connect(ShowanalogueoutputsA11, &QAction::triggered, this, [this] { ShowanalogueoutputsA11Click(); });
  connect(ShowanalogueoutputsA21, &QAction::triggered, this, [this] { ShowanalogueoutputsA21Click(); });
  connect(AnalogueSetups, &QAction::triggered, this, [this] { AnalogueSetupsClick(); });
  connect(ProcedureSetup, &QAction::triggered, this, [this] { ProcedureSetupClick(); });
  connect(SetTime, &QAction::triggered, this, [this] { SetTimeClick(); });
  connect(Save, &QAction::triggered, this, [this] { SaveClick(); });
}

TMCU3IOForm::~TMCU3IOForm() {
  if (MCU3IOForm == this) MCU3IOForm = nullptr;
}

void TMCU3IOForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

// Restores the position from the Program section and the size from the window's own section, where
// the height key carries CardIndex (for example "Height2"), matching what LukkClick writes. It
// then loads the names, polls at once instead of waiting 3 seconds, starts both timers, and clears
// the manual marks and any pending Set buttons.
void TMCU3IOForm::FormShow() {
  const QString layout = QString::fromLatin1(kLayoutIniFile);
  move(ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("MCU3IOFormLeft"), x()),
       ReadIniInt(layout, QStringLiteral("Program"), QStringLiteral("MCU3IOFormTop"), y()));
  resize(ReadIniInt(layout, objectName(), QStringLiteral("Width"), kDesignWidth),
         ReadIniInt(layout, objectName(), QStringLiteral("Height") + QString::number(CardIndex), kDesignHeight));
  LesNavn();
  TimerTimer();
  Timer->start();
  Timer1Timer();
  Timer1->start();
  Kurver->show();
  SjekkAnalogUt();
  ManualOutputs.clear();
  Button2->setEnabled(false);
  Button3->setEnabled(false);
}

// Stepping to another card is allowed only while no output is on by hand and the neighbouring
// index stays within FirstCard..LastCard.
void TMCU3IOForm::EnableSteps() {
  Neste->setEnabled(ManualOutputs.isEmpty() && CardIndex < LastCard);
  Forrige->setEnabled(ManualOutputs.isEmpty() && CardIndex > FirstCard);
}

// One poll of the card. On lost contact or a bad answer only the title changes, and every widget
// keeps its last value.
void TMCU3IOForm::TimerTimer() {
  const QString where = QString::number(ComLine) + QStringLiteral(". MCUCh") + QString::number(Address());
  if (!Kontakt(kMcu3IoTag, ComLine, Address())) {
    setWindowTitle(QStringLiteral("No contact com:") + where);
    return;
  }
  Mcu3ProcessValues v;
  bool ok = false;
  ProcessValues(kMcu3IoTag, ComLine, Address(), true, v, ok);
  if (!ok) {
    setWindowTitle(QStringLiteral("Bad answer:") + where + QLatin1Char(' ') + QString::number(CardType));
    return;
  }
  setWindowTitle(QStringLiteral("MCU3 (Ch:") + QString::number(Address()) + QStringLiteral(") [") + CardText +
                 QLatin1Char(']'));
  // While refreshing_ is set, the check-state changes below update outputMarks_ without switching
  // outputs.
  refreshing_ = true;
  // Bit k of Inputs marks input row k, and bit k of Outputs marks output row k; for example,
  // Outputs = 5 marks outputs 1 and 3.
  for (int k = 0; k < 4; ++k) Inn->item(k)->setCheckState((v.Inputs >> k) & 1 ? Qt::Checked : Qt::Unchecked);
  for (int k = 0; k < 8; ++k) Ut->item(k)->setCheckState((v.Outputs >> k) & 1 ? Qt::Checked : Qt::Unchecked);
  // Clearing the armed flag makes the valueChanged raised by setValue leave the Set button
  // disabled. That change arms the flag again, so a later move by the user enables the button.
  Track1Armed = false;
  // The slider follows the card only while no user value waits for Set; the text field always
  // shows the card's value.
  if (!Button2->isEnabled()) TrackBar1->setValue(v.AnalogOut1);
  A1Ut->setText(QString::number(v.AnalogOut1));
  Track2Armed = false;
  if (!Button3->isEnabled()) TrackBar2->setValue(v.AnalogOut2);
  A2Ut->setText(QString::number(v.AnalogOut2));
  for (int k = 0; k < 4; ++k) AnalogFastverdi->item(k)->setText(OneDecimalAtMost(v.FastAnalog[k]));
  for (int k = 0; k < 5; ++k) {
    QString text = QString::number(v.AnalogValue[k]);
    // The second value is added in parentheses unless it equals 65535, giving for example "812
    // (40)".
    if (v.AnalogSecond[k] != 65535) text += QStringLiteral(" (") + QString::number(v.AnalogSecond[k]) + QLatin1Char(')');
    Analogverdi->item(k)->setText(text);
  }
  StatusByte = v.EepromStatus;
  // Only the low four bits choose the mode: 0..3 check a radio button, and 4..15 leave none
  // checked.
  SetDriftIndex(StatusByte & 0x0F);
  refreshing_ = false;
  // The card's answer has just set the output marks, so manual marks from before the poll are
  // dropped and stepping may be enabled again.
  ManualOutputs.clear();
  EnableSteps();
  Inn->viewport()->update();
  Ut->viewport()->update();
  // Plot series 1..4 take the fast analog values, and series 5..8 take the second values of analog
  // channels 1..4. Each point carries its channel's logging flag, and LesNavn always sets
  // AnalogActive[8] to false.
  if (AnalogMCU2Form) {
    TPlotFrame* plot = AnalogMCU2Form->Plott;
    for (int c = 1; c <= 4; ++c) plot->AddPointNow(c, AnalogActive[c], v.FastAnalog[c - 1]);
    for (int c = 5; c <= 8; ++c) plot->AddPointNow(c, AnalogActive[c], v.AnalogSecond[c - 5]);
  }
}

// Reads the EEPROM setup into CardDate, CardType and CardText; the next poll puts CardText into
// the title. On failure CardText carries the error text while CardDate and CardType keep their old
// values.
void TMCU3IOForm::Timer1Timer() {
  const QString where = QString::number(ComLine) + QStringLiteral(". MCUCh") + QString::number(Address());
  if (!Kontakt(kMcu3IoTag, ComLine, Address())) {
    CardText = QStringLiteral("No contact com:") + where;
    return;
  }
  Mcu3EepromSetup setup;
  bool ok = false;
  MCU3ReadEEProm(kMcu3IoTag, ComLine, Address(), setup, ok);
  if (!ok) {
    CardText = QStringLiteral("Answer errors. Com:") + where;
    return;
  }
  CardDate = setup.date;
  CardType = setup.Setup17;
  CardText = DateText(CardDate) + QLatin1Char(' ') + CardTypeName(CardType);
}

// Configures the trend plot from the card's LoggScala, LoggSteps and series-name keys. The budget
// is eight series times the number of polls in MaxLogMinutes: with the default 2 minutes,
// 2*60*1000/3000 = 40 polls, and 40*8 gives 320.
void TMCU3IOForm::SetupTrend() {
  if (!AnalogMCU2Form) return;
  const IniSectionValues keys = IniSectionValues::VarFil(IoSection);
  LogScale = keys.Int(QStringLiteral("LoggScala"), 10);
  LogSteps = keys.Int(QStringLiteral("LoggSteps"), 5);
  const int minutes = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("MaxLogMinutes"), 2);
  const int budget = static_cast<int>(std::lround(8.0 * minutes * 60 * 1000 / kRefreshMs));
  AnalogMCU2Form->Plott->Setup(8, 0, LogScale, LogSteps, 0, 100, 0, 1, 0, budget,
                               keys.Text(QStringLiteral("NameSerie1"), QStringLiteral("Serie1")),
                               keys.Text(QStringLiteral("NameSerie2"), QStringLiteral("Serie2")), kRefreshMs / 1000.0,
                               AnalogMCU2Form->TidLabel, true);
}

// Loads everything that depends on the card's settings section (port, row names, logging flags and
// plot series), then applies rights. The section is "MCU" plus the address, for example "MCU33".
void TMCU3IOForm::LesNavn() {
  EnableSteps();
  IoSection = QStringLiteral("MCU") + QString::number(Address());
  const IniSectionValues keys = IniSectionValues::VarFil(IoSection);
  ComLine = keys.Int(QStringLiteral("MCU3Com"), McuComPort);
  refreshing_ = true;
  ComPort->setValue(ComLine);
  refreshing_ = false;
  for (int k = 1; k <= 4; ++k)
    Inn->item(k - 1)->setText(keys.Text(QStringLiteral("Input") + QString::number(k), QString::number(k)));
  for (int k = 1; k <= 8; ++k)
    Ut->item(k - 1)->setText(keys.Text(QStringLiteral("Output") + QString::number(k), QString::number(k)));
  for (int k = 1; k <= 4; ++k)
    AnalogFast->item(k - 1)->setText(
        keys.Text(QStringLiteral("AnalogFixed") + QString::number(k), QString::fromLatin1(kFixedNames[k - 1])));
  // An analog channel without a stored name shows "-----", and that text also goes into
  // ChannelNames.
  for (int k = 1; k <= 5; ++k) {
    const QString name = keys.Text(QStringLiteral("Analog") + QString::number(k), QString());
    Analog->item(k - 1)->setText(name.isEmpty() ? QStringLiteral("-----") : name);
  }
  // The trend plot is set up only when the card has a positive port number.
  if (ComLine > 0) SetupTrend();
  // ChannelNames holds nine names in row order, four fast analog rows and then five analog rows;
  // the series labels and KurverClick's tooltips index into it.
  ChannelNames.clear();
  for (int k = 0; k < 4; ++k) ChannelNames << AnalogFast->item(k)->text();
  for (int k = 0; k < 5; ++k) ChannelNames << Analog->item(k)->text();
  // Series 1..4 map to positions 1..4 in group 1, and series 5..7 map to positions 1..3 in group
  // 2. An inactive channel gets an empty label; an active one gets its number before its name, so
  // channel 2 reads "2T2.Cold Water".
  for (int k = 1; k <= 7; ++k) {
    AnalogActive[k] = keys.Bool(QStringLiteral("AnalogActive") + QString::number(k), false);
    CheckBoxes[k - 1]->setChecked(AnalogActive[k]);
    if (AnalogMCU2Form)
      AnalogMCU2Form->Plott->SetSeries(k, (k - 1) % 4 + 1, k <= 4 ? 1 : 2,
                                       AnalogActive[k] ? QString::number(k) + ChannelNames[k - 1] : QString(), 0, 1,
                                       AnalogMCU2Form->Labels[k - 1]);
  }
  AnalogActive[8] = false;
  Adgang();
}

// Enables or shows controls by the current rights, with admin access counting as every right. It
// ends by reapplying the stored shown or hidden state of the digital analog box and of the two
// output boxes.
void TMCU3IOForm::Adgang() {
  const bool admin = AdminAccess;
  const bool outputs = RightActivateOutputs || admin;
  Kalibrer->setEnabled(RightCalibrate || admin);
  for (QWidget* w : std::initializer_list<QWidget*>{Ut, TrackBar1, TrackBar2, Button2, Button3, Drift1})
    w->setEnabled(outputs);
  const bool rename = RightRenameIO || admin;
  Inn->setEnabled(rename);
  Analog->setEnabled(rename);
  AnalogFast->setEnabled(rename);
  Button1->setVisible(admin);
  SpinEdit1->setVisible(admin);
  Kurver->setEnabled(admin);
  Panel1->setVisible(admin);
  Panel3->setVisible(admin);
  Save->setEnabled(admin);
  SetTime->setVisible(admin);
  Digitalanaloginputs->setVisible(admin);
  AnalogueSetups->setVisible(outputs);
  ComPort->setVisible(ConstructorAccess);
  // The digital analog box is shown unless the section stores false for DigitalAnalog.
  const bool digital = ReadVarFilBool(IoSection, QStringLiteral("DigitalAnalog"), true);
  Digitalanaloginputs->setChecked(digital);
  GroupBox1->setVisible(digital);
  SjekkAnalogUt();
}

// Each output box stays hidden unless the section stores true for it, and its menu mark follows
// the stored value.
void TMCU3IOForm::SjekkAnalogUt() {
  const bool a1 = ReadVarFilBool(IoSection, QStringLiteral("ShowanalogueoutputsA1"), false);
  const bool a2 = ReadVarFilBool(IoSection, QStringLiteral("ShowanalogueoutputsA2"), false);
  GroupBox3->setVisible(a1);
  GroupBox4->setVisible(a2);
  ShowanalogueoutputsA11->setChecked(a1);
  ShowanalogueoutputsA21->setChecked(a2);
}

void TMCU3IOForm::NesteClick() {
  if (CardIndex < LastCard) SelectCard(CardIndex + 1);
}

void TMCU3IOForm::ForrigeClick() {
  if (CardIndex > FirstCard) SelectCard(CardIndex - 1);
}

// Switches to another card index under a wait cursor. It rereads the EEPROM setup, then the port
// and names, then polls, so the title is built from the card text just read. Pending Set buttons
// from the previous card are cancelled.
void TMCU3IOForm::SelectCard(int index) {
  CardIndex = index;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Timer1Timer();
  LesNavn();
  TimerTimer();
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  SjekkAnalogUt();
  QApplication::restoreOverrideCursor();
}

// Sends one six-byte set-value command to the current card on ComLine and reports whether the card
// accepted it.
bool TMCU3IOForm::SendSetValues(const std::array<std::uint8_t, 6>& values) {
  bool ok = false;
  MCU3SetValues(kMcu3IoTag, ComLine, Address(), values, ok);
  return ok;
}

// Switches output k (1..8) to its current check mark. Byte 4 carries the bit to set and byte 5 the
// bit to clear, so output 3 on sends {32,0,0,0,4,0} and off sends {32,0,0,0,0,4}. ManualOutputs
// follows only on success, and while it is non-empty Next and Previous stay blocked until the next
// poll.
void TMCU3IOForm::UtClickCheck(int k) {
  if (k < 1 || k > 8) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool on = Ut->item(k - 1)->checkState() == Qt::Checked;
  const auto bit = static_cast<std::uint8_t>(1 << (k - 1));
  if (SendSetValues({32, 0, 0, 0, on ? bit : std::uint8_t{0}, on ? std::uint8_t{0} : bit})) {
    if (on) ManualOutputs.insert(k);
    else ManualOutputs.remove(k);
  }
  EnableSteps();
  Ut->viewport()->update();
  QApplication::restoreOverrideCursor();
}

// The first call after a poll cleared the flag only arms it; any later change enables Set.
void TMCU3IOForm::TrackBar1Change() {
  if (Track1Armed) Button2->setEnabled(true);
  Track1Armed = true;
}

void TMCU3IOForm::TrackBar2Change() {
  if (Track2Armed) Button3->setEnabled(true);
  Track2Armed = true;
}

// Sends the slider value in bytes 1 and 2 with command byte 1; Button3Click does the same with 2
// for the second output. Disabling Set on success lets the next poll move the slider back to the
// card's value.
void TMCU3IOForm::Button2Click() {
  const auto v = static_cast<std::uint8_t>(TrackBar1->value());
  if (SendSetValues({1, v, v, 0, 0, 0})) Button2->setEnabled(false);
}

void TMCU3IOForm::Button3Click() {
  const auto v = static_cast<std::uint8_t>(TrackBar2->value());
  if (SendSetValues({2, v, v, 0, 0, 0})) Button3->setEnabled(false);
}

// Returns -1 when no mode button is checked.
int TMCU3IOForm::DriftIndex() const { return Drift1Items->checkedId(); }

// An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is
// switched off for that step when the mode has no button. settingDrift_ makes Drift1Click ignore
// anything raised in the meantime.
void TMCU3IOForm::SetDriftIndex(int mode) {
  settingDrift_ = true;
  if (QAbstractButton* item = Drift1Items->button(mode)) item->setChecked(true);
  else if (QAbstractButton* checked = Drift1Items->checkedButton()) {
    Drift1Items->setExclusive(false);
    checked->setChecked(false);
    Drift1Items->setExclusive(true);
  }
  settingDrift_ = false;
}

// Sends the chosen mode 0..3 as byte 3 of command 16 and, on success, writes it to the EEPROM as
// well. In mode 2 a card of type 1 or 2 also gets bit 64 set, the same bit UtClickCheck uses for
// output 7. Calibrate is shown for any mode above 0, whether or not sending worked.
void TMCU3IOForm::Drift1Click(int mode) {
  if (settingDrift_ || mode < 0 || mode > 3) return;
  const auto m = static_cast<std::uint8_t>(mode);
  if (SendSetValues({16, 0, 0, m, 0, 0})) {
    bool ok = false;
    // The clock fields carry the date-time value 0.
    MCU3WriteEEPromClock(kMcu3IoTag, ComLine, Address(), 16, 0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0, m, ok);
    if (mode == 2 && (CardType == 1 || CardType == 2)) SendSetValues({32, 0, 0, 0, 64, 0});
  }
  Kalibrer->setVisible(mode > 0);
}

// Writes the computer's current date and time to the card with code 6; only a failure is reported
// to the user.
void TMCU3IOForm::SetTimeClick() {
  bool ok = false;
  MCU3WriteEEPromClock(kMcu3IoTag, ComLine, Address(), 6, 0, zov::Now(), 0, 0, ok);
  if (!ok) ShowMessageBox(QStringLiteral("Time Date"), QStringLiteral("Synchronize of computer and MCU date time failed"));
}

// Asks for a new name for a list row and stores it under the given key. Nothing happens without
// admin access, without the ask dialog, for a row out of range, or when the dialog is cancelled.
void TMCU3IOForm::Rename(QListWidget* list, int row, const QString& key) {
  if (!AdminAccess || !AskForm || row < 0 || row >= list->count()) return;
  QString answer = list->item(row)->text();
  bool ok = false;
  AskForm->Ask(TranslateText(QStringLiteral("Edit")), TranslateText(QStringLiteral("Name of actual I/O: ")), answer, ok,
               false);
  if (!ok) return;
  list->item(row)->setText(answer);
  WriteVarFil(IoSection, key, answer);
}

void TMCU3IOForm::InnClick(int row) { Rename(Inn, row, QStringLiteral("Input") + QString::number(row + 1)); }
void TMCU3IOForm::AnalogFastClick(int row) {
  Rename(AnalogFast, row, QStringLiteral("AnalogFixed") + QString::number(row + 1));
}
void TMCU3IOForm::AnalogClick(int row) { Rename(Analog, row, QStringLiteral("Analog") + QString::number(row + 1)); }
// Outputs are renamed by their number in SpinEdit1 (1..8) rather than by clicking their row; for
// example, 3 edits row 2 under the key Output3.
void TMCU3IOForm::Button1Click() {
  Rename(Ut, SpinEdit1->value() - 1, QStringLiteral("Output") + QString::number(SpinEdit1->value()));
}

void TMCU3IOForm::ToggleShown(QAction* action, const QString& key, QWidget* box) {
  // The menu item checked itself when it was triggered; the stored value follows it.
  const bool shown = action->isChecked();
  // Writes into the card's section of the VarFil settings, the same place Adgang and SjekkAnalogUt
  // read from.
  WriteIniBool(QStringLiteral("VarFil"), IoSection, key, shown);
  box->setVisible(shown);
}

void TMCU3IOForm::DigitalanaloginputsClick() {
  ToggleShown(Digitalanaloginputs, QStringLiteral("DigitalAnalog"), GroupBox1);
}
void TMCU3IOForm::ShowanalogueoutputsA11Click() {
  ToggleShown(ShowanalogueoutputsA11, QStringLiteral("ShowanalogueoutputsA1"), GroupBox3);
}
void TMCU3IOForm::ShowanalogueoutputsA21Click() {
  ToggleShown(ShowanalogueoutputsA21, QStringLiteral("ShowanalogueoutputsA2"), GroupBox4);
}

// Stores all seven logging marks in one write, as "True" or "False" under AnalogActive1..7.
// AnalogActive and the plot series change only at the next LesNavn.
void TMCU3IOForm::SaveClick() {
  std::vector<std::pair<QString, QString>> entries;
  for (int k = 1; k <= 7; ++k)
    entries.emplace_back(QStringLiteral("AnalogActive") + QString::number(k),
                         CheckBoxes[k - 1]->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
  WriteVarFilKeys(IoSection, entries);
}

// Stores the spin box text under MCU3Com, which LesNavn reads back as the card's ComLine.
void TMCU3IOForm::ComPortChange() { WriteVarFil(IoSection, QStringLiteral("MCU3Com"), ComPort->text()); }

// Polling is stopped for the length of the ShowCalibration call and restarted after it returns.
// The channel is the selected analog row plus one, so row 2 gives channel 3, or 1 when no row is
// selected; the port comes from the spin box.
void TMCU3IOForm::KalibrerClick() {
  if (!AnalogKalForm) return;
  Timer->stop();
  const int channel = Analog->currentRow() >= 0 ? Analog->currentRow() + 1 : 1;
  AnalogKalForm->ShowCalibration(ComPort->value(), Address(), channel, true);
  Timer->start();
}

void TMCU3IOForm::KurverClick() {
  if (!AnalogMCU2Form) return;
  AnalogMCU2Form->SetCard(Address(), LogScale, LogSteps);
  if (ComLine > 0) {
    SetupTrend();
    for (int k = 0; k < 4; ++k) AnalogMCU2Form->Labels[k]->setToolTip(ChannelNames.value(k));
    for (int k = 4; k < 8; ++k) AnalogMCU2Form->Labels[k]->setToolTip(ChannelNames.value(k));
  }
  AnalogMCU2Form->exec();
}

// The analog setup window works on whatever Address holds, so the card address is handed over
// before showing it.
void TMCU3IOForm::AnalogueSetupsClick() {
  if (!MCU3AnalogSetup) return;
  MCU3AnalogSetup->Address = Address();
  MCU3AnalogSetup->show();
}

void TMCU3IOForm::ProcedureSetupClick() {
  if (SetupForm) SetupForm->ShowForCard(Address());
}

// Stops both timers and saves the position and size before closing, with the height under a key
// per card index that FormShow reads back.
void TMCU3IOForm::LukkClick() {
  Timer->stop();
  Timer1->stop();
  const QString layout = QString::fromLatin1(kLayoutIniFile);
  WriteIniKeys(layout, QStringLiteral("Program"),
               {{QStringLiteral("MCU3IOFormTop"), QString::number(y())},
                {QStringLiteral("MCU3IOFormLeft"), QString::number(x())}});
  WriteIniKeys(layout, objectName(),
               {{QStringLiteral("Width"), QString::number(width())},
                {QStringLiteral("Height") + QString::number(CardIndex), QString::number(height())}});
  close();
}

// Gives the lamp state of a row for the delegate. It returns "Av" for unmarked or out-of-range
// rows, "Manual" for any marked input and for marked outputs switched on by hand, and "Paa" for
// other marked outputs. An unmarked output still listed as manual is removed from ManualOutputs
// and stepping is re-checked, so painting also tidies the set.
QString TMCU3IOForm::IODrawItem(bool output, int row) {
  QListWidget* list = output ? Ut : Inn;
  if (row < 0 || row >= list->count()) return QStringLiteral("Av");
  const bool on = list->item(row)->checkState() == Qt::Checked;
  if (!on) {
    if (output && ManualOutputs.remove(row + 1)) EnableSteps();
    return QStringLiteral("Av");
  }
  if (!output) return QStringLiteral("Manual");
  return ManualOutputs.contains(row + 1) ? QStringLiteral("Manual") : QStringLiteral("Paa");
}

// Connects the window to the shared hooks. The rights hook reapplies Adgang or closes a visible
// window, the energy hook shows and raises it, and the reopen list restores it under the name
// "MCUIO3".
void RegisterMcu3IoWindow(TMCU3IOForm* form) {
  RightsWindowHook(RightsWindow::Mcu3Io) = {[form] { form->Adgang(); },
                                             [form] {
                                               if (form->isVisible()) form->close();
                                             }};
  EnergyWindows().openMcu3Window = [form] {
    form->show();
    form->raise();
  };
  ReopenableWindows().push_back({QStringLiteral("MCUIO3"), [form] { form->show(); },
                                 [form] { return form->isVisible(); }, nullptr});
}
