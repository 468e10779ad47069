/*
 * Edits one washer's settings in its section of the varfil ini file, and shows the washer's live
 * values beside them. BuildPages turns each row of kStatusSettings into a Setting that ties the
 * row to its control and label, indexed by lower-cased key. LoadSettings fills the lists and shows
 * the stored texts, ApplyVisibility then hides what the shown type, channels and switches make
 * irrelevant, and Changed marks edits and reruns both. Save writes the table's settings in one
 * rewrite, while a few extra checkboxes and a spin box are written the moment they change.
 * ShowWasher runs the dialog modally in a loop, so that Next and Previous reopen it on another
 * washer.
 */
#include "washer/washer_status_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/basis_grid_form.h"
#include "core/directories.h"
#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "mcu/plot_frame.h"
#include "shell/neighbour_services.h"
#include "washer/maskin_frame.h"
#include "washer/setup_tables.h"
#include "washer/washer_keys.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance; the frame's settings button in washer_services.cpp reaches the form through it and
// does nothing while it is null.
TWashExtractorStatus* WashExtractorStatus = nullptr;

// The kinds and specs of the window's settings; named for this window alone, since the
// window's own Setting holds them.
enum class WasherStatusControl { Text, Number, Switch, List, ListPosition };

// One row of the settings table: the page it goes on, the kind of control, the key (both the ini
// key and the control's object name) and the caption, shown as a label, as a checkbox text or, for
// a list, as its tooltip.
struct WasherStatusSettingSpec {
  int page;
  WasherStatusControl kind;
  const char* key;
  const char* caption;  // for a list: its hint
  // For a Number, both the spin box's range and the range ShowsRaw accepts as shown; the other
  // kinds ignore them, so Text and Switch rows give 0, 0 only to reach ownDefault.
  int min = 0;
  int max = 99999;
  // Keys the washer's key table does not hold, or whose reader takes another default.
  const char* ownDefault = nullptr;
};

