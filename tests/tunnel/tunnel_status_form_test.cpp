// The tunnel settings window and its MCU choice frame, offscreen on a real VarFil.ini,
// with the interface card's firmware read from the simulated card on the pty.
#include "tunnel/tunnel_status_form.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QPushButton>
#include <QTabWidget>

#include "core/grid_multi.h"
#include "tests/tunnel/tunnel_settings_fixture.h"
#include "tunnel/tunnel_keys.h"

namespace {

using zov::test::SimMcu12State;

// Adds a VarFil.ini to the settings fixture: one tunnel named Big tunnel on interface card 17.
// [MCU17] names inputs 27 and 28 and sets energy factor 1 to 2.5, and [Products] names product 7
// Peroxide.
class TunnelStatusTest : public zov::test::TunnelSettingsTest {
 protected:
  TunnelStatusTest()
      : TunnelSettingsTest("[Program]\r\nNumberOfTunnels=1\r\n[Products]\r\nProduct7=Peroxide\r\n"
                           "[MCU17]\r\nInPut27=Water meter\r\nInPut28=Steam meter\r\nEnergyFactor1=2.5\r\n"
                           "[Tunnel1]\r\nName=Big tunnel\r\nMCUInterface=17\r\n") {}
  // Hides the shared form so that it is off screen when the test ends.
  ~TunnelStatusTest() override { form.hide(); }
  // Prepare fills the form from VarFil.ini for tunnel 1 before show. The Shown checks need the
  // window on screen, since a Qt child only counts as visible while its window is.
  void Open() {
    form.Prepare(QStringLiteral("Tunnel"), 1);
    form.show();
  }
  // Replaces VarFil.ini with a base setup plus the given [Tunnel1] keys. Unlike the constructor's
  // text, it has no Name key and no InPut28, so tests built on it see the form's defaults for
  // these.
  void Section(const QByteArray& keys) {
    VarFil("[Program]\r\nNumberOfTunnels=1\r\n[Products]\r\nProduct7=Peroxide\r\n[MCU17]\r\nInPut27=Water meter\r\n"
           "EnergyFactor1=2.5\r\n[Tunnel1]\r\nMCUInterface=17\r\n" + keys);
  }

 public:

