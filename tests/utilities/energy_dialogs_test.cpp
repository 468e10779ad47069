// The card parameter dialog against a simulated card, the plant settings window and the
// tank-washing dialog, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "core/date_time_utils.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "platform/clock.h"
#include "tests/support/modal_dialogs.h"
#include "tests/utilities/energy_display_fixture.h"
#include "utilities/energy_window_hooks.h"
#include "utilities/heat_exchange_menu.h"
#include "utilities/save_mcu.h"
#include "utilities/tank_washing_form.h"

namespace zov::test {
namespace {

// Each request with this command overwrites `data`, so the result is the twelve data bytes of the
// last such request, or an empty array when the card never got that command.
QByteArray LastRequestData(const SimCard& sim, int command) {
  QByteArray data;
  for (const auto& r : sim.Requests())
    if (r.command == command) {
      data.clear();
      for (int k = 0; k < 12; ++k) data.append(static_cast<char>(SimDataByte(r, k)));
    }
  return data;
}

// The comparison adds one for each request whose command matches and zero for any other.
int CountOf(const SimCard& sim, int command) {
  int count = 0;
  for (const auto& r : sim.Requests()) count += r.command == command;
  return count;
}

class SaveMcuTest : public EnergyPlantTest {
 protected:
  // The dialog is only built and set up here. Tests call FormShow themselves to read from the
  // card, and a test that skips it saves without any read first.
  std::unique_ptr<TSaveMCU> Dialog(const QString& code, int factor) {
    auto d = std::make_unique<TSaveMCU>();
    d->ParamCode = code;
    d->Factor = factor;
    d->Address = kFirstCard;
    return d;
  }
};

TEST(ParameterCodes, BothFormsAndTheFactors) {
  const auto numeric = ParseParameterCode("09-10-11");
  ASSERT_TRUE(numeric);
  EXPECT_FALSE(numeric->calibration);
  EXPECT_EQ(numeric->block, 9);
  EXPECT_EQ(numeric->item, 10);
  EXPECT_EQ(numeric->control, 11);
  const auto calibration = ParseParameterCode("A136-2-2");
  ASSERT_TRUE(calibration);
  EXPECT_EQ(calibration->address, 136);
  EXPECT_EQ(calibration->channel, 2);
  EXPECT_EQ(calibration->threshold, 2);
  // Each of these texts must be refused; streaming `bad` names the one that fails.
  for (const char* bad : {"", "3", "A13-2-2", "x9-09-09"}) EXPECT_FALSE(ParseParameterCode(bad)) << bad;
  // The factor comes from the four-part display keyword. With a first field of 33, the second
  // field 09 gives 600, 10 gives 10, and 11 or 14 give 255. A first field of 34 gives 1.
  EXPECT_EQ(ParameterFactor("33-09-09-09"), 600);
  EXPECT_EQ(ParameterFactor("33-10-10-10"), 10);
  EXPECT_EQ(ParameterFactor("33-11-11-11"), 255);
  EXPECT_EQ(ParameterFactor("33-14-14-14"), 255);
  EXPECT_EQ(ParameterFactor("34-09-09-09"), 1);
  // An exact half goes to the even neighbour: 127.5 becomes 128, 126.5 becomes 126, 2.5 becomes 2
  // and -3.5 becomes -4. Other remainders go to the nearest value, so 2.4 becomes 2.
  EXPECT_EQ(DivideHalfEven(1275, 10), 128);
  EXPECT_EQ(DivideHalfEven(1265, 10), 126);
  EXPECT_EQ(DivideHalfEven(24, 10), 2);
  EXPECT_EQ(DivideHalfEven(50 * 255, 100), 128);
  EXPECT_EQ(DivideHalfEven(5, 2), 2);
  EXPECT_EQ(DivideHalfEven(-7, 2), -4);
}

TEST_F(SaveMcuTest, PercentOfTwoFiftyFiveReadsAndWritesRoundedHalvesToEven) {
  // With factor 255 the shown value is a percent of 255, so the card's 255 reads as 100.
  cards_.Edit([](SimMcu3State& s) { s.extraWords[0] = 255; });
  auto d = Dialog("11-01-11", 255);
  d->FormShow();
  EXPECT_EQ(d->SpinEdit1->value(), 100);
  EXPECT_EQ(d->Panel2->text(), "Value readed from EEprom :100 faktor:255");
  // Saving stays off until the value is changed after the read.
  EXPECT_FALSE(d->SaveToMCU->isEnabled());
  d->SpinEdit1->setValue(50);
  EXPECT_TRUE(d->SaveToMCU->isEnabled());
  // 50 percent of 255 is 127.5, which the half-to-even rule rounds up to 128. That is the 0x0080
  // in the request below, and the button turns off again after the save.
  d->SaveToMCUClick();
  EXPECT_EQ(d->Panel2->text(), "Value saved to EEprom :128");
  EXPECT_FALSE(d->SaveToMCU->isEnabled());
  // control byte, raw, v, v, v (high byte first), three zeros
  EXPECT_EQ(LastRequestData(Sim(), 55).toHex(), "0b0080003200320032000000");
}

TEST_F(SaveMcuTest, MinutesTimesSixHundred) {
  // 6000 divided by the factor 600 shows 10.
  cards_.Edit([](SimMcu3State& s) { s.extraWords[0] = 6000; });
  auto d = Dialog("09-01-09", 600);
  d->FormShow();
  EXPECT_EQ(d->SpinEdit1->value(), 10);
  // Setting 11 and then 10 counts as a change, so Save becomes enabled with the value the card
  // already holds. The write of 10 × 600 = 6000 then lands in the simulated card's word.
  d->SpinEdit1->setValue(11);
  d->SpinEdit1->setValue(10);
  d->SaveToMCUClick();
  EXPECT_EQ(d->Panel2->text(), "Value saved to EEprom :6000");
  EXPECT_EQ(cards_.State().extraWords[0], 6000);
}

TEST_F(SaveMcuTest, AWordTheCardCannotHoldIsRefusedAndNothingIsSent) {
  auto d = Dialog("09-01-09", 600);
  // 110 × 600 = 66000 does not fit in the card's 16-bit word.
  d->SpinEdit1->setValue(110);  // 66000
  d->SaveToMCUClick();
  EXPECT_TRUE(d->Panel2->text().startsWith("Value out of range, not saved: 66000"));
  EXPECT_TRUE(d->Failed());
  // A negative value is refused as well; neither refused value sends command 55.
  d->SpinEdit1->setValue(-1);
  d->SaveToMCUClick();
  EXPECT_EQ(CountOf(Sim(), 55), 0);
}

TEST_F(SaveMcuTest, ACalibrationReadDropsTheRemainderAndItsWriteSendsAddressAndWord) {
  auto d = Dialog("A136-2-2", 7);
  d->FormShow();
  // The high threshold 60 divided by factor 7 is truncated to 8, where 8.57 would round to 9.
  EXPECT_EQ(d->SpinEdit1->value(), 60 / 7);  // the high threshold, value 6
  EXPECT_EQ(d->Panel2->text(), "A:2. Nr:2 .Value readed from EEpromLT:50 HT:60");
  d->SpinEdit1->setValue(300);  // 2100 = 0x0834
  d->SaveToMCUClick();
  EXPECT_EQ(d->Panel2->text(), "136 :Value saved to EEprom :2100");
  // Command 59 starts with the card address 136 (0x88) and then the word 2100 (0x0834), high byte
  // first.
  EXPECT_EQ(LastRequestData(Sim(), 59).left(6).toHex(), "880834000000");
}

TEST_F(SaveMcuTest, FailuresSayWhichCodeAndMarkThePanel) {
  auto d = Dialog("09-01-09", 600);
  d->SpinEdit1->setValue(4);
  // The queued fault makes the read fail. The spin box keeps the 4 set before, and the panel
  // reports the error.
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  d->FormShow();
  EXPECT_EQ(d->Panel2->text(), "MCU-Error: 9");
  EXPECT_TRUE(d->Failed());
  EXPECT_EQ(d->SpinEdit1->value(), 4);
  // A second fault hits the write. The panel names the whole code, and LastValue still holds the 5
  // that was tried.
  cards_.QueueFault(kFirstCard, SimFaultKind::OtherCommand);
  d->SpinEdit1->setValue(5);
  d->SaveToMCUClick();
  EXPECT_EQ(d->Panel2->text(), "Save to MCU Error: 09-01-09");
  EXPECT_EQ(d->LastValue, 5);
}

TEST_F(SaveMcuTest, ATextWithoutCodeReadsAndWritesNothing) {
  const int before = static_cast<int>(Sim().Requests().size());
  // An empty code parses to nothing, so neither FormShow nor the save click sends a request. Save
  // stays disabled even after the value changes.
  auto d = Dialog("", 1);
  d->FormShow();
  d->SpinEdit1->setValue(3);
  EXPECT_FALSE(d->SaveToMCU->isEnabled());
  d->SaveToMCUClick();
  EXPECT_EQ(d->Panel2->text(), "This text has no parameter code");
  EXPECT_EQ(static_cast<int>(Sim().Requests().size()), before);
}

TEST_F(SaveMcuTest, TheDisplayTextTakesTheShownValueEvenWithoutSave) {
  cards_.Edit([](SimMcu3State& s) { s.extraWords[0] = 6000; });
  QLabel text("3");
  // OpenParameterDialog takes the code from the label's "keyword" property and the dialog title
  // from its tooltip. This keyword gives factor 1, so the raw card word is shown.
  text.setProperty("keyword", "33-09-01-09");
  text.setToolTip("Interval");
  WhenModal<TSaveMCU>([](TSaveMCU* d) {
    EXPECT_EQ(d->Label1->text(), "Interval");
    EXPECT_EQ(d->Factor, 1);
    // The dialog closes without a save, yet the label is still rewritten with the value the dialog
    // read.
    d->close();
  });
  OpenParameterDialog(nullptr, &text, kFirstCard, kSecondCard);
  EXPECT_EQ(text.text(), "6000");
}

// ------------------------------------------------------------------ settings window

class HeatMenuTest : public EnergyPlantTest {
 protected:
  // `keys` adds entries to the plant's settings before each test.
  explicit HeatMenuTest(const QByteArray& keys = QByteArray()) : EnergyPlantTest(keys) {}
  // The rights are globals, so they are reset here so that the next test does not inherit them.
  ~HeatMenuTest() override {
    AdminAccess = false;
    RightCalibratePumps = false;
  }
  std::unique_ptr<Theatmenu> Menu() {
    auto m = std::make_unique<Theatmenu>();
    m->System = 1;
    // FormShow loads the settings and applies the rights as they stand at that moment.
    m->FormShow();
    return m;
  }
};

TEST_F(HeatMenuTest, AnUntouchedSaveKeepsTheOutletValvesWhereTheThreadHasThem) {
  AdminAccess = true;
  auto m = Menu();
  EXPECT_FALSE(m->PageControl1->isTabVisible(2));
  EXPECT_FALSE(m->Lagre->isEnabled());
  // Only LogTimer changes, and that change alone enables Lagre.
  m->LogTimer->setValue(60);
  EXPECT_TRUE(m->Lagre->isEnabled());
  m->LagreClick();
  // Only LogTimer was edited, yet the valve output keys are written back as 6, 6 and 5.
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "OutLetValveGreyHotWaterOutPut", ""), "6");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "OutLetValveGreyColdWaterOutPut", ""), "6");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "TankCleaning1OutPut", ""), "5");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "LogTimer", ""), "60");
  // The flag for system 1 tells the energy thread that its settings changed.
  EXPECT_TRUE(EnergySettingsChanged[1].load());
  // The mirrored keys reach the second sync folder's copy; the others do not.
  const QString copy = QString::fromLatin1(tree_.ReadFile("Log/sync2/varfil.ini"));
  EXPECT_TRUE(copy.contains("LogTimer=60"));
  EXPECT_FALSE(copy.contains("EnergyName1"));
}