namespace {

// The chart's scale settings sit below the chart, not on a page.
constexpr int kBelowChart = TWashExtractorStatus::kEnergyPage + 1;

using StatusPg = TWashExtractorStatus;
using StatusK = WasherStatusControl;

// BuildPages makes one Setting per row in this order, so the order sets the order on each page and
// the order of the keys LagreClick writes.
constexpr WasherStatusSettingSpec kStatusSettings[] = {
    {StatusPg::kIoPage, StatusK::Text, "Name", "Name", 0, 0, "Washer"},
    {StatusPg::kIoPage, StatusK::List, "WasherType", "Washextractor type"},
    {StatusPg::kIoPage, StatusK::Number, "MCUInterFaceNr", "Interface MCU Ch", 0, 255},
    {StatusPg::kIoPage, StatusK::Number, "MCUInterFacePosNr", "Inputs Start position", 0, 99},
    {StatusPg::kIoPage, StatusK::ListPosition, "ProtoColPos", "Protocol position"},
    {StatusPg::kIoPage, StatusK::Number, "GirbauwCntNr", "Program Cnt Number", 1, 6},
    {StatusPg::kIoPage, StatusK::List, "KiloCh", "Weigth Ch"},
    {StatusPg::kIoPage, StatusK::Number, "StopRelay", "Output Stop relay ", 0, 99},
    {StatusPg::kIoPage, StatusK::Switch, "FailSafe", "FailSafe"},
    {StatusPg::kIoPage, StatusK::Switch, "MultiClass", "MultiClass"},
    {StatusPg::kIoPage, StatusK::Switch, "4DosingSteps", "4 Dosing Steps"},
    {StatusPg::kIoPage, StatusK::Switch, "CustomerInUse", "Acivate Customers"},
    {StatusPg::kIoPage, StatusK::Number, "AlarmMCU", "Audible alarm MCU", 0, 255},
    {StatusPg::kIoPage, StatusK::Number, "GroupValve", "Group valve", 0, 99},
    {StatusPg::kIoPage, StatusK::Number, "GroupValveMCU", "MCU", 0, 255},
    {StatusPg::kIoPage, StatusK::Number, "PrgDataMCUCh", "DataMCU ", 0, 255},
    {StatusPg::kIoPage, StatusK::Switch, "WashersDataInBCD", "BCD Value"},
    {StatusPg::kTimersPage, StatusK::Number, "ReadNewProgram", "How to read new program", 0, 2},
    {StatusPg::kTimersPage, StatusK::Number, "ReadNewKilo", "How to read new Kilo's", 0, 2},
    {StatusPg::kTimersPage, StatusK::Number, "SignalControl", "Signal Control", 0, 2},
    {StatusPg::kTimersPage, StatusK::Number, "SignalOnTimer", "Signal On timer (Sec)"},
    {StatusPg::kTimersPage, StatusK::Number, "SignalOffTimer", "Signal Off timer (Sec)"},
    {StatusPg::kTimersPage, StatusK::Number, "ValveCloseTimer", "Valve Close timer"},
    {StatusPg::kTimersPage, StatusK::Number, "PriorityGroup", "Dosing priority group", 0, 99},
    {StatusPg::kTimersPage, StatusK::Number, "AutoBleach", "Bleach Delay", 0, 999},
    {StatusPg::kTimersPage, StatusK::Number, "AutoStarch", "Starch Delay", 0, 999},
    {StatusPg::kTimersPage, StatusK::Number, "MaxDosTimer", "Maximum legal dosingtimer in 0.1 sec", 600, 6000},
    {StatusPg::kTimersPage, StatusK::Switch, "DosingPriority", "DosingPriority", 0, 0, "False"},
    {StatusPg::kTimersPage, StatusK::Switch, "RedoseringIBruk", "Redosing in use"},
    {StatusPg::kTempPage, StatusK::List, "TempCh", "Temperature channel"},
    {StatusPg::kTempPage, StatusK::List, "TempLogType", "Temperature validation"},
    {StatusPg::kTempPage, StatusK::Switch, "ColTemp", "Setup data from Colums"},
    {StatusPg::kTempPage, StatusK::Number, "MinTempValue", "Hygiene temp in \u00b0C"},
    {StatusPg::kTempPage, StatusK::Number, "CheckTempTim", "Timer in SEC."},
    {StatusPg::kTempPage, StatusK::Number, "SteamMCU", "Steam MCU", 0, 255},
    {StatusPg::kTempPage, StatusK::Number, "SteamRelay", "Steam Relay", 0, 99},
    {StatusPg::kTempPage, StatusK::Number, "SteamAlarmTimer", "Steam Alarm timer (Min)."},
    {StatusPg::kTempPage, StatusK::Switch, "QuaskelTemplogg", "QuaskelTemplogg"},
    {StatusPg::kTerminalPage, StatusK::Switch, "CustomerTerm", "Terminal used for customer information"},
    {StatusPg::kTerminalPage, StatusK::Switch, "ProgTerm", "Terminal used for program information"},
    {StatusPg::kTerminalPage, StatusK::Switch, "KiloTerm", "Terminal used for kilo information"},
    {StatusPg::kTerminalPage, StatusK::Number, "MinCust", "Min legal customer"},
    {StatusPg::kTerminalPage, StatusK::Number, "MaxCust", "Max legal customer"},
    {StatusPg::kTerminalPage, StatusK::Switch, "ProgOnlyFromTerminal", "Terminal for selecting program used by washertype 4"},
    {StatusPg::kTerminalPage, StatusK::Switch, "TerminalError", "Audible alarm if not use of terminal for a new washprocess"},
    {StatusPg::kTerminalPage, StatusK::Number, "TerminalAlarmMCU", "Terminal Alarm MCU", 0, 255},
    {StatusPg::kTerminalPage, StatusK::Number, "TerminalAlarmRelay", "Terminal Alarm Relay", 0, 99},
    {StatusPg::kBasicPage, StatusK::Switch, "Enabled", "Machine Enabled"},
    {StatusPg::kBasicPage, StatusK::Switch, "Table2", "DosingTable2", 0, 0, "False"},
    {StatusPg::kBasicPage, StatusK::Switch, "ZovSeeker", "Seeker", 0, 0, "False"},
    {StatusPg::kBasicPage, StatusK::Number, "HjulKiloMCU", "MCU number", 0, 255},
    // The kilo decoding reads a missing start bit and kilo value as 1.
    {StatusPg::kBasicPage, StatusK::Number, "HjulKiloStartBit", "Start bit", 0, 99, "1"},
    {StatusPg::kBasicPage, StatusK::Number, "HjulKiloVerdi", "Kilo value", 0, 99999, "1"},
    {StatusPg::kDmisPage, StatusK::Switch, "DMISChk", "DMIS Checksum", 0, 0, "True"},
    {StatusPg::kDmisPage, StatusK::Number, "DMisMachineNumber", "DMIS Machine Number", 0, 255},
    {StatusPg::kDmisPage, StatusK::Switch, "DmisLiquid", "DMIS Liquid"},
    {StatusPg::kDmisPage, StatusK::Switch, "DmisKilo", "DMIS Kilo"},
    {StatusPg::kDmisPage, StatusK::Switch, "DmisStop", "DMisStop"},
    {StatusPg::kDmisPage, StatusK::Switch, "DmisKiloLog", "Kilo log"},
    {StatusPg::kPhPage, StatusK::List, "pHCh", "pH channel"},
    {StatusPg::kPhPage, StatusK::Switch, "pHValidation", "pH validation"},
    {StatusPg::kPhPage, StatusK::Number, "MinTimepHLow", "Delay tim Low"},
    {StatusPg::kPhPage, StatusK::Number, "MinTimepHigh", "Delay tim High"},
    {StatusPg::kPhPage, StatusK::Number, "pHAlarmOutMCU", "Alarm output MCU", 0, 255},
    {StatusPg::kPhPage, StatusK::Number, "pHAlarmOutRelay", "Alarm output number ", 0, 99},
    {StatusPg::kPhPage, StatusK::Number, "pHAlarmOffTim", "Alarm off timer"},
    {StatusPg::kPhPage, StatusK::Number, "pHMaxLow", "Error Cnt"},
    {StatusPg::kEnergyPage, StatusK::List, "WaterCh", "Water counter"},
    {StatusPg::kEnergyPage, StatusK::List, "EnergyCh", "Energy counter"},
    {kBelowChart, StatusK::Number, "LoggScala", "Y-akis", 1, 99999, "100"},
    {kBelowChart, StatusK::Number, "LoggSteps", "Log Steps", 0, 100, "5"},
};

// BuildPages takes entry `page` as the tab title for each page below kBelowChart, so there must be
// one name per page constant, in the constants' order.
constexpr const char* kStatusPageNames[] = {"I/O Etc",      "Timers/Etc", "TempSetups", "TerminalSetups",
                                            "MachineBasic", "DMIS",       "pHSetup",    "Energy"};

// A washer type's list text; a nonzero formText has the text translated through TranslateFormText,
// while 0 uses the text as it stands.
struct StatusWasherTypeText {
  int formText;  // not translated
  const char* text;
};
// Entry k becomes list item "k:text", so a row's position is the type number that is stored and
// compared in ApplyVisibility; FillLists reads exactly these 16.
constexpr StatusWasherTypeText kStatusWasherTypes[16] = {
    {200, "Not in use"},
    {201, "4-signal system"},
    {202, "2-signal system"},
    {203, "RS485 DMIS "},
    {204, "5-signals system"},
    {205, "4-signals system and terminal"},
    {206, "VerIruv system"},
    {207, "3 fixed signals"},
    {215, "3 Bit & Protocol-31"},
    {223, "TCPIP Protocol"},
    {224, "TimeBased Program"},
    {0, "5-signals system Reset=R5"},
    {0, "5-signals system Reset=R5 Protocol-31"},
    {0, "Primus RS485"},
    {0, "Girbau RS485"},
    {0, "5-signals system Reset=R5"},
};

// The form a switch is stored in; Edit and ApplyVisibility compare with the exact text "True".
QString StatusSwitchText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// The number a stored list or integer value starts with (up to its ':').
bool StatusLeadingNumber(const QString& text, int* value) { return TextToInt(CutAtColon(text).trimmed(), value); }

// The settings file both at-once writes and Save go to; failures are reported under its ".ini"
// path.
QString StatusVarFil() { return DataDir + QStringLiteral("varfil"); }

// Seconds as hours:minutes:seconds.
QString StatusClockText(long long seconds) {
  // The hours are not wrapped at 24 and a width of 2 is only a minimum: 3725 s gives "01:02:05"
  // and 90000 s gives "25:00:00".
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Ties one table row to its control. Keeping the raw text lets a stored value the control cannot
// show (out of range, or not in the list) be written back unchanged, unless the user has edited
// that setting.
struct TWashExtractorStatus::Setting {
  const WasherStatusSettingSpec* spec;
  QWidget* control = nullptr;
  QLabel* label = nullptr;
  QString raw;          // as loaded: the stored text or the default
  bool edited = false;  // changed by the user since loading

  QString Key() const { return QLatin1String(spec->key); }
  // The entry of a list whose number is `number`; -1 when none.
  int EntryOf(int number) const {
    // Only List and ListPosition rows call this, since the control is cast to a combo box
    // unchecked; items are matched by their leading number, so item "3:RS485 DMIS " matches 3.
    auto* box = static_cast<QComboBox*>(control);
    for (int i = 0; i < box->count(); ++i) {
      int value = 0;
      if (StatusLeadingNumber(box->itemText(i), &value) && value == number) return i;
    }
    return -1;
  }
  // Whether the control shows the loaded value as it is stored.
  bool ShowsRaw() const {
    // A Number counts as shown when its raw text parses within min..max; a list when an item
    // carries the raw number. Text and Switch always count as shown.
    int number = 0;
    switch (spec->kind) {
      case WasherStatusControl::Number:
        return StatusLeadingNumber(raw, &number) && number >= spec->min && number <= spec->max;
      case WasherStatusControl::List:
      case WasherStatusControl::ListPosition:
        return StatusLeadingNumber(raw, &number) && EntryOf(number) >= 0;
      default:
        return true;
    }
  }
  QString Value() const {
    // Example: MaxDosTimer stored as "150" sits below its range 600..6000, so the spin box shows
    // 600, yet an unedited save writes "150" back. A switch always counts as shown, so a stored
    // "On" or "1" is written back as "True".
    if (!edited && !ShowsRaw()) return raw;
    switch (spec->kind) {
      case WasherStatusControl::Text:
        return SingleLineValue(static_cast<QLineEdit*>(control)->text());
      case WasherStatusControl::Number:
        return QString::number(static_cast<QSpinBox*>(control)->value());
      case WasherStatusControl::Switch:
        return StatusSwitchText(static_cast<QCheckBox*>(control)->isChecked());
      case WasherStatusControl::List:
        return static_cast<QComboBox*>(control)->currentText();
      // Only the number is stored for a protocol position: "2: Input 23/24" gives "2", while a
      // List keeps its whole item text.
      case WasherStatusControl::ListPosition: {
        int number = 0;
        StatusLeadingNumber(static_cast<QComboBox*>(control)->currentText(), &number);
        return QString::number(number);
      }
    }
    return raw;
  }
  // Resets the baseline for Value: raw becomes the given text and the edit flag is cleared.
  // Signals are blocked, so Changed does not run and the setting is not marked edited.
  void Show(const QString& text) {
    raw = text;
    edited = false;
    int number = 0;
    const QSignalBlocker quiet(control);
    switch (spec->kind) {
      case WasherStatusControl::Text:
        static_cast<QLineEdit*>(control)->setText(text);
        break;
      case WasherStatusControl::Number:
        // Text that does not parse shows 0, which the spin box raises to the row's minimum.
        static_cast<QSpinBox*>(control)->setValue(StatusLeadingNumber(text, &number) ? number : 0);
        break;
      case WasherStatusControl::Switch:
        // Checked for "True" or "On" in any case, or for a leading number of 1; any other text
        // shows unchecked.
        static_cast<QCheckBox*>(control)->setChecked(text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                                                     text.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0 ||
                                                     (StatusLeadingNumber(text, &number) && number == 1));
        break;
      case WasherStatusControl::List:
      case WasherStatusControl::ListPosition:
        // No parsed number, or one with no list item, leaves the list blank (index -1).
        static_cast<QComboBox*>(control)->setCurrentIndex(StatusLeadingNumber(text, &number) ? EntryOf(number) : -1);
        break;
    }
  }
};

TWashExtractorStatus::TWashExtractorStatus(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("WashExtractorStatus"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // The pages scroll inside a fixed band, so that the short form (no chart) holds them.
  PageControl->setFixedHeight(215);
  QueueTimePanel = new QLabel(this);
  QueueTimePanel->setObjectName(QStringLiteral("QueueTimePanel"));
  QueueTimePanel->setToolTip(QStringLiteral("Queue time"));
  Lagre = PlainButton(this, "Lagre", "Save");
  Forrige = PlainButton(this, "Forrige", "Previous");
  Neste = PlainButton(this, "Neste", "Next");
  Lukk = PlainButton(this, "Lukk", "Close");
  Timer = new QTimer(this);
  Timer->setInterval(kTimerMs);
  // Both builders run before the layouts below, since these place StatusPanel, TempTimer and
  // ChartPanel.
  BuildPages();
  BuildLiveSide();

  auto* top = new QHBoxLayout;
  top->addWidget(PageControl, 1);
  top->addWidget(StatusPanel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(QueueTimePanel);
  buttons->addWidget(TempTimer);
  buttons->addStretch();
  for (QPushButton* button : {Forrige, Neste, Lagre, Lukk}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(top);
  layout->addLayout(buttons);
  layout->addWidget(ChartPanel, 1);
  layout->addStretch(0);

  connect(Lagre, &QPushButton::clicked, this, &TWashExtractorStatus::LagreClick);
  connect(Neste, &QPushButton::clicked, this, &TWashExtractorStatus::NesteClick);
  connect(Forrige, &QPushButton::clicked, this, &TWashExtractorStatus::ForrigeClick);
  // Close rejects, which ends ShowWasher's loop; Next and Previous accept, so the loop opens the
  // dialog again.
  connect(Lukk, &QPushButton::clicked, this, &QDialog::reject);
  connect(Timer, &QTimer::timeout, this, &TWashExtractorStatus::TimerTimer);
  PageControl->setCurrentIndex(kIoPage);
  // Every washer's restart mark is cleared here; a successful Save sets the mark of the washer it
  // wrote.
  std::fill(std::begin(WasherRestartMark), std::end(WasherRestartMark), false);
  // Starts at the short height; ApplyVisibility switches to kFullHeight while the chart is shown.
  setFixedSize(860, kShortHeight);
  WashExtractorStatus = this;
  // A change of rights reapplies the enables through SettKnapper.
  RightsWindowHook(RightsWindow::WasherStatus).ApplyRights = [this] { SettKnapper(); };
}

// The Settings are plain structs owned through settings_ and deleted here. The global pointer and
// the rights hook are reset only while they still refer to this instance, so a newer form stays
// hooked.
TWashExtractorStatus::~TWashExtractorStatus() {
  Timer->stop();
  for (Setting* setting : settings_) delete setting;
  if (WashExtractorStatus == this) {
    WashExtractorStatus = nullptr;
    RightsWindowHook(RightsWindow::WasherStatus) = RightsWindowHooks();
  }
}

void TWashExtractorStatus::BuildPages() {
  // Sized past kBelowChart, but that slot stays null: rows for below the chart go to ScalePanel,
  // never to a form.
  QFormLayout* forms[kBelowChart + 1] = {};
  for (int page = 0; page < kBelowChart; ++page) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet") + QString::number(page + 1));
    forms[page] = new QFormLayout(sheet);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sheet);
    PageControl->addTab(scroll, QLatin1String(kStatusPageNames[page]));
  }
  ScalePanel = new QWidget;
  ScalePanel->setObjectName(QStringLiteral("ScalePanel"));
  auto* scaleRow = new QHBoxLayout(ScalePanel);
  scaleRow->setContentsMargins(0, 0, 0, 0);

  for (const WasherStatusSettingSpec& spec : kStatusSettings) {
    // The Setting points into the constexpr table, which lives as long as the program.
    auto* setting = new Setting{&spec};
    const QString key = setting->Key();
    QWidget* control = nullptr;
    switch (spec.kind) {
      case WasherStatusControl::Text: {
        auto* edit = new QLineEdit;
        // The key is captured by value, so each control reports its own row to Changed.
        connect(edit, &QLineEdit::textEdited, this, [this, key] { Changed(key); });
        control = edit;
        break;
      }
      case WasherStatusControl::Number: {
        auto* spin = new QSpinBox;
        spin->setRange(spec.min, spec.max);
        // valueChanged also fires on setValue from code, which is why Show and Edit block the
        // box's signals.
        connect(spin, &QSpinBox::valueChanged, this, [this, key] { Changed(key); });
        control = spin;
        break;
      }
      case WasherStatusControl::Switch: {
        auto* box = new QCheckBox(QLatin1String(spec.caption));
        connect(box, &QCheckBox::toggled, this, [this, key] { Changed(key); });
        control = box;
        break;
      }
      case WasherStatusControl::List:
      case WasherStatusControl::ListPosition: {
        auto* box = new QComboBox;
        box->setToolTip(QLatin1String(spec.caption));
        connect(box, &QComboBox::currentIndexChanged, this, [this, key] { Changed(key); });
        control = box;
        break;
      }
    }
    control->setObjectName(key);
    setting->control = control;
    // A Switch carries its caption on the checkbox and gets no label; label stays null, which
    // ApplyVisibility's show helper allows for.
    if (spec.page == kBelowChart) {
      setting->label = new QLabel(QLatin1String(spec.caption));
      scaleRow->addWidget(setting->label);
      scaleRow->addWidget(control);
    } else if (spec.kind == WasherStatusControl::Switch) {
      forms[spec.page]->addRow(control);
    } else {
      setting->label = new QLabel(QLatin1String(spec.caption));
      forms[spec.page]->addRow(setting->label, control);
    }
    settings_.push_back(setting);
    // Lower-cased so Control, Value, Edit and Changed find a row whatever the case of the key they
    // are given.
    byKey_[key.toLower()] = setting;
  }
  static_cast<QSpinBox*>(Control(QStringLiteral("CheckTempTim")))->setToolTip(QStringLiteral("Logging timer in seconds"));
  static_cast<QSpinBox*>(Control(QStringLiteral("MinTempValue")))
      ->setToolTip(QStringLiteral("Temperature logging start value"));
  Control(QStringLiteral("QuaskelTemplogg"))->setToolTip(QStringLiteral("Set to off if the washer temporary out of working"));
  // The supervision timer also as hours:minutes:seconds.
  auto* checkTime = new QLabel;
  checkTime->setObjectName(QStringLiteral("CheckTempTimText"));
  forms[kTempPage]->insertRow(forms[kTempPage]->rowCount(), QString(), checkTime);
  // The label starts at "00:00:00" and is rewritten from each valueChanged the spin box emits.
  auto showCheckTime = [checkTime](int seconds) { checkTime->setText(StatusClockText(seconds)); };
  connect(static_cast<QSpinBox*>(Control(QStringLiteral("CheckTempTim"))), &QSpinBox::valueChanged, checkTime,
          showCheckTime);
  showCheckTime(0);

  // The controls stored at once.
  SignalLogging1 = new QCheckBox(QStringLiteral("Signal Logging"));
  SignalLogging1->setObjectName(QStringLiteral("SignalLogging1"));
  LagreSignal = PlainButton(this, "LagreSignal", "Save");
  forms[kTimersPage]->addRow(SignalLogging1, LagreSignal);
  connect(SignalLogging1, &QCheckBox::clicked, this, [this] {
    if (loaded_ && AdminAccess) LagreSignal->setEnabled(true);
  });
  // DosingPriority is also an ordinary table row, so Save writes it as well as LagreSignal.
  connect(static_cast<QCheckBox*>(Control(QStringLiteral("DosingPriority"))), &QCheckBox::clicked, this, [this] {
    if (loaded_ && AdminAccess) LagreSignal->setEnabled(true);
  });
  connect(LagreSignal, &QPushButton::clicked, this, &TWashExtractorStatus::SignalLoggingSaveClick);

  HjulLogging = new QCheckBox(QStringLiteral("Logging"));
  HjulLogging->setObjectName(QStringLiteral("HjulLogging"));
  forms[kBasicPage]->addRow(HjulLogging);
  // Written straight to the washer's section on each click, outside the Save path.
  connect(HjulLogging, &QCheckBox::clicked, this,
          [this](bool on) { StoreAtOnce(WasherSection(washer_), QStringLiteral("HjulLogging"), StatusSwitchText(on)); });

  ProtLogging = new QCheckBox(QStringLiteral("Prot logging"));
  ProtLogging->setObjectName(QStringLiteral("ProtLogging"));
  ProtAlarm = new QCheckBox(QStringLiteral("Prot Alarm"));
  ProtAlarm->setObjectName(QStringLiteral("ProtAlarm"));
  forms[kIoPage]->addRow(ProtLogging, ProtAlarm);
  // Port31MachineLog lives in the "Program" section shared by all washers, while
  // Port31MachineAlarm below is per washer; each flags this washer in WasherSettingsChanged only
  // when its write succeeded.
  connect(ProtLogging, &QCheckBox::clicked, this, [this](bool on) {
    if (!loaded_) return;
    if (StoreAtOnce(QStringLiteral("Program"), QStringLiteral("Port31MachineLog"), StatusSwitchText(on)))
      WasherSettingsChanged = washer_;
  });
  connect(ProtAlarm, &QCheckBox::clicked, this, [this](bool on) {
    if (!loaded_) return;
    if (StoreAtOnce(WasherSection(washer_), QStringLiteral("Port31MachineAlarm"), StatusSwitchText(on)))
      WasherSettingsChanged = washer_;
  });

  RSLog = new QCheckBox(QStringLiteral("RSLog"));
  RSLog->setObjectName(QStringLiteral("RSLog"));
  forms[kIoPage]->addRow(RSLog);
  // LoadSettings sets this box from the DmisKiloLog key.
  connect(RSLog, &QCheckBox::clicked, this, &TWashExtractorStatus::RSLogClick);

  QuaskelTimer = new QSpinBox;
  QuaskelTimer->setObjectName(QStringLiteral("QuaskelLoggTimer"));
  QuaskelTimer->setRange(0, 99999);
  QuaskelTimer->setToolTip(QStringLiteral("Timer for Quaskel temp logging (sec.)"));
  forms[kTempPage]->addRow(QuaskelTimer);
  // Each emitted step of the spin box writes the key at once; the loaded_/loading_ guard keeps the
  // load from writing.
  connect(QuaskelTimer, &QSpinBox::valueChanged, this, [this](int value) {
    if (loaded_ && !loading_)
      StoreAtOnce(WasherSection(washer_), QStringLiteral("QuaskelLoggTimer"), QString::number(value));
  });

  // "Kilo log" switches the washer's data logging at once; the key itself waits for Save.
  connect(static_cast<QCheckBox*>(Control(QStringLiteral("DmisKiloLog"))), &QCheckBox::clicked, this, [this](bool on) {
    // The bounds check keeps the washer index inside the live arrays, 1..kMaxWashers.
    if (loaded_ && washer_ >= 1 && washer_ <= kMaxWashers) WasherDmisKiloLog[washer_] = on;
  });
}

// Table rows are found by lower-cased key; anything else (for example "CheckTempTimText" or
// "SignalLogging1") by exact object name, which can give null.
QWidget* TWashExtractorStatus::Control(const QString& key) const {
  const auto it = byKey_.find(key.toLower());
  if (it != byKey_.end()) return it->second->control;
  return findChild<QWidget*>(key);
}

// A control's own hidden flag is checked first; since a hidden tab does not hide its controls, a
// control under a page also needs that page's tab visible. Controls on no page, such as the scale
// row, count as shown.
bool TWashExtractorStatus::Shown(const QString& key) const {
  QWidget* control = Control(key);
  if (!control || control->isHidden()) return false;
  // A control on a page counts as shown when its page is.
  for (int page = 0; page < PageControl->count(); ++page)
    if (PageControl->widget(page)->isAncestorOf(control)) return PageControl->isTabVisible(page);
  return true;
}

QString TWashExtractorStatus::Value(const QString& key) const {
  const auto it = byKey_.find(key.toLower());
  // An unknown key gives an empty text.
  return it == byKey_.end() ? QString() : it->second->Value();
}

// Sets a row from code as if the user had typed it; each branch calls Changed once, so the row is
// marked edited and the lists and visibility follow.
void TWashExtractorStatus::Edit(const QString& key, const QString& text) {
  const auto it = byKey_.find(key.toLower());
  if (it == byKey_.end()) return;
  Setting& setting = *it->second;
  switch (setting.spec->kind) {
    case WasherStatusControl::Text:
      // setText does not emit textEdited, so no blocker is needed and Changed is called by hand.
      static_cast<QLineEdit*>(setting.control)->setText(text);
      Changed(key);
      break;
    case WasherStatusControl::Number: {
      auto* spin = static_cast<QSpinBox*>(setting.control);
      const QSignalBlocker quiet(spin);
      spin->setValue(text.toInt());
      Changed(key);
      break;
    }
    case WasherStatusControl::Switch: {
      auto* box = static_cast<QCheckBox*>(setting.control);
      const QSignalBlocker quiet(box);
      // Only the exact text "True" checks the box, stricter than Show.
      box->setChecked(text == QLatin1String("True"));
      Changed(key);
      break;
    }
    case WasherStatusControl::List:
    case WasherStatusControl::ListPosition: {
      auto* box = static_cast<QComboBox*>(setting.control);
      const QSignalBlocker quiet(box);
      for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(text)) {
          box->setCurrentIndex(i);
          break;
        }
      Changed(key);
      break;
    }
  }
}

// The leading number of the shown value, 0 when none: "5:Weight from kg selector" gives 5, and a
// Number row's "12" gives 12.
int TWashExtractorStatus::ListNumber(const QString& key) const {
  int number = 0;
  return StatusLeadingNumber(Value(key), &number) ? number : 0;
}

// Read from the control (or the raw text), not the file, so an unsaved choice of type already
// drives the lists and visibility.
int TWashExtractorStatus::TypeShown() const { return ListNumber(QStringLiteral("WasherType")); }

int TWashExtractorStatus::InterfaceShown() const { return ListNumber(QStringLiteral("MCUInterFaceNr")); }

// Rebuilds every list. Analog names come from the varfil section "MCU<n>" of the interface MCU
// read by LoadSettings; a change of MCUInterFaceNr in the form does not alter that number.
void TWashExtractorStatus::FillLists() {
  const IniSectionValues names = IniSectionValues::VarFil(QStringLiteral("MCU") + QString::number(interfaceMcu_));
  // Signals are blocked, so rebuilding marks nothing edited; the selection is kept by its number,
  // and a number missing from the new items leaves the list blank.
  auto fill = [this](const char* key, const QStringList& entries) {
    Setting* setting = byKey_[QString::fromLatin1(key).toLower()];
    auto* box = static_cast<QComboBox*>(setting->control);
    const QSignalBlocker quiet(box);
    // The entry shown stays by its number when the list is built again.
    int number = -1;
    const bool shown = StatusLeadingNumber(box->currentText(), &number);
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(shown ? setting->EntryOf(number) : -1);
  };
  QStringList types;
  for (int k = 0; k < 16; ++k) {
    const QString text = QLatin1String(kStatusWasherTypes[k].text);
    types << QString::number(k) + QLatin1Char(':') +
                 (kStatusWasherTypes[k].formText ? TranslateFormText(this, kStatusWasherTypes[k].formText, text) : text);
  }
  fill("WasherType", types);
  auto analog = [&](const QString& none, int count) {
    QStringList entries{QStringLiteral("0:") + none};
    for (int k = 1; k <= count; ++k)
      entries << QString::number(k) + QLatin1Char(':') + names.Text(QStringLiteral("Analog") + QString::number(k), QString());
    return entries;
  };
  QStringList temp = analog(TranslateText(QStringLiteral("Temp, Not in use")), 8);
  // "9:Protocol" exists only while the shown type has a controller, which is why a change of
  // WasherType rebuilds the lists.
  if (WasherTypeHasController(TypeShown())) temp << QStringLiteral("9:Protocol");
  fill("TempCh", temp);
  fill("pHCh", analog(TranslateText(QStringLiteral("pH, Not in use")), 8));
  QStringList kilo = analog(TranslateText(QStringLiteral("Weight, Not in use")), 4);
  // Entry 5 is what ApplyVisibility and Save test to show and write the HjulKilo rows.
  kilo << QStringLiteral("5:Weight from kg selector");
  fill("KiloCh", kilo);
  auto counters = [&](const QString& none) {
    QStringList entries{QStringLiteral("0:") + none};
    for (int k = 1; k <= 6; ++k)
      entries << QString::number(k) + QLatin1Char(':') + names.Text(QStringLiteral("InPut") + QString::number(k + 27), QString());
    return entries;
  };
  fill("WaterCh", counters(TranslateText(QStringLiteral("Water, Not in use"))));
  fill("EnergyCh", counters(TranslateText(QStringLiteral("Energy, Not in use"))));
  // The validation numbers are the list positions, so 4 is "High temp", the case ApplyVisibility
  // and LoadSettings treat apart.
  const StatusWasherTypeText validations[] = {
      {216, "Temp, Not in use"}, {217, "Standard"}, {218, "Dutch and Hypo"}, {219, "Dutch no Hypo"}, {226, "High temp"}};
  QStringList logTypes;
  for (int k = 0; k < 5; ++k)
    logTypes << QString::number(k) + QLatin1Char(':') +
                    TranslateFormText(this, validations[k].formText, QLatin1String(validations[k].text));
  fill("TempLogType", logTypes);
  QStringList positions;
  for (int k = 1; k <= 4; ++k)
    positions << QString::number(k) + QStringLiteral(": Input %1/%2").arg(19 + 2 * k).arg(20 + 2 * k);
  fill("ProtoColPos", positions);
}

void TWashExtractorStatus::ShowCaption() {
  // For example "[WashExtractorStatus] Washer (3)"; Changed calls it as Name is typed.
  setWindowTitle(QLatin1Char('[') + objectName() + QStringLiteral("] ") + Value(QStringLiteral("Name")) +
                 QStringLiteral(" (") + QString::number(washer_) + QLatin1Char(')'));
}

void TWashExtractorStatus::LoadSettings() {
  // While set, Changed ignores the signals the load may cause, and the at-once spin box does not
  // write.
  loading_ = true;
  const QString section = WasherSection(washer_);
  const IniSectionValues values = IniSectionValues::VarFil(section);
  // Needed before FillLists, since the analog and counter names come from this MCU's section.
  interfaceMcu_ = values.Int(QStringLiteral("MCUInterFaceNr"), WasherKeyDefaultInt(QStringLiteral("MCUInterFaceNr")));
  // The type decides whether the temperature list offers the controller's reading.
  Setting* type = byKey_[QStringLiteral("washertype")];
  // The first pass makes the type list so the stored type can be shown; the second rebuilds the
  // temperature list for that type, and the type is shown again to reset its baseline.
  FillLists();
  type->Show(values.Text(type->Key(), WasherKeyDefault(type->Key())));
  FillLists();
  type->Show(values.Text(type->Key(), WasherKeyDefault(type->Key())));
  // Read from the file ahead of the loop, so the CheckTempTim default follows the stored
  // validation whatever order the rows load in.
  const int validation = values.Int(QStringLiteral("TempLogType"), WasherKeyDefaultInt(QStringLiteral("TempLogType")));
  for (Setting* setting : settings_) {
    if (setting == type) continue;
    const QString key = setting->Key();
    // A row's own default wins over the washer key table's.
    QString fallback = setting->spec->ownDefault ? QLatin1String(setting->spec->ownDefault) : WasherKeyDefault(key);
    // The steam relay sits on the washer's own card unless another is named.
    if (key == QLatin1String("SteamMCU")) fallback = QString::number(interfaceMcu_);
    // The extended supervision (validation 4) starts its timer from 20 s, the others from 120 s.
    if (key == QLatin1String("CheckTempTim") && validation == 4) fallback = QStringLiteral("20");
    setting->Show(values.Text(key, fallback));
  }
  {
    // Signals blocked so no at-once handler runs while the stored values are set.
    const QSignalBlocker a(SignalLogging1), b(HjulLogging), c(ProtLogging), d(ProtAlarm), e(RSLog), f(QuaskelTimer);
    SignalLogging1->setChecked(
        values.Bool(QStringLiteral("SignalLogging"), WasherKeyDefaultBool(QStringLiteral("SignalLogging"))));
    HjulLogging->setChecked(values.Bool(QStringLiteral("HjulLogging"), false));
    // Read from the shared "Program" section, so every washer shows the same value.
    ProtLogging->setChecked(ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Port31MachineLog"),
                                           WasherKeyDefaultBool(QStringLiteral("Port31MachineLog"), WasherKeySection::Program)));
    ProtAlarm->setChecked(
        values.Bool(QStringLiteral("Port31MachineAlarm"), WasherKeyDefaultBool(QStringLiteral("Port31MachineAlarm"))));
    RSLog->setChecked(values.Bool(QStringLiteral("DmisKiloLog"), WasherKeyDefaultBool(QStringLiteral("DmisKiloLog"))));
    QuaskelTimer->setValue(
        values.Int(QStringLiteral("QuaskelLoggTimer"), WasherKeyDefaultInt(QStringLiteral("QuaskelLoggTimer"))));
  }
  ShowCaption();
  const double days = washer_ >= 1 && washer_ <= kMaxWashers ? WasherQueueTime[washer_].load() : 0.0;
  // The queue time is kept in days: 0.5 gives 43200 s, "12:00:00"; a negative value, or a washer
  // out of range, gives "00:00:00".
  const auto seconds = static_cast<long long>(std::nearbyint(std::max(0.0, days) * 86400.0));
  QueueTimePanel->setText(StatusClockText(seconds));
  // loading_ is cleared before ApplyVisibility, and loaded_ set last, so the at-once handlers only
  // act on a fully loaded washer.
  loading_ = false;
  ApplyVisibility();
  LagreSignal->setEnabled(false);
  loaded_ = true;
}

void TWashExtractorStatus::ApplyVisibility() {
  const int type = TypeShown();
  // An interface number below 40 is taken as an MCU, the case in which the input-position rows
  // apply.
  const bool mcuInterface = InterfaceShown() < 40;
  const bool controller = WasherTypeHasController(type);
  // Example: type 13 for a user with constructor access hides the signal rows and the interface
  // number and shows RSLog instead.
  const bool rsLogShown = (type == 13 || type == 14) && ConstructorAccess;
  const int tempCh = ListNumber(QStringLiteral("TempCh"));
  const int validation = ListNumber(QStringLiteral("TempLogType"));
  const bool colTemp = Value(QStringLiteral("ColTemp")) == QLatin1String("True");
  const bool protocol31 = type == 6 || type == 8 || type == 12;
  auto show = [this](const char* key, bool on) {
    const auto it = byKey_.find(QString::fromLatin1(key).toLower());
    if (it == byKey_.end()) return;
    it->second->control->setVisible(on);
    if (it->second->label) it->second->label->setVisible(on);
  };
  // 1, 2: the input-position panel on an MCU; a controller's link replaces the signal wires.
  show("MCUInterFaceNr", !rsLogShown);
  // For type 9 the interface label alone is hidden while its spin box stays.
  if (QLabel* label = byKey_[QStringLiteral("mcuinterfacenr")]->label) label->setVisible(!rsLogShown && type != 9);
  show("MCUInterFacePosNr", mcuInterface && !rsLogShown);
  show("ProtoColPos", mcuInterface && protocol31);
  show("GirbauwCntNr", mcuInterface && type == 10);
  show("KiloCh", mcuInterface && (type == 2 || type == 4));
  show("PrgDataMCUCh", mcuInterface && type == 5);
  show("WashersDataInBCD", mcuInterface && type == 5);
  show("MultiClass", mcuInterface);
  show("StopRelay", type != 3 && !rsLogShown);
  show("FailSafe", type != 3 && !rsLogShown);
  show("4DosingSteps", type == 1 || type == 2);
  // Save skips CustomerInUse under the same program-wide setting, so a hidden value is left as
  // stored.
  show("CustomerInUse", ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), true));
  for (const char* key : {"ReadNewProgram", "ReadNewKilo", "SignalControl"}) show(key, !rsLogShown);
  for (const char* key : {"SignalOnTimer", "SignalOffTimer"}) show(key, type != 3 && !rsLogShown);
  RSLog->setVisible(rsLogShown);
  ProtLogging->setVisible(protocol31);
  ProtAlarm->setVisible(protocol31);

  // 3, 4: temperature, validation and steam.
  show("TempLogType", tempCh > 0);
  show("ColTemp", tempCh > 0);
  show("MinTempValue", tempCh > 0 && validation > 0 && !colTemp);
  // With column data the timer still shows for validation 4. Example: channel 2, validation 4 and
  // ColTemp on hide MinTempValue but show CheckTempTim and the steam rows.
  show("CheckTempTim", tempCh > 0 && validation > 0 && (!colTemp || validation == 4));
  if (auto* text = findChild<QLabel*>(QStringLiteral("CheckTempTimText")))
    text->setVisible(tempCh > 0 && validation > 0 && (!colTemp || validation == 4));
  for (const char* key : {"SteamMCU", "SteamRelay", "SteamAlarmTimer"}) show(key, tempCh > 0 && validation == 4);
  show("QuaskelTemplogg", tempCh > 0);
  QuaskelTimer->setVisible(tempCh > 0);

  const bool customerTerm = Value(QStringLiteral("CustomerTerm")) == QLatin1String("True");
  show("MinCust", customerTerm);
  show("MaxCust", customerTerm);
  show("ProgOnlyFromTerminal", type == 4);
  const bool terminalAlarm = Value(QStringLiteral("TerminalError")) == QLatin1String("True");
  show("TerminalAlarmMCU", terminalAlarm);
  show("TerminalAlarmRelay", terminalAlarm);
  const bool terminals = ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTerminals"), 0) > 0;
  // The terminal page needs configured terminals and one of types 2, 4, 5 or 11.
  PageControl->setTabVisible(kTerminalPage, terminals && (type == 2 || type == 4 || type == 5 || type == 11));

  show("Table2", ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("ExtraDosingTableWashers"), false));
  const bool selector = ListNumber(QStringLiteral("KiloCh")) == 5;
  // Save skips these keys unless KiloCh is 5, matching this test.
  for (const char* key : {"HjulKiloMCU", "HjulKiloStartBit", "HjulKiloVerdi"}) show(key, selector);
  HjulLogging->setVisible(selector);

  show("DMISChk", type == 3);
  PageControl->setTabVisible(kDmisPage, type == 3);

  // The pH.
  const bool phValidation = Value(QStringLiteral("pHValidation")) == QLatin1String("True");
  for (const char* key : {"MinTimepHLow", "MinTimepHigh", "pHAlarmOutMCU", "pHAlarmOutRelay", "pHAlarmOffTim", "pHMaxLow"})
    show(key, phValidation);

  // The controller's values.
  StatusPanel->setVisible(controller);
  const bool kilo = Value(QStringLiteral("DmisKilo")) == QLatin1String("True");
  KiloCaption->setVisible(kilo);
  KiloPanel->setVisible(kilo);
  SignalCaption->setText(Value(QStringLiteral("DmisLiquid")) == QLatin1String("True") ? QStringLiteral("Liguid signal value")
                                                                                      : QStringLiteral("Powder signal value"));
  TempCaption->setText(controller ? QStringLiteral("Prot Temp") : QStringLiteral("Temp"));

  // The chart and the form's height.
  const bool chart = tempCh > 0 || ListNumber(QStringLiteral("pHCh")) > 0 || controller;
  ChartPanel->setVisible(chart);
  setFixedHeight(chart ? kFullHeight : kShortHeight);

  // The counters.
  WaterPanel->setVisible(ListNumber(QStringLiteral("WaterCh")) > 0);
  EnergyPanel->setVisible(ListNumber(QStringLiteral("EnergyCh")) > 0);
  // The new arrangement at once, not at the next pass of the event loop.
  if (layout()) layout()->activate();
}

