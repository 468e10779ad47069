// The washer settings window, offscreen on a real VarFil: its lists and pages, the rights,
// the modal loop through the washers and the frame's restart prompt, what Save and the
// switches stored at once write, and the defaults a washer without keys keeps.
#include "washer/washer_status_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "core/directories.h"
#include "core/text_conversions.h"
#include "shell/neighbour_services.h"
#include "tests/support/window_picture.h"
#include "tests/washer/washer_table_fixture.h"
#include "washer/all_machine_form.h"
#include "washer/maskin_frame.h"
#include "washer/washer_keys.h"
#include "washer/washer_services.h"

namespace {

using zov::test::WasherTableFixture;

// Plays the user on each showing of the form's modal loop. `act` gets the number of the
// showing (1, 2, ...) and ends it with one of the form's buttons.
class ModalLoopPlayer {
 public:
  // Takes the loop level when the player is built, so Poll can tell when a deeper loop, the form's
  // modal one, is running. The player must be declared after the form, so that C++ destroys it
  // first and its timer stops before the form goes away.
  ModalLoopPlayer(TWashExtractorStatus& form, std::function<void(int)> act)
      : form_(form), act_(std::move(act)), level_(QThread::currentThread()->loopLevel()) {
    // Polls every 10 ms on the test's own thread. The timer fires inside the nested modal loop,
    // which is how the act runs while the form's call is still blocking.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  int Showings() const { return showings_; }

 private:
  // Counts a new showing on each tick where the form is up, so `act` must close or change the
  // showing before the next tick. A showing left open is counted again on the next tick.
  void Poll() {
    // No loop deeper than the one at construction: the form is not in its modal loop yet, or has
    // already left it.
    if (QThread::currentThread()->loopLevel() <= level_) return;
    // Skips ticks from other modal widgets, such as a message box the form opens, and ticks from a
    // form that is already hidden.
    if (QApplication::activeModalWidget() != &form_ || !form_.isVisible()) return;
    ++showings_;
    // A showing the act left open would be played again: end the loop instead.
    if (showings_ > 20) {
      // Clicks Lukk instead of running `act` once more than 20 showings have been counted.
      form_.Lukk->click();
      return;
    }
    act_(showings_);
  }

  TWashExtractorStatus& form_;
  std::function<void(int)> act_;
  // The thread's loop level at construction, the baseline for Poll.
  int level_;
  int showings_ = 0;
  // Declared last and owned by the player, so the polling stops when the player is destroyed.
  QTimer timer_;
};

class WasherStatusForm : public WasherTableFixture {
 protected:
  // Clears the global washer flags before each test, so marks or counters left by an earlier test
  // cannot be seen here.
  void SetUp() override {
    WasherTableFixture::SetUp();
    ResetWasherFlags();
  }
  void TearDown() override {
    ResetWasherFlags();
    // Empties the frame hooks that RegisterWasherServices fills, so a later test's frame does not
    // reach this test's services.
    FrameHooks() = MaskinFrameHooks{};
    WasherTableFixture::TearDown();
  }
  static void ResetWasherFlags() {
    std::fill(std::begin(WasherRestartMark), std::end(WasherRestartMark), false);
    // The loop runs up to kMaxWashers inclusive: the flag arrays are indexed by washer number and
    // hold at least kMaxWashers + 1 entries.
    for (int n = 0; n <= kMaxWashers; ++n) {
      WasherSignalLogging[n] = false;
      WasherDmisKiloLog[n] = false;
      WasherQueueTime[n] = 0.0;
    }
    WasherSettingsChanged = 0;
  }
  // VarFil with the MCU names the lists show and four washers.
  void Washers(const QByteArray& one, const QByteArray& two = "", const QByteArray& program = "") {
    // Writes the file with CRLF lines. `program` lands in [Program] right after WashExtractors=4,
    // and `one` and `two` fill washers 1 and 2. Washer 3 is always named Third and washer 4 has no
    // keys, so washers 2 and 4 show the default name Washer unless `two` sets one.
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\nWashExtractors=4\r\n" + program +
                       "[MCU1]\r\nAnalog1=Bath temp\r\nAnalog2=Bath pH\r\nInPut28=Water meter\r\nInPut33=Steam meter\r\n"
                       "[Extractor1]\r\n" +
                       one + "[Extractor2]\r\n" + two + "[Extractor3]\r\nName=Third\r\n[Extractor4]\r\n");
  }
  static QString Key(int washer, const char* key) {
    return ReadVarFil(QStringLiteral("Extractor") + QString::number(washer), QLatin1String(key), QStringLiteral("<none>"));
  }
  static void Load(TWashExtractorStatus& form, int n) {
    // Shows the form before selecting the washer. Qt's isVisible checks and the form's geometry
    // only hold for a shown window.
    form.show();
    form.SelectWasher(n);
  }
  static QComboBox* List(TWashExtractorStatus& form, const char* key) {
    // The cast is unchecked: the key must name a combo box control.
    return static_cast<QComboBox*>(form.Control(QLatin1String(key)));
  }
  // Whether a widget lies inside the form as it is shown.
  static bool InsideForm(TWashExtractorStatus& form, QWidget* widget) {
    // Maps the widget's top-left corner into form coordinates and keeps its size, then requires
    // the whole rectangle to lie within the form's own rect.
    const QRect inForm(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    return form.rect().contains(inForm);
  }
};

TEST_F(WasherStatusForm, ListsShowValueAndTextAndAListStoresItsWholeEntry) {
  Washers("Name=Left\r\nWasherType=1\r\n");
  // Queue time is stored in days. 1/24 day is one hour and 90/86400 day is 90 seconds, which the
  // panel shows as 01:01:30.
  WasherQueueTime[1] = 1.0 / 24 + 90.0 / 86400;
  TWashExtractorStatus form;
  Load(form, 1);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[WashExtractorStatus] Left (1)"));
  EXPECT_EQ(form.QueueTimePanel->text(), QStringLiteral("01:01:30"));
  QComboBox* type = List(form, "WasherType");
  // WasherType lists entries 0 to 15, each shown as number, colon and text.
  ASSERT_EQ(type->count(), 16);
  EXPECT_EQ(type->itemText(0), QStringLiteral("0:Not in use"));
  EXPECT_EQ(type->itemText(3), QStringLiteral("3:RS485 DMIS "));
  EXPECT_EQ(type->itemText(13), QStringLiteral("13:Primus RS485"));
  QComboBox* temp = List(form, "TempCh");
  // Type 1 gives nine temperature entries. Type 13, chosen below, adds "9:Protocol" at the end of
  // the list.
  EXPECT_EQ(temp->count(), 9) << "no controller temperature for type 1";
  EXPECT_EQ(temp->itemText(0), QStringLiteral("0:Temp, Not in use"));
  EXPECT_EQ(temp->itemText(1), QStringLiteral("1:Bath temp"));
  EXPECT_EQ(List(form, "pHCh")->itemText(2), QStringLiteral("2:Bath pH"));
  QComboBox* kilo = List(form, "KiloCh");
  EXPECT_EQ(kilo->count(), 6);
  EXPECT_EQ(kilo->itemText(5), QStringLiteral("5:Weight from kg selector"));
  EXPECT_EQ(List(form, "WaterCh")->itemText(1), QStringLiteral("1:Water meter"));
  EXPECT_EQ(List(form, "EnergyCh")->itemText(6), QStringLiteral("6:Steam meter"));
  EXPECT_EQ(List(form, "EnergyCh")->itemText(0), QStringLiteral("0:Energy, Not in use"));
  EXPECT_EQ(List(form, "TempLogType")->itemText(4), QStringLiteral("4:High temp"));
  // In the ProtoColPos list the shown numbers are not the positions: position 3 reads "4: Input
  // 27/28".
  EXPECT_EQ(List(form, "ProtoColPos")->itemText(3), QStringLiteral("4: Input 27/28"));

  // Edit picks a list entry by its number prefix, so "13:" selects "13:Primus RS485".
  form.Edit(QStringLiteral("WasherType"), QStringLiteral("13:"));
  EXPECT_EQ(temp->itemText(temp->count() - 1), QStringLiteral("9:Protocol"));
  form.Edit(QStringLiteral("ProtoColPos"), QStringLiteral("3:"));
  form.Edit(QStringLiteral("WaterCh"), QStringLiteral("1:"));
  form.LagreClick();
  EXPECT_EQ(Key(1, "WasherType"), QStringLiteral("13:Primus RS485"));
  // The whole entry is stored, yet reading it as an integer still yields the leading 13.
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Extractor1"), QStringLiteral("WasherType"), 0), 13);
  // ProtoColPos is stored as the bare number. The other lists keep their full text.
  EXPECT_EQ(Key(1, "ProtoColPos"), QStringLiteral("3"));
  EXPECT_EQ(Key(1, "WaterCh"), QStringLiteral("1:Water meter"));
  form.LoadSettings();
  EXPECT_EQ(type->currentIndex(), 13);
  // The stored "3" loads back at position 2, because of the numbering offset in this list.
  EXPECT_EQ(List(form, "ProtoColPos")->currentIndex(), 2);
}

TEST_F(WasherStatusForm, PagesFollowTheTypeTheInterfaceAndTheChannels) {
  // Washer 1 has an interface number but no temperature channel. Washer 2 has channel 1 with log
  // type 4. The [Program] section declares two terminals.
  Washers("MCUInterFaceNr=45\r\nWasherType=1\r\n", "WasherType=1\r\nTempCh=1\r\nTempLogType=4\r\n",
          "NumberOfTerminals=2\r\n");
  TWashExtractorStatus form;
  Load(form, 1);
  EXPECT_FALSE(form.Shown(QStringLiteral("MCUInterFacePosNr")));
  EXPECT_FALSE(form.Shown(QStringLiteral("MultiClass")));
  EXPECT_FALSE(form.Shown(QStringLiteral("TempLogType")));
  // Type 1 hides the terminal page even with two terminals declared. Type 5 below shows it.
  EXPECT_FALSE(form.PageControl->isTabVisible(TWashExtractorStatus::kTerminalPage));
  // Without a chart the form is short, and its pages and buttons stay inside it.
  EXPECT_EQ(form.height(), TWashExtractorStatus::kShortHeight);
  EXPECT_FALSE(form.ChartPanel->isVisible());
  for (QWidget* widget : std::initializer_list<QWidget*>{form.PageControl, form.Lukk, form.Lagre, form.Neste})
    EXPECT_TRUE(InsideForm(form, widget)) << widget->objectName().toStdString();
  // Saves a picture of the short layout.
  zov::test::SaveWindowPicture(form, QStringLiteral("washer_status_form_short"));

  // The same form is reused. Each SelectWasher recomputes which controls, pages and panels show
  // and how tall the form is.
  Load(form, 2);
  EXPECT_TRUE(form.Shown(QStringLiteral("MCUInterFacePosNr")));
  EXPECT_TRUE(form.Shown(QStringLiteral("MultiClass")));
  EXPECT_FALSE(form.Shown(QStringLiteral("ProtoColPos")));
  EXPECT_TRUE(form.Shown(QStringLiteral("SteamMCU")));
  EXPECT_EQ(form.height(), TWashExtractorStatus::kFullHeight) << "a temperature channel shows the chart";
  EXPECT_TRUE(form.ChartPanel->isVisible());
  EXPECT_TRUE(InsideForm(form, form.ChartPanel));

  // Type 12 shows the ProtoColPos list and the ProtLogging switch, and hides both the DMIS and
  // terminal pages.
  form.Edit(QStringLiteral("WasherType"), QStringLiteral("12:"));
  EXPECT_TRUE(form.Shown(QStringLiteral("ProtoColPos")));
  EXPECT_TRUE(form.ProtLogging->isVisibleTo(&form));
  EXPECT_FALSE(form.PageControl->isTabVisible(TWashExtractorStatus::kDmisPage));
  EXPECT_FALSE(form.PageControl->isTabVisible(TWashExtractorStatus::kTerminalPage));
  form.Edit(QStringLiteral("WasherType"), QStringLiteral("5:"));
  EXPECT_TRUE(form.PageControl->isTabVisible(TWashExtractorStatus::kTerminalPage));
  EXPECT_TRUE(form.Shown(QStringLiteral("PrgDataMCUCh")));
  // Type 3 shows the DMIS page, hides StopRelay and SignalOnTimer, and renames the temperature
  // caption.
  form.Edit(QStringLiteral("WasherType"), QStringLiteral("3:"));
  EXPECT_TRUE(form.PageControl->isTabVisible(TWashExtractorStatus::kDmisPage));
  EXPECT_FALSE(form.Shown(QStringLiteral("StopRelay")));
  EXPECT_FALSE(form.Shown(QStringLiteral("SignalOnTimer")));
  EXPECT_EQ(form.TempCaption->text(), QStringLiteral("Prot Temp"));
  // DmisLiquid set to False switches the signal caption to powder.
  form.Edit(QStringLiteral("DmisLiquid"), QStringLiteral("False"));
  EXPECT_EQ(form.SignalCaption->text(), QStringLiteral("Powder signal value"));

  // Going back to type 1 and setting the temperature channel to 0 resets TempLogType to its "not
  // in use" entry. It also hides SteamMCU and drops the form back to the short height.
  form.Edit(QStringLiteral("WasherType"), QStringLiteral("1:"));
  form.Edit(QStringLiteral("TempCh"), QStringLiteral("0:"));
  EXPECT_EQ(form.Value(QStringLiteral("TempLogType")), QStringLiteral("0:Temp, Not in use"));
  EXPECT_FALSE(form.Shown(QStringLiteral("SteamMCU")));
  EXPECT_EQ(form.height(), TWashExtractorStatus::kShortHeight);
  form.Edit(QStringLiteral("pHValidation"), QStringLiteral("True"));
  EXPECT_TRUE(form.Shown(QStringLiteral("pHMaxLow")));
  form.Edit(QStringLiteral("EnergyCh"), QStringLiteral("2:"));
  // isHidden reads the panel's own hide flag, so the check holds whichever tab is current.
  EXPECT_FALSE(form.EnergyPanel->isHidden());
  EXPECT_TRUE(form.WaterPanel->isHidden());
}

TEST_F(WasherStatusForm, BelowAdministratorEverythingShowsAndNothingChanges) {
  Washers("StopRelay=4\r\n");
  // No administrator right, but the calibrate-pumps right is set. This shows that the one right
  // alone enables AutoStarch.
  AdminAccess = false;
  RightCalibratePumps = true;
  TWashExtractorStatus form;
  Load(form, 1);
  // A disabled control still shows the stored value.
  EXPECT_EQ(static_cast<QSpinBox*>(form.Control(QStringLiteral("StopRelay")))->value(), 4);
  EXPECT_FALSE(form.Control(QStringLiteral("StopRelay"))->isEnabled());
  EXPECT_FALSE(form.Control(QStringLiteral("Name"))->isEnabled());
  EXPECT_FALSE(form.Control(QStringLiteral("WasherType"))->isEnabled());
  EXPECT_FALSE(form.SignalLogging1->isEnabled());
  EXPECT_TRUE(form.Control(QStringLiteral("AutoStarch"))->isEnabled()) << "the calibrate-pumps right";
  EXPECT_FALSE(form.Lagre->isEnabled());
  RightCalibratePumps = false;
  // SettKnapper reapplies the rights after the flag changes, without reloading the washer.
  form.SettKnapper();
  EXPECT_FALSE(form.Control(QStringLiteral("AutoStarch"))->isEnabled());
  // Editing a disabled control does not enable Lagre. Calling LagreClick directly still leaves the
  // key at 4 and sets no restart mark.
  form.Edit(QStringLiteral("StopRelay"), QStringLiteral("9"));
  EXPECT_FALSE(form.Lagre->isEnabled());
  form.LagreClick();
  EXPECT_EQ(Key(1, "StopRelay"), QStringLiteral("4"));
  EXPECT_FALSE(WasherRestartMark[1]);

  // The log-on's call reaches the open window.
  AdminAccess = true;
  ApplyWindowRights(RightsWindow::WasherStatus);
  EXPECT_TRUE(form.Control(QStringLiteral("StopRelay"))->isEnabled());
}

// Washer 1's frame is double-clicked; the user steps to washer 3, saves a new name and
// closes; the frame then offers to restart washer 3 and only washer 3.
TEST_F(WasherStatusForm, TheFrameOpensTheLoopAndAsksForTheWasherSaved) {
  Washers("Name=First\r\n");
  // Registering the services is what fills the frame's openSettings hook, the path the
  // double-click takes to the form.
  RegisterWasherServices();
  ASSERT_TRUE(FrameHooks().openSettings);
  TWashExtractorStatus form;
  TMaskinFrame frame;
  frame.Setup(1);
  // The restart prompt will be answered No.
  boxes.SetAnswer(zov::IdNo);
  QStringList seen;
  // Starts true and is ANDed on each showing, so a single showing without the timer or a loaded
  // washer fails it.
  bool timerRan = true;
  ModalLoopPlayer player(form, [&](int showing) {
    // Records the title plus markers for which of Forrige and Neste are enabled, making each
    // step's button state part of the expected list.
    seen << form.windowTitle() + (form.Forrige->isEnabled() ? QStringLiteral(" <") : QString()) +
                (form.Neste->isEnabled() ? QStringLiteral(" >") : QString());
    timerRan = timerRan && form.Timer->isActive() && form.Timer->interval() == 2500 && form.Loaded();
    // Showings 1 and 2 step from washer 1 to 3. Showing 3 edits, saves and steps to 4. Showing 4
    // steps back to 3. Showing 5 clicks Lukk, which ends the loop.
    switch (showing) {
      case 1:
      case 2:
        form.Neste->click();
        break;
      case 3:
        EXPECT_FALSE(form.Lagre->isEnabled());
        form.Edit(QStringLiteral("Name"), QStringLiteral("Third one"));
        EXPECT_TRUE(form.Lagre->isEnabled());
        form.Lagre->click();
        // A successful save disables Lagre again until the next edit.
        EXPECT_FALSE(form.Lagre->isEnabled());
        form.Neste->click();
        break;
      case 4:
        form.Neste->click();  // disabled on the last washer: nothing happens
        form.Forrige->click();
        break;
      default:
        form.Lukk->click();
    }
  });
  // Blocks in the form's modal loop while the player drives it, and returns only after Lukk. The
  // prompt is asked after that.
  frame.MaskinBoksDblClick();
  EXPECT_EQ(seen, (QStringList{"[WashExtractorStatus] First (1) >", "[WashExtractorStatus] Washer (2) < >",
                               "[WashExtractorStatus] Third (3) < >", "[WashExtractorStatus] Washer (4) <",
                               "[WashExtractorStatus] Third one (3) < >"}));
  EXPECT_TRUE(timerRan) << "the timer runs while a washer shows";
  // After the loop the timer is stopped and no washer is loaded.
  EXPECT_FALSE(form.Timer->isActive());
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(Key(3, "Name"), QStringLiteral("Third one"));
  EXPECT_TRUE(WasherRestartMark[3]) << "answered No: the mark stays";
  for (int n : {1, 2, 4}) EXPECT_FALSE(WasherRestartMark[n]) << n;
  // Exactly one box is shown: the restart prompt. It names only washer 3, the one that was saved.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Restart of machine"));
  EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Your setups need restart of machine:3\r")));

}

TEST_F(WasherStatusForm, PreviousOnTheFirstWasherDoesNothing) {
  Washers("Name=First\r\n");
  TWashExtractorStatus form;
  QStringList seen;
  ModalLoopPlayer player(form, [&](int) {
    seen << form.windowTitle();
    EXPECT_FALSE(form.Forrige->isEnabled());
    form.Forrige->click();
    form.Lukk->click();
  });
  // ShowWasher runs the modal loop directly, without a frame. The single recorded showing proves
  // that clicking the disabled Forrige neither changes washer nor opens a second showing.
  form.ShowWasher(1);
  EXPECT_EQ(seen, QStringList{"[WashExtractorStatus] First (1)"});
}

// A washer without any key, opened and saved without an edit: every key keeps the value
// its readers take (the washer thread, the queue, the terminal thread, the supervision).
TEST_F(WasherStatusForm, SavingAWasherWithoutKeysKeepsHowItRuns) {
  // Washer 1 is empty. Washer 2 carries the keys whose stored defaults depend on other keys.
  Washers("", "MCUInterFaceNr=7\r\nTempLogType=4\r\nKiloCh=5\r\n");
  TWashExtractorStatus form;
  Load(form, 1);
  // Saved without any edit, so every stored value comes from the form's defaults.
  form.LagreClick();
  const struct {
    const char* key;
    const char* stored;
  } rows[] = {
      {"FailSafe", "False"},      {"SignalControl", "2"}, {"PriorityGroup", "0"}, {"GirbauwCntNr", "6"},
      {"GroupValveMCU", "17"},    {"pHMaxLow", "1"},      {"CustomerTerm", "True"}, {"ProgTerm", "True"},
      {"KiloTerm", "True"},       {"MaxCust", "999"},     {"CheckTempTim", "120"}, {"SteamMCU", "1"},
  };
  for (const auto& row : rows) EXPECT_EQ(Key(1, row.key), QLatin1String(row.stored)) << row.key;
  // Every key of the readers' table that the window stored reads as the readers' default.
  int compared = 0;
  // Only the Extractor-section keys the save actually wrote are compared. Each is read back the
  // way its type suggests: as a bool, as a number, or as raw text.
  for (const WasherKey& key : WasherKeys()) {
    if (key.section != WasherKeySection::Extractor) continue;
    const QString name = QLatin1String(key.key);
    const QString stored = Key(1, key.key);
    if (stored == QLatin1String("<none>")) continue;
    ++compared;
    const QString fallback = QLatin1String(key.defaultValue);
    int number = 0;
    if (fallback == QLatin1String("True") || fallback == QLatin1String("False")) {
      EXPECT_EQ(ReadVarFilBool(QStringLiteral("Extractor1"), name, false), fallback == QLatin1String("True")) << key.key;
    } else if (TextToInt(fallback, &number)) {
      // The fallback -12345 keeps a stored text that does not read as a number from matching a
      // default such as 0.
      EXPECT_EQ(ReadVarFilInt(QStringLiteral("Extractor1"), name, -12345), number) << key.key;
    } else {
      EXPECT_EQ(stored, fallback) << key.key;
    }
  }
  // More than 50 keys must be compared, so the loop cannot pass by skipping them all.
  EXPECT_GT(compared, 50);
  EXPECT_EQ(Key(1, "HjulKiloMCU"), QStringLiteral("<none>")) << "only with the kilo selector";
  EXPECT_EQ(Key(1, "Name"), QStringLiteral("Washer"));

  Load(form, 2);
  form.LagreClick();
  // TempLogType=4 makes the stored check time 20 instead of 120.
  EXPECT_EQ(Key(2, "CheckTempTim"), QStringLiteral("20")) << "validation 4 starts from 20 s";
  // SteamMCU takes the washer's own interface number, 7, rather than the default 1.
  EXPECT_EQ(Key(2, "SteamMCU"), QStringLiteral("7")) << "the washer's own card";
  // KiloCh=5 is the kilo selector, so its keys are written with these values.
  EXPECT_EQ(Key(2, "HjulKiloStartBit"), QStringLiteral("1")) << "as the kilo decoding reads it";
  EXPECT_EQ(Key(2, "HjulKiloVerdi"), QStringLiteral("1"));
  EXPECT_EQ(Key(2, "HjulKiloMCU"), QStringLiteral("0"));

  // The grid, saved on a washer without keys, keeps them as well; its alarm card takes the
  // group valve card the row shows.
  TAllMachineForm grid;
  grid.show();
  // The grid saves every washer. Rows it does not write are skipped.
  grid.LagreClick();
  for (const auto& row : rows) {
    const QString stored = Key(4, row.key);
    if (stored != QLatin1String("<none>")) {
      EXPECT_EQ(stored, QLatin1String(row.stored)) << row.key;
    }
  }
  // Washer 4's alarm card equals the GroupValveMCU default of 17 from the table above.
  EXPECT_EQ(Key(4, "AlarmMCU"), QStringLiteral("17"));
}

TEST_F(WasherStatusForm, ValuesTheControlsCannotShowStayAsStoredUntilEdited) {
  // Each stored value lies outside what its control allows or lists. The test checks that a save
  // without an edit of these keys keeps them.
  Washers("MaxDosTimer=9000\r\nTempCh=12\r\nAutoBleach=1500\r\nGirbauwCntNr=0\r\nWasherType=7:Old text\r\n"
          "ZovSeeker=True\r\n");
  TWashExtractorStatus form;
  Load(form, 1);
  EXPECT_TRUE(static_cast<QCheckBox*>(form.Control(QStringLiteral("ZovSeeker")))->isChecked())
      << "the seeker box is loaded as it is saved";
  // The name holds a CRLF. It is stored with the line break turned into a single space.
  form.Edit(QStringLiteral("Name"), QStringLiteral("Two\r\nlines"));
  form.LagreClick();
  EXPECT_EQ(Key(1, "MaxDosTimer"), QStringLiteral("9000"));
  EXPECT_EQ(Key(1, "TempCh"), QStringLiteral("12"));
  EXPECT_EQ(Key(1, "AutoBleach"), QStringLiteral("1500"));
  EXPECT_EQ(Key(1, "GirbauwCntNr"), QStringLiteral("0"));
  // An outdated text after a known number is replaced by that number's list entry.
  EXPECT_EQ(Key(1, "WasherType"), QStringLiteral("7:3 fixed signals")) << "a known number takes its entry";
  EXPECT_EQ(Key(1, "ZovSeeker"), QStringLiteral("True"));
  EXPECT_EQ(Key(1, "Name"), QStringLiteral("Two lines"));
  // Editing to the same 9000 still clamps it: the spin box holds 600 to 6000, so it stores 6000.
  // The -3 for AutoBleach becomes 0.
  form.Edit(QStringLiteral("MaxDosTimer"), QStringLiteral("9000"));
  form.Edit(QStringLiteral("AutoBleach"), QStringLiteral("-3"));
  form.LagreClick();
  EXPECT_EQ(Key(1, "MaxDosTimer"), QStringLiteral("6000")) << "an edit holds the range";
  EXPECT_EQ(Key(1, "AutoBleach"), QStringLiteral("0"));
  EXPECT_EQ(static_cast<QSpinBox*>(form.Control(QStringLiteral("MaxDosTimer")))->minimum(), 600);
  // A stored 0 is kept although the control allows at most 6.
  EXPECT_EQ(static_cast<QSpinBox*>(form.Control(QStringLiteral("GirbauwCntNr")))->maximum(), 6);
}

TEST_F(WasherStatusForm, CustomerAndKiloSelectorKeysAreStoredOnlyWhileInUse) {
  // Customer=False in [Program] hides the customer key for every washer. Only washer 2 uses the
  // kilo selector.
  Washers("", "KiloCh=5\r\nHjulKiloMCU=3\r\n", "Customer=False\r\n");
  TWashExtractorStatus form;
  Load(form, 1);
  EXPECT_FALSE(form.Shown(QStringLiteral("CustomerInUse")));
  EXPECT_FALSE(form.Shown(QStringLiteral("HjulKiloMCU")));
  form.LagreClick();
  // Hidden keys are not written at all, not even as defaults.
  EXPECT_EQ(Key(1, "CustomerInUse"), QStringLiteral("<none>"));
  EXPECT_EQ(Key(1, "HjulKiloMCU"), QStringLiteral("<none>"));
  Load(form, 2);
  EXPECT_TRUE(form.Shown(QStringLiteral("HjulKiloMCU")));
  form.Edit(QStringLiteral("HjulKiloVerdi"), QStringLiteral("10"));
  form.LagreClick();
  // The loaded HjulKiloMCU 3 is written back unchanged next to the edited value.
  EXPECT_EQ(Key(2, "HjulKiloMCU"), QStringLiteral("3"));
  EXPECT_EQ(Key(2, "HjulKiloVerdi"), QStringLiteral("10"));
  EXPECT_EQ(Key(2, "CustomerInUse"), QStringLiteral("<none>"));
}

TEST_F(WasherStatusForm, AFailedSaveIsShownAndMarksNoWasher) {
  Washers("StopRelay=4\r\n");
  TWashExtractorStatus form;
  Load(form, 1);
  form.Edit(QStringLiteral("StopRelay"), QStringLiteral("5"));
  // The file is replaced by a folder of that name: no write can succeed.
  const QString file = DataDir + QStringLiteral("VarFil.ini");
  // Removing the file and creating a folder at the same path makes every later write fail.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file));
  form.LagreClick();
  const QStringList shown = BoxTexts(boxes);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Warning !!! | Could not write "))) << shown[0].toStdString();
  // The warning ends by naming the section that was not written.
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\rRows not written: [Extractor1]"))) << shown[0].toStdString();
  EXPECT_FALSE(WasherRestartMark[1]);
  // Lagre stays enabled after the failure, so the edit can be saved again.
  EXPECT_TRUE(form.Lagre->isEnabled());
}

TEST_F(WasherStatusForm, SwitchesStoredAtOnce) {
  Washers("WasherType=13\r\nKiloCh=5\r\n", "WasherType=12\r\nTempCh=1\r\n", "Port31MachineLog=False\r\n");
  // The constructor right is set, so the switches are shown and active.
  ConstructorAccess = true;
  TWashExtractorStatus form;
  Load(form, 1);
  // The switch writes its key at once, without Lagre.
  form.HjulLogging->click();
  EXPECT_EQ(Key(1, "HjulLogging"), QStringLiteral("True"));

  ASSERT_TRUE(form.RSLog->isVisibleTo(&form));
  EXPECT_FALSE(form.Shown(QStringLiteral("MCUInterFaceNr"))) << "the controller's link replaces the signal wires";
  EXPECT_FALSE(form.Shown(QStringLiteral("FailSafe")));
  // RSLog writes DmisKiloLog at once and counts one settings change. Turning it on shows a Caution
  // naming a file under ErrorDir. Turning it off shows an Information box.
  form.RSLog->click();
  EXPECT_EQ(Key(1, "DmisKiloLog"), QStringLiteral("True"));
  EXPECT_EQ(WasherSettingsChanged.load(), 1);
  form.RSLog->click();
  EXPECT_EQ(Key(1, "DmisKiloLog"), QStringLiteral("False"));
  EXPECT_EQ(BoxTexts(boxes),
            (QStringList{QStringLiteral("Caution | Logging of comunication datastring from washer:1\rStatus:True\r"
                                        "Stringdata saved to file:\r") +
                             ErrorDir + QStringLiteral("05.03.2024_Primus1.Txt\r\rRemeber to set logging off when "
                                                       "logging result is ok"),
                         QStringLiteral("Information | Disabled logging for washer:1")}));

  // LagreSignal is enabled only after a signal box changes. Its click stores SignalLogging and
  // DosingPriority, sets the in-memory flag and disables LagreSignal again.
  EXPECT_FALSE(form.LagreSignal->isEnabled());
  form.SignalLogging1->click();
  EXPECT_TRUE(form.LagreSignal->isEnabled());
  form.LagreSignal->click();
  EXPECT_EQ(Key(1, "SignalLogging"), QStringLiteral("True"));
  EXPECT_EQ(Key(1, "DosingPriority"), QStringLiteral("False"));
  EXPECT_TRUE(WasherSignalLogging[1]);
  EXPECT_FALSE(form.LagreSignal->isEnabled());

  // The DmisKiloLog check box on the page differs from RSLog.
  auto* kiloLog = static_cast<QCheckBox*>(form.Control(QStringLiteral("DmisKiloLog")));
  kiloLog->click();
  EXPECT_TRUE(WasherDmisKiloLog[1].load()) << "the in-memory flag at once";
  EXPECT_EQ(Key(1, "DmisKiloLog"), QStringLiteral("False")) << "the key waits for Save";

  // Resets the counter, so the 2 below counts only washer 2's two switches.
  WasherSettingsChanged = 0;
  Load(form, 2);
  ASSERT_TRUE(form.ProtAlarm->isVisibleTo(&form));
  form.ProtAlarm->click();
  EXPECT_EQ(Key(2, "Port31MachineAlarm"), QStringLiteral("True"));
  form.ProtLogging->click();
  // ProtLogging writes to [Program], not to washer 2's section.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("Port31MachineLog"), QString()), QStringLiteral("True"));
  EXPECT_EQ(WasherSettingsChanged.load(), 2);
  // The spin box stores its value as soon as it changes.
  form.QuaskelTimer->setValue(45);
  EXPECT_EQ(Key(2, "QuaskelLoggTimer"), QStringLiteral("45"));
  // Restores the right for the tests that follow.
  ConstructorAccess = false;
}

}  // namespace