TEST_F(HeatMenuTest, AZeroIntervalStoresTodayAndSaysTheServiceIsOff) {
  AdminAccess = true;
  auto m = Menu();
  m->InterVall->setValue(0);
  EXPECT_EQ(m->Label17->text(), "Filter service disabled");
  m->LagreClick();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "NextFilterService", ""), DateText(zov::Now().date()));
  EXPECT_EQ(m->Label17->text(), "Filter service disabled");
}

TEST_F(HeatMenuTest, OnlyASecondCardAboveThirtyThreeShowsTheGreyWaterNames) {
  auto m = Menu();
  EXPECT_TRUE(m->EnergyName3->isHidden());
  EXPECT_TRUE(m->EnergyName4->isHidden());
  EXPECT_TRUE(m->EnergyName5->isHidden());
  // Nobody may change a thing without administrator rights; the flush time follows the
  // right to calibrate pumps.
  EXPECT_FALSE(m->BrundoMCUCh->isEnabled());
  EXPECT_FALSE(m->MaxFilterFlushTim->isEnabled());
  RightCalibratePumps = true;
  // Rights are read in FormShow, so it runs again after the right is granted.
  m->FormShow();
  EXPECT_TRUE(m->MaxFilterFlushTim->isEnabled());
}

class HeatMenuSecondCardTest : public HeatMenuTest {
 protected:
  // A second card at 34 is above 33, so the grey-water names show. The stored valve output 7 must
  // survive a save.
  HeatMenuSecondCardTest() : HeatMenuTest("BrundoMCUCh2=34\r\nVannCntIBruk=True\r\nOutLetValveGreyHotWaterOutPut=7\r\n") {}
};