// Runs on each user edit. A new type rebuilds the lists; setting the temperature channel to 0 also
// sets validation to 0 and marks it edited, so Save writes both.
void TWashExtractorStatus::Changed(const QString& key) {
  if (loading_) return;
  const auto it = byKey_.find(key.toLower());
  if (it != byKey_.end()) it->second->edited = true;
  if (key.compare(QLatin1String("WasherType"), Qt::CaseInsensitive) == 0) FillLists();
  if (key.compare(QLatin1String("TempCh"), Qt::CaseInsensitive) == 0 && ListNumber(key) == 0) {
    Setting* validation = byKey_[QStringLiteral("templogtype")];
    auto* box = static_cast<QComboBox*>(validation->control);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(0);
    validation->edited = true;
  }
  if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) ShowCaption();
  // Anyone with admin access may save after any edit; RightCalibratePumps alone enables Save only
  // for AutoStarch.
  if (AdminAccess || (RightCalibratePumps && key.compare(QLatin1String("AutoStarch"), Qt::CaseInsensitive) == 0))
    Lagre->setEnabled(true);
  ApplyVisibility();
}

// AutoStarch is enabled for admin or pump calibration, every other control for admin only. Buttons
// are only ever disabled here; Changed and the two click handlers enable them.
void TWashExtractorStatus::SettKnapper() {
  const bool admin = AdminAccess;
  for (Setting* setting : settings_)
    setting->control->setEnabled(setting->Key() == QLatin1String("AutoStarch") ? admin || RightCalibratePumps : admin);
  for (QWidget* control :
       std::initializer_list<QWidget*>{SignalLogging1, HjulLogging, ProtLogging, ProtAlarm, RSLog, QuaskelTimer})
    control->setEnabled(admin);
  if (!admin && !RightCalibratePumps) Lagre->setEnabled(false);
  if (!admin) LagreSignal->setEnabled(false);
}

