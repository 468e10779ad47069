// The multi-MCU output panel and the EEPROM check as real windows against simulated MCU
// cards on a pty: the step limits, what a silent card shows, switching by hand, and the
// test text written into and read back from block 1.
#include "mcu/multi_mcu_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "core/rights.h"
#include "mcu/io_check_list.h"
#include "platform/ini_file.h"
#include "tests/mcu/mcu12_fixture.h"
#include "tests/support/byte_time_out.h"
#include "tests/support/window_picture.h"

namespace zov::test {
namespace {

// The default VarFil stores card 3 for side 1 and card 9 for side 2 and names output 2 of card 3.
// Together with NumberOfMCU1 = 3, this gives the panel three cards to step through and a stored
// card beyond them.
class MultiMcuFormTest : public Mcu12Test {
 protected:
  explicit MultiMcuFormTest(const QByteArray& varfil = QByteArray(
                                "[Program]\r\nMultippleMCU1=3\r\nMultippleMCU2=9\r\n[MCU3]\r\nOutput2=Dryer fan\r\n"))
      : Mcu12Test(varfil) {
    NumberOfMCU1 = 3;
    // Output lists start disabled; a test that needs switching grants AdminAccess itself.
    AdminAccess = false;
  }
  ~MultiMcuFormTest() override {
    // The panel's timer is stopped before the window is destroyed, and AdminAccess is put back so
    // a granting test leaves no trace for the next one.
    if (multi) multi->Timer->stop();
    multi.reset();
    eeprom.reset();
    AdminAccess = false;
  }
  // Every card but `address` answers.
  void AnswerNot(int address) {
    // Every address from 1 to 32 except the given one is handed to the simulator.
    std::set<int> others;
    for (int a = 1; a <= 32; ++a)
      if (a != address) others.insert(a);
    Sim().AnswerAddresses(others);
  }
  void ShowPanel() {
    multi = std::make_unique<TMultiMCUForm>();
    multi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(multi.get()));
    // Stopped once the window is exposed, so the timer does not fire between the test's steps.
    multi->Timer->stop();
  }
  QString VarFil(const QString& key) {
    return IniFile::Read(tree_.Path(QStringLiteral("Data/VarFil.ini")), QStringLiteral("Program"), key,
                         QStringLiteral("<none>"));
  }