TEST_F(HeatMenuSecondCardTest, TheNamesShowAndTheHiddenValuesGoBack) {
  AdminAccess = true;
  auto m = Menu();
  EXPECT_FALSE(m->EnergyName3->isHidden());
  EXPECT_FALSE(m->EnergyName5->isHidden());
  EXPECT_EQ(m->OutLetValveGreyHotWater->value(), 7);
  m->LagreClick();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "OutLetValveGreyHotWaterOutPut", ""), "7");
}

TEST_F(HeatMenuTest, TheThreadUsesANewCardAddressAtItsNextPass) {
  AdminAccess = true;
  Pass();
  EXPECT_GT(RequestsOf(kFirstCard, 48), 0);
  auto m = Menu();
  m->BrundoMCUCh->setValue(35);
  m->LagreClick();
  // The count is taken after the save, so any later request to the old address would show as a
  // change.
  const int before = RequestsOf(kFirstCard, 48);
  Pass();
  EXPECT_EQ(RequestsOf(kFirstCard, 48), before);
  EXPECT_GT(RequestsOf(35, 48), 0);
}

// ------------------------------------------------------------------ washing dialog

class WashingDialogTest : public EnergyPlantTest {
 protected:
  // The washing day 3 and a 45-minute cleaning timer start in the plant's settings.
  WashingDialogTest() : EnergyPlantTest("1CleanDay3=True\r\nCleanTimer1=45\r\n") {}
  ~WashingDialogTest() override {
    AdminAccess = false;
    RightActivateOutputs = false;
    // The window hooks are reset so that the filter-history hook, which captures a local, does not
    // outlive the test.
    EnergyWindows() = EnergyWindowHooks();
  }
};