// On failure the path and "[section] key" are passed to ReportUnwrittenRows; callers use the
// result to flag a change only when the write succeeded.
bool TWashExtractorStatus::StoreAtOnce(const QString& section, const QString& key, const QString& value) {
  if (WriteIniChecked(StatusVarFil(), section, key, value)) return true;
  TBasisGridForm::ReportUnwrittenRows(IniFilePath(StatusVarFil(), QStringLiteral(".ini")),
                                      {QLatin1Char('[') + section + QStringLiteral("] ") + key});
  return false;
}

void TWashExtractorStatus::LagreClick() {
  if (!AdminAccess && !RightCalibratePumps) return;
  const QString section = WasherSection(washer_);
  const bool customers = ReadVarFilBool(QStringLiteral("Program"), QStringLiteral("Customer"), true);
  const bool selector = ListNumber(QStringLiteral("KiloCh")) == 5;
  std::vector<std::pair<QString, QString>> entries;
  for (Setting* setting : settings_) {
    const QString key = setting->Key();
    // Keys the configuration hides are skipped, so their stored values stay untouched.
    if (key == QLatin1String("CustomerInUse") && !customers) continue;
    if (key.startsWith(QLatin1String("HjulKilo")) && !selector) continue;
    entries.emplace_back(key, setting->Value());
  }
  // One rewrite of the file: every key is written, or none is and the washer is not marked.
  if (!WriteIniKeysChecked(StatusVarFil(), section, entries)) {
    TBasisGridForm::ReportUnwrittenRows(IniFilePath(StatusVarFil(), QStringLiteral(".ini")),
                                        {QLatin1Char('[') + section + QLatin1Char(']')});
    return;
  }
  // The saved values become the new baseline, so a later Value returns them until the next edit.
  for (Setting* setting : settings_) {
    setting->raw = setting->Value();
    setting->edited = false;
  }
  // The restart mark is set only after the whole write succeeded.
  if (washer_ >= 1 && washer_ <= kMaxWashers) WasherRestartMark[washer_] = true;
  Lagre->setEnabled(false);
}