  std::unique_ptr<TMultiMCUForm> multi;
  std::unique_ptr<TEEprom> eeprom;
};

TEST_F(MultiMcuFormTest, StepsStayWithinTheCardsAndAStoredCardBeyondThemIsShownUntilTheFirstStep) {
  // Bit 1 (0x2) is output index 1, which the list shows numbered from 1 as "2: Dryer fan".
  SetCard(3, [](SimMcu12State& s) { s.outputs = 0x2; });
  AnswerNot(9);
  ShowPanel();
  EXPECT_EQ(multi->windowTitle(), QStringLiteral("[Multipple MCU menu]"));
  EXPECT_EQ(multi->UtBox[0]->title(), QStringLiteral("MCU1 (Ch:3)"));
  EXPECT_EQ(multi->Ut[0]->item(1)->text(), QStringLiteral("2: Dryer fan"));
  EXPECT_TRUE(multi->Ut[0]->Ticked(1));
  // Card 3 is the last of the three cards, so Next is off.
  EXPECT_FALSE(multi->Next[0]->isEnabled());
  EXPECT_TRUE(multi->Prev[0]->isEnabled());
  // Side 2 shows card 9 as stored; it does not answer, so all its outputs are off.
  EXPECT_EQ(multi->UtBox[1]->title(), QStringLiteral("MCU1 (Ch:9)"));
  for (int i = 0; i < 24; ++i) EXPECT_FALSE(multi->Ut[1]->Ticked(i));
  SaveWindowPicture(*multi, QStringLiteral("multi_mcu_form"));

  // A step is written to VarFil at once: 3 becomes 2.
  QTest::mouseClick(multi->Prev[0], Qt::LeftButton);
  EXPECT_EQ(VarFil(QStringLiteral("MultippleMCU1")), QStringLiteral("2"));
  EXPECT_TRUE(multi->Next[0]->isEnabled());
  // Stepping back from the stored card 9 lands on 3, the highest card, not on 8.
  QTest::mouseClick(multi->Prev[1], Qt::LeftButton);
  EXPECT_EQ(multi->Card(2), 3);
  EXPECT_EQ(VarFil(QStringLiteral("MultippleMCU2")), QStringLiteral("3"));
}

TEST_F(MultiMcuFormTest, OnlyAnAdministratorSwitchesOutputs) {
  ShowPanel();
  EXPECT_FALSE(multi->Ut[0]->isEnabled());
  Sim().ClearRequests();
  multi->Ut[0]->SetTicked(4, true);
  // Without administrator access, the click handler undoes the tick and sends nothing.
  multi->UtClickCheck(1, 4);
  EXPECT_FALSE(multi->Ut[0]->Ticked(4));
  EXPECT_TRUE(NoTraffic());

  AdminAccess = true;
  // The window is closed and shown again to take up the new access, and the timer is stopped once
  // more.
  multi->close();
  multi->show();
  multi->Timer->stop();
  ASSERT_TRUE(multi->Ut[0]->isEnabled());
  Sim().ClearRequests();
  const QRect rect = multi->Ut[0]->visualItemRect(multi->Ut[0]->item(4));
  // A real click on item 4 sends command 3 to card 3 with output number 5 (item 4 plus 1) and 1,
  // and the card sets bit 4 (0x10).
  QTest::mouseClick(multi->Ut[0]->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  const std::vector<SimRequest> sent = Received(1);
  EXPECT_EQ(sent[0].address, 3);
  EXPECT_EQ(sent[0].command, 3);
  EXPECT_EQ(sent[0].data, Bytes({5, 1}));
  EXPECT_TRUE(Card(3).outputs & 0x10);
}

TEST_F(MultiMcuFormTest, TheEepromListWriteAndRead) {
  // Two MCU1 cards plus the MCU2 card at 17 make three entries.
  NumberOfMCU1 = 2;
  eeprom = std::make_unique<TEEprom>();
  eeprom->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(eeprom.get()));
  ASSERT_EQ(eeprom->MCUValgBox->count(), 3);
  EXPECT_EQ(eeprom->MCUValgBox->itemText(0), QStringLiteral("MCU1 (1)"));
  EXPECT_EQ(eeprom->MCUValgBox->itemText(1), QStringLiteral("MCU1 (2)"));
  EXPECT_EQ(eeprom->MCUValgBox->itemText(2), QStringLiteral("MCU2 (17)"));
  EXPECT_EQ(eeprom->MCUValgBox->currentIndex(), 0);
  SaveWindowPicture(*eeprom, QStringLiteral("eeprom_form"));

  eeprom->MCUValgBox->setCurrentIndex(2);
  QTest::mouseClick(eeprom->SetValue, Qt::LeftButton);
  const std::vector<SimRequest> sent = Received(1);
  EXPECT_EQ(sent[0].address, 17);
  EXPECT_EQ(sent[0].command, 30);
  // The test text takes 21 bytes, so 11 zero bytes fill the block to 32.
  QByteArray block = Bytes({0, 1}) + QByteArray(TEEprom::kTestText);
  block.append(QByteArray(32 - 21, '\0'));
  EXPECT_EQ(sent[0].data, block);
  // A write that the card accepts shows no box.
  EXPECT_TRUE(boxes_.Boxes().empty());

  QTest::mouseClick(eeprom->ReadValue, Qt::LeftButton);
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QString());
  EXPECT_EQ(boxes_.Boxes()[0].text, QString::fromLatin1(TEEprom::kTestText));
}

TEST_F(MultiMcuFormTest, AnEepromCardThatDoesNotAnswerGetsTheWarnings) {
  // The timeout is shortened so the silent card's wait ends quickly.
  const ShortByteTimeOut quickSilence;  // its silent card waits out the byte time-out
  eeprom = std::make_unique<TEEprom>();
  eeprom->show();
  // Card 1, the entry selected by default, is made silent, so both the write and the read end in a
  // warning box.
  AnswerNot(1);
  eeprom->SetValueClick();
  eeprom->ReadValueClick();
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[0].caption, QStringLiteral("Advarsel!"));
  EXPECT_EQ(boxes_.Boxes()[0].text, QStringLiteral("Feil med skriving til EEprom. MCU Nr:1"));
  EXPECT_EQ(boxes_.Boxes()[0].icon, BoxIcon::Error);
  EXPECT_EQ(boxes_.Boxes()[1].text, QStringLiteral("Feil med lesing fra EEprom.  MCU Nr:1"));
}

}  // namespace
}  // namespace zov::test