  // The form used by the single-window tests; EdgeCases builds its own window for each row.
  TTunnelStatus form;
};

// The name and card number come from the constructor's [Tunnel1] section. Save starts disabled
// until an edit, and the restart button starts hidden.
TEST_F(TunnelStatusTest, OpensWithTheCaptionAndTheStoredValues) {
  Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[TunnelStatus] Tunnel:1"));
  EXPECT_EQ(form.TunnelNavn->text(), QStringLiteral("Big tunnel"));
  EXPECT_EQ(form.MCUInterface->value(), 17);
  EXPECT_FALSE(form.Button2->isEnabled());
  EXPECT_FALSE(form.Button3->isVisible());
  EXPECT_EQ(form.PageControl->currentIndex(), 0);
  // Cells and ColWidths take the column first; row 0 of column 3 carries the X-Ref heading.
  EXPECT_EQ(form.XRefGrid->ColWidths(0), 30);
  EXPECT_EQ(form.XRefGrid->ColWidths(1), 40);
  EXPECT_EQ(form.XRefGrid->ColWidths(2), 90);
  EXPECT_EQ(form.XRefGrid->ColWidths(3), 30);
  EXPECT_EQ(form.XRefGrid->Cells(3, 0), QStringLiteral("X-Ref"));
  zov::test::SaveWindowPicture(form, QStringLiteral("tunnel_status"));
}

// The edge cases of the window, one row each: the stored section, what is done, and what
// must then hold.
struct StatusCase {
  // Printed by SCOPED_TRACE so that a failure names its row.
  const char* name;
  // The [Tunnel1] keys appended by Section before the window is prepared.
  QByteArray keys;
  // Runs on the shown window, often ending with Save.
  std::function<void(TTunnelStatus&)> act;
  // Gets the fixture as well, for Shown and Key.
  std::function<void(TunnelStatusTest&, TTunnelStatus&)> check;
};

TEST_F(TunnelStatusTest, EdgeCases) {
  const std::vector<StatusCase> cases = {
      {"rail system 4 hides the stop relay and names the PLC", "RailSystem=4:Data\r\nStopRelay=3\r\n",
       [](TTunnelStatus&) {},
       [](TunnelStatusTest& t, TTunnelStatus& f) {
         // RailSystem=4:Data still counts as 4: the stop relay and fail-safe boxes are hidden, and
         // the card label reads PLC Number.
         EXPECT_FALSE(t.Shown(f.StoppRele));
         EXPECT_FALSE(t.Shown(f.FeilSafe));
         EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("MCUInterfaceLabel"))->text(), QStringLiteral("PLC Number"));
       }},
      {"another rail system shows them", "RailSystem=1\r\nStopRelay=3\r\n", [](TTunnelStatus&) {},
       [](TunnelStatusTest& t, TTunnelStatus& f) {
         EXPECT_TRUE(t.Shown(f.StoppRele));
         EXPECT_TRUE(t.Shown(f.FeilSafe));
       }},
      {"pH limit 10 is pH 6,0 and 60 tenths", "pHMaxValue=10\r\n", [](TTunnelStatus& f) { f.Button2Click(); },
       [](TunnelStatusTest&, TTunnelStatus& f) {
         // A stored 10 selects the item pH 6,0. Save puts 60 in the running copy, while the key
         // keeps 10.
         EXPECT_EQ(f.pHCombo->currentText(), QStringLiteral("pH 6,0"));
         EXPECT_EQ(TunnelpHMaxValue[1], 60);
         EXPECT_EQ(TunnelStatusTest::Key("pHMaxValue"), QStringLiteral("10"));
       }},
      {"pH extra 0 shows and saves as 100", "pHExtra=0\r\n", [](TTunnelStatus& f) { f.Button2Click(); },
       [](TunnelStatusTest&, TTunnelStatus& f) {
         // A stored 0 is shown as 100, and Save writes 100 back, so the 0 does not survive a save.
         EXPECT_EQ(f.pHEkstraDosering->value(), 100);
         EXPECT_EQ(TunnelStatusTest::Key("pHExtra"), QStringLiteral("100"));
       }},
      {"water usage cleared saves the channel as 0", "WaterUsageTunnel=True\r\nWaterCh=3\r\n",
       [](TTunnelStatus& f) {
         f.VannForbruk->setChecked(false);
         f.Button2Click();
       },
       [](TunnelStatusTest&, TTunnelStatus& f) {
         // Unticking water usage leaves the channel list on 3. Save still writes channel 0,
         // WaterUsageTunnel False and running channel 0.
         EXPECT_EQ(f.VannBox->currentIndex(), 3);
         EXPECT_EQ(TunnelStatusTest::Key("WaterCh"), QStringLiteral("0"));
         EXPECT_EQ(TunnelStatusTest::Key("WaterUsageTunnel"), QStringLiteral("False"));
         EXPECT_EQ(TunnelWaterCh[1], 0);
       }},
      {"stop relay 0 hides re-dosing and saves it off", "StopRelay=0\r\nRedosingActive=True\r\n",
       [](TTunnelStatus& f) { f.Button2Click(); },
       [](TunnelStatusTest& t, TTunnelStatus& f) {
         // With no stop relay, the re-dose box is hidden but stays ticked, and Save writes False
         // anyway.
         EXPECT_FALSE(t.Shown(f.Redosing));
         EXPECT_TRUE(f.Redosing->isChecked());
         EXPECT_EQ(TunnelStatusTest::Key("RedosingActive"), QStringLiteral("False"));
       }},
      {"a stop relay shows re-dosing and keeps it", "StopRelay=2\r\nRedosingActive=True\r\n",
       [](TTunnelStatus& f) { f.Button2Click(); },
       [](TunnelStatusTest& t, TTunnelStatus& f) {
         // Any stop relay above 0 shows the box, and Save keeps the stored True.
         EXPECT_TRUE(t.Shown(f.Redosing));
         EXPECT_EQ(TunnelStatusTest::Key("RedosingActive"), QStringLiteral("True"));
       }},
      {"the audible alarm card is stored at the choice, without Save", "HygieneControl=True\r\nhygieneEnebled=True\r\n",
       [](TTunnelStatus& f) {
         // Item 1 of the card list reads MCU1 (2); its number in brackets, 2, is what gets stored.
         f.MCUValg1->MCUValgBox->setCurrentIndex(1);  // MCU1 (2)
         f.Button1Click();
       },
       [](TunnelStatusTest&, TTunnelStatus& f) {
         EXPECT_EQ(f.MCUValg1->MCUValgBox->currentText(), QStringLiteral("MCU1 (2)"));
         EXPECT_EQ(TunnelStatusTest::Key("TempHygieneAlarmMCU"), QStringLiteral("2"));
         EXPECT_EQ(TunnelStatusTest::Key("TempHygieneMCUCh"), QStringLiteral("<none>"));
         // The hygiene alarm reads this key at the time of use, so the next bag takes the card.
         const TunnelKey* reader = FindTunnelKey(QStringLiteral("TempHygieneAlarmMCU"));
         // The key must be listed in the key table, or this case stops here.
         ASSERT_NE(reader, nullptr);
         EXPECT_STREQ(reader->when, "U");
         // The choice leaves the reload flag at 0, so no thread reloads because of it.
         EXPECT_EQ(TunnelSettingsChanged, 0);
       }},
      {"the signal log takes effect at the click", "", [](TTunnelStatus& f) { f.SignalLogging->click(); },
       [](TunnelStatusTest&, TTunnelStatus&) {
         EXPECT_TRUE(TunnelSignalLogging[1]);
         EXPECT_EQ(TunnelStatusTest::Key("SignalLogging"), QStringLiteral("<none>"));
       }},
      {"the empty module-2 alarm follows the box when the stop relay changes", "",
       [](TTunnelStatus& f) {
         f.Kammer2Alarm->setChecked(true);
         // Ticking the box alone leaves the running copy false.
         EXPECT_FALSE(TunnelEmptyModule2Alarm[1]);
         // Changing the stop relay is what copies the ticked box into the running copy.
         f.StoppRele->setValue(4);
       },
       [](TunnelStatusTest&, TTunnelStatus&) { EXPECT_TRUE(TunnelEmptyModule2Alarm[1]); }},
      {"the hygiene product's name is stored at once", "",
       [](TTunnelStatus& f) { f.HygieneProdukt->setValue(7); },
       [](TunnelStatusTest&, TTunnelStatus& f) {
         // Product 7's name comes from [Products] Product7 and is written to KjemiDPName as soon
         // as the number changes. The number key itself is not written.
         EXPECT_EQ(f.HygieneProduktName->text(), QStringLiteral("Peroxide"));
         EXPECT_EQ(TunnelStatusTest::Key("KjemiDPName"), QStringLiteral("Peroxide"));
         EXPECT_EQ(TunnelStatusTest::Key("HygieneProdukt"), QStringLiteral("<none>"));
       }},
  };
  // Each row starts from reset shared copies, a fresh VarFil.ini and a new window, so no case sees
  // the previous case's running values or widgets.
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before Section and Prepare so that the running copies start from zero for every row.
    ResetShared();
    Section(c.keys);
    TTunnelStatus window;
    window.Prepare(QStringLiteral("Tunnel"), 1);
    window.show();
    c.act(window);
    c.check(*this, window);
    window.hide();
  }
}