TEST_F(WashingDialogTest, ShowsAndSavesTheTanksScheduleAndTellsTheThread) {
  RightActivateOutputs = true;
  Tvaskeoppsett d(nullptr, 1, 1);
  EXPECT_EQ(d.DagBox->count(), 7);
  EXPECT_EQ(d.DagBox->item(3)->text(), "Wedensday");
  // Item index 3 matches the key suffix of 1CleanDay3.
  EXPECT_EQ(d.DagBox->item(3)->checkState(), Qt::Checked);
  EXPECT_EQ(d.CleanStartTime->text(), "16:00");
  EXPECT_EQ(d.CleanTimer->value(), 45);
  EXPECT_EQ(d.CleanTimer->minimum(), 10);
  EXPECT_EQ(d.CleanTimer->maximum(), 9999);
  EXPECT_EQ(d.DrainTimer->maximum(), 9990);
  // With the right to activate outputs but no administrator rights, the days can be edited.
  // WashDone and StartCleanLevel stay disabled.
  EXPECT_TRUE(d.DagBox->isEnabled());
  EXPECT_FALSE(d.WashDone->isEnabled());
  EXPECT_FALSE(d.StartCleanLevel->isEnabled());
  EXPECT_FALSE(d.Button1->isEnabled());
  d.DagBox->item(5)->setCheckState(Qt::Checked);
  EXPECT_TRUE(d.Button1->isEnabled());
  d.Button1Click();
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "1CleanDay5", ""), "True");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "CleanStartTime1", ""), "16:00");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "WashDone1", ""), "False");
  EXPECT_TRUE(EnergySettingsChanged[1].load());
  int opened = 0;
  // The hook packs its two arguments as n * 10 + mode, so 11 means system 1, mode 1.
  EnergyWindows().openFilterHistory = [&opened](int n, int mode) { opened = n * 10 + mode; };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(d.Label4, &press);
  EXPECT_EQ(opened, 11);
}

}  // namespace
}  // namespace zov::test