void TWashExtractorStatus::SignalLoggingSaveClick() {
  if (!loaded_ || !AdminAccess) return;
  const QString section = WasherSection(washer_);
  const bool on = SignalLogging1->isChecked();
  // Both keys in one write; DosingPriority's value is taken from its table row, so this button and
  // Save write the same text.
  if (!WriteIniKeysChecked(StatusVarFil(), section,
                           {{QStringLiteral("SignalLogging"), StatusSwitchText(on)},
                            {QStringLiteral("DosingPriority"), Value(QStringLiteral("DosingPriority"))}})) {
    TBasisGridForm::ReportUnwrittenRows(IniFilePath(StatusVarFil(), QStringLiteral(".ini")),
                                        {QLatin1Char('[') + section + QStringLiteral("] SignalLogging, DosingPriority")});
    return;
  }
  // On success the washer's live signal-logging flag follows at once.
  if (washer_ >= 1 && washer_ <= kMaxWashers) WasherSignalLogging[washer_] = on;
  LagreSignal->setEnabled(false);
}

void TWashExtractorStatus::NesteClick() {
  // Accepting ends exec with Accepted, and ShowWasher's loop reloads on the new washer.
  if (washer_ >= NumberOfWashers) return;
  ++washer_;
  accept();
}

void TWashExtractorStatus::ForrigeClick() {
  if (washer_ <= 1) return;
  --washer_;
  accept();
}