TEST_F(TunnelStatusTest, SaveWritesTheKeysTheRunningCopiesAndTheReloadFlag) {
  // StopDosingInput 4 is what makes the active counter list visible.
  Section("StopDosingInput=4\r\nActiveCh=2\r\nhygieneTimer=300\r\nXRefTab1=2\r\nXRefTab6=3\r\nXRefTab7=8\r\n");
  Open();
  EXPECT_TRUE(Shown(form.DriftsTimer)) << "the active counter shows with a stop-dosing input";
  // Row 6 of the X-Ref column gets 1 and row 2 gets 4, replacing the stored 3 and 2.
  form.XRefGrid->SetCells(3, 6, QStringLiteral("1"));
  form.XRefGrid->SetCells(3, 2, QStringLiteral("4"));
  // Page 2 holds the hygiene controls. Editing them enables Save but does not offer the restart.
  form.PageControl->setCurrentIndex(2);
  form.HygAktiv->setChecked(true);
  EXPECT_TRUE(form.Button2->isEnabled());
  EXPECT_FALSE(form.Button3->isVisible()) << "an edit on the hygiene page needs no restart";
  // Save returns true once every key is written. It sets TunnelSettingsChanged to this tunnel's
  // number, 1, so that tunnel's thread reloads.
  ASSERT_TRUE(form.Button2Click());
  EXPECT_FALSE(form.Button2->isEnabled());
  EXPECT_EQ(TunnelSettingsChanged, 1);
  EXPECT_EQ(TunnelStopDosingInput[1], 4);
  EXPECT_EQ(TunnelActiveCh[1], 2);
  EXPECT_EQ(TunnelHygieneTimer[1], 300);
  EXPECT_EQ(Key("hygieneEnebled"), QStringLiteral("True"));
  // With no Name key in the section, the saved name matches the text given to Prepare.
  EXPECT_EQ(Key("Name"), QStringLiteral("Tunnel"));
  // Rows 6..8 reach the running tunnel at once; rows 1..5 at its next start.
  EXPECT_EQ(TunnelXRefTab[1][6], 1);
  // Row 7 was not edited, and its running copy keeps the stored 8.
  EXPECT_EQ(TunnelXRefTab[1][7], 8);
  // Row 2's new 4 is written to the file, but its running copy stays 0 until the tunnel restarts.
  EXPECT_EQ(TunnelXRefTab[1][2], 0);
  EXPECT_EQ(Key("XRefTab2"), QStringLiteral("4"));
  EXPECT_EQ(Key("XRefTab6"), QStringLiteral("1"));
  EXPECT_EQ(TunnelRestartRequest, 0);

  // An edit on the first pages offers the restart; "Update Tunnel-data" saves and asks.
  form.StoppDosering->setValue(5);
  // Editing the stop-dosing input, on a first page, makes the restart button visible.
  EXPECT_TRUE(form.Button3->isVisible());
  // Button3Click saves, raises TunnelRestartRequest and closes the window.
  form.Button3Click();
  EXPECT_EQ(Key("StopDosingInput"), QStringLiteral("5"));
  EXPECT_EQ(TunnelRestartRequest, 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TunnelStatusTest, XRefNamesMoveToTheirRows) {
  VarFil("[MCU17]\r\nAnalog1=Inlet\r\nAnalog2=Outlet\r\nAnalog6=Module 6\r\n"
         "[Tunnel1]\r\nMCUInterface=17\r\nXRefTab1=5\r\nXRefTab2=2\r\nXRefTab6=1\r\n");
  Open();
  // Column 1 gives each row's input type: row 1 is 4-20mA and row 5 is pt-100.
  EXPECT_EQ(form.XRefGrid->Cells(1, 1), QStringLiteral("4-20mA"));
  EXPECT_EQ(form.XRefGrid->Cells(1, 5), QStringLiteral("pt-100"));
  // XRefTab2=2 keeps row 2 on channel 2, so it shows Analog2's name, Outlet.
  EXPECT_EQ(form.XRefGrid->Cells(2, 2), QStringLiteral("Outlet"));
  EXPECT_EQ(form.XRefGrid->Cells(2, 5), QStringLiteral("5")) << "row 5's own name (default its number)";
  // Row 1 has XRefTab1=5, and its name cell reads Moved to:5.
  EXPECT_EQ(form.XRefGrid->Cells(2, 1), QStringLiteral("Moved to:5")) << "channel 6 went to row 1";
  // Column 3 shows row 6's stored target, 1.
  EXPECT_EQ(form.XRefGrid->Cells(3, 6), QStringLiteral("1"));
  // Tab 4 is the X-Ref page. It shows here because no AnalogActive key turns a channel off.
  EXPECT_TRUE(form.PageControl->isTabVisible(4));
}

TEST_F(TunnelStatusTest, TheXRefPageWaitsForAnActiveAnalogChannel) {
  QByteArray card = "[MCU17]\r\n";
  // Writes AnalogActive1 to AnalogActive8 as False, so the card has no active analog channel.
  for (int k = 1; k <= 8; ++k) card += "AnalogActive" + QByteArray::number(k) + "=False\r\n";
  VarFil(card + "[Tunnel1]\r\nMCUInterface=17\r\n");
  Open();
  EXPECT_FALSE(form.PageControl->isTabVisible(4));
}

TEST_F(TunnelStatusTest, TheActiveCounterListFollowsTheCardsFirmware) {
  struct Row {
    const char* name;
    std::int32_t firmware;  // 0: the card does not answer
    int counters;
  };
  // The newer firmware value gives six active counters. The older value and a card that does not
  // answer both give two.
  const Row rows[] = {{"2008-02-29", 20080229, 6}, {"2007-01-01", 20070101, 2}, {"a silent card", 0, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sim().ClearRequests();
    if (row.firmware > 0) {
      // The firmware rows answer through Firmware(17). The silent row lists only addresses 1 and
      // 2, leaving 17 out.
      Sim().AnswerAddresses({});
      Firmware(17, row.firmware);
    } else {
      Sim().AnswerAddresses({1, 2});
    }
    TTunnelStatus window;
    window.Prepare(QStringLiteral("Tunnel"), 1);
    EXPECT_EQ(window.ActiveCounterCount(), row.counters);
    // Entries 1 and 2 take the names of InPut27 and InPut28 from [MCU17]. Each further entry up to
    // the count is its number and a colon.
    QStringList expected{QStringLiteral("0:ActiceYime, Not used"), QStringLiteral("1:Water meter"),
                         QStringLiteral("2:Steam meter")};
    for (int k = 3; k <= row.counters; ++k) expected << QString::number(k) + QLatin1Char(':');
    EXPECT_EQ(Items(window.DriftsTimer), expected);
    // The water and steam lists do not depend on the firmware.
    EXPECT_EQ(window.VannBox->count(), 7) << "water and steam always offer six counters";
    EXPECT_EQ(window.VannBox->itemText(0), QStringLiteral("0:Water, Not in use"));
    EXPECT_EQ(window.SteamBox->itemText(0), QStringLiteral("0:Steam, Not used"));
    // The version request went to the interface card.
    bool asked = false;
    // Looks for any request to card 17 with command 15 among those the simulated card received.
    for (const auto& r : Sim().Requests()) asked = asked || (r.address == 17 && r.command == 15);
    EXPECT_TRUE(asked);
  }
  // Puts the simulated card back to its state with an empty list for the tests that follow.
  Sim().AnswerAddresses({});
}

TEST_F(TunnelStatusTest, TheCounterFactorFollowsTheChoice) {
  Section("WaterUsageTunnel=True\r\nWaterCh=2\r\n");
  Open();
  // WaterCh=2 has no EnergyFactor2 in [MCU17], so the text shows 1 liter. Index 1 picks
  // EnergyFactor1, 2.5.
  EXPECT_EQ(form.WaterFactor->text(), QStringLiteral("1 pulse = 1 liter"));
  form.VannBox->setCurrentIndex(1);
  EXPECT_EQ(form.WaterFactor->text(), QStringLiteral("1 pulse = 2.5 liter"));
}

TEST_F(TunnelStatusTest, TextLoadedKeysAndUnknownListValuesAreKeptUntilEdited) {
  Section("MaxTimerToCycleSignal=5000\r\nMaxDosTimer=7 s\r\nDosingRecipes=200\r\npHMaxValue=85\r\nActiveCh=9\r\n"
          "DosOkTimer=5000\r\n");
  Open();
  // MaxTid shows 5000 as it was loaded.
  EXPECT_EQ(form.MaxTid->text(), QStringLiteral("5000"));
  // An unknown stored value leaves the list with no selection (-1), and Save writes the stored
  // text back unchanged.
  EXPECT_EQ(form.pHCombo->currentIndex(), -1) << "85 names no item";
  EXPECT_EQ(form.DriftsTimer->currentIndex(), -1);
  ASSERT_TRUE(form.Button2Click());
  EXPECT_EQ(Key("MaxTimerToCycleSignal"), QStringLiteral("5000"));
  EXPECT_EQ(Key("MaxDosTimer"), QStringLiteral("7 s"));
  EXPECT_EQ(Key("DosingRecipes"), QStringLiteral("200"));
  EXPECT_EQ(Key("pHMaxValue"), QStringLiteral("85"));
  EXPECT_EQ(Key("ActiveCh"), QStringLiteral("9"));
  // DosOkTimer is an ordinary spin edit: its stored 5000 is cut to the maximum, 999, when saved.
  EXPECT_EQ(Key("DosOkTimer"), QStringLiteral("999")) << "an ordinary spin edit keeps its limits";
  form.MaxTid->setValue(1200);
  form.pHCombo->setCurrentIndex(2);
  ASSERT_TRUE(form.Button2Click());
  EXPECT_EQ(Key("MaxTimerToCycleSignal"), QStringLiteral("1200"));
  // After a real edit, the new values are written: pH item 2 saves the key 2 and a running copy of
  // 52.
  EXPECT_EQ(Key("pHMaxValue"), QStringLiteral("2"));
  EXPECT_EQ(TunnelpHMaxValue[1], 52);
}

TEST_F(TunnelStatusTest, BadTextBecomesOneLine) {
  Open();
  form.TunnelNavn->setText(QStringLiteral("North;\nline"));
  form.EmptyModuleMsgReceivers->setText(QStringLiteral("a@b.no;c@d.no\r\n"));
  ASSERT_TRUE(form.Button2Click());
  // The semicolon and the newline each become a space, which gives two spaces between the words.
  EXPECT_EQ(Key("Name"), QStringLiteral("North  line"));
  // The recipients keep their semicolon, and the trailing CR LF is dropped.
  EXPECT_EQ(Key("EmptyModuleMsgReceivers"), QStringLiteral("a@b.no;c@d.no"))
      << "the recipients keep their separator";
}

TEST_F(TunnelStatusTest, AFailedWriteNamesTheKeyAndSaveStaysEnabled) {
  Open();
  form.StoppDosering->setValue(3);
  // From here on, writes to VarFil.ini fail.
  SpoilVarFil();
  EXPECT_FALSE(form.Button2Click());
  // Exactly one message box is raised, and it names the key Name.
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts()[0].endsWith(QStringLiteral("Key not written: Name"))) << BoxTexts()[0].toStdString();
  // Save stays enabled and the reload flag stays 0, so the edit can be saved again.
  EXPECT_TRUE(form.Button2->isEnabled());
  EXPECT_EQ(TunnelSettingsChanged, 0);
  // The restart button does nothing after the failed write: no restart request, and the window
  // stays open.
  form.Button3Click();
  EXPECT_EQ(TunnelRestartRequest, 0) << "nothing stored, no restart";
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TunnelStatusTest, RightsDecideWhatCanBeEdited) {
  // Without admin access, only the pH rights decide what can be edited.
  AdminAccess = false;
  RightPhRegulation = true;
  Open();
  // The general controls are disabled without admin access.
  EXPECT_FALSE(form.StoppRele->isEnabled());
  EXPECT_FALSE(form.TunnelNavn->isEnabled());
  EXPECT_FALSE(form.MCUValg1->isEnabled());
  EXPECT_FALSE(form.XRefGrid->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{form.pHCombo, form.pHVenteTid, form.MaksRepetisjon,
                                                    form.pHEkstraDosering, form.pHLogging, form.SetpHAlarm})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // The pH OK relay stays disabled even with the pH right.
  EXPECT_FALSE(form.pHokrele->isEnabled());
  form.MaksRepetisjon->setValue(4);
  // An edit made under the pH right still enables Save.
  EXPECT_TRUE(form.Button2->isEnabled());
  RightPhRegulation = false;
  // Opening again reapplies the rights, and without the pH right the pH limit is disabled.
  Open();
  EXPECT_FALSE(form.pHCombo->isEnabled());
}

TEST_F(TunnelStatusTest, VisibilityRules) {
  // BagKilo, a stop-dosing input of 0 and pHOkSignal False each hide a group. TunnelDigitalpH is
  // set before Open because Prepare reads it.
  Section("BagKilo=True\r\nStopDosingInput=0\r\nAnaloguepH=True\r\npHOkSignal=False\r\n");
  TunnelDigitalpH[1] = true;
  Open();
  // BagKilo=True hides both the standard kilo and the column-2 maximum.
  EXPECT_FALSE(Shown(form.StandardKilo));
  EXPECT_FALSE(Shown(form.MaxKiloFromCol2));
  EXPECT_FALSE(Shown(form.DriftsTimer));
  EXPECT_FALSE(Shown(form.MaxDosTid)) << "for the constructor only";
  EXPECT_FALSE(Shown(form.MaxTemp));
  EXPECT_FALSE(Shown(form.pHCombo)) << "a digital pH column has no pH limit";
  EXPECT_TRUE(Shown(form.pHOkSignal));
  // The pH OK group follows the pH OK box, hidden until it is ticked.
  EXPECT_FALSE(Shown(form.pHOkGroup));
  form.pHOkSignal->setChecked(true);
  EXPECT_TRUE(Shown(form.pHOkGroup));
  form.AnalogpHSystem->setChecked(false);
  EXPECT_FALSE(Shown(form.pHCombo));
  form.AnalogpHSystem->setChecked(true);
  // Ticking the analog pH box again brings the limit back.
  EXPECT_TRUE(Shown(form.pHCombo));
  form.SekkKilo->setChecked(false);
  // Unticking bag kilo shows the standard kilo.
  EXPECT_TRUE(Shown(form.StandardKilo));
  form.hide();
  // With constructor access and ZovBrundoSystems=1, the two constructor fields are shown.
  ConstructorAccess = true;
  VarFil("[Program]\r\nZovBrundoSystems=1\r\n[Tunnel1]\r\nMCUInterface=17\r\n");
  Open();
  EXPECT_TRUE(Shown(form.MaxDosTid));
  EXPECT_TRUE(Shown(form.MaxTemp));
}

}  // namespace