void TWashExtractorStatus::SelectWasher(int n) {
  // Clamped to 1..min(NumberOfWashers, kMaxWashers), and to 1 when no washers exist: 12 with 8
  // washers gives 8.
  washer_ = std::clamp(n, 1, std::max(1, std::min<int>(NumberOfWashers, kMaxWashers)));
  LoadSettings();
  Timer->setInterval(kTimerMs);
  SetUpChart();
  PreFillChart();
  // Enables follow rights first; Save is disabled last, since nothing is edited after a load.
  SettKnapper();
  Forrige->setEnabled(washer_ > 1);
  Neste->setEnabled(washer_ < NumberOfWashers);
  Lagre->setEnabled(false);
}

void TWashExtractorStatus::ShowWasher(int n) {
  washer_ = n;
  // Each pass loads the current washer and runs the dialog modally, with the timer running only
  // during exec; Next and Previous accept and loop, while Close or any other result ends it.
  for (;;) {
    SelectWasher(washer_);
    Timer->start();
    const int result = exec();
    Timer->stop();
    Plott->ClearPoints();
    if (result != QDialog::Accepted) break;
  }
}

// Clearing loaded_ makes the at-once handlers ignore clicks until the next load.
void TWashExtractorStatus::done(int result) {
  Timer->stop();
  loaded_ = false;
  TBasisForm::done(result);
}

void TWashExtractorStatus::closeEvent(QCloseEvent* event) {
  loaded_ = false;
  TBasisForm::closeEvent(event);
}
