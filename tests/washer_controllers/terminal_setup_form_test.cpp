/*
 * Drives the terminal setup form against an ini with five terminals plus terminal 4's address and
 * key codes. It checks which machine codes the key boxes offer, what Save writes back and what the
 * form sends on the MCU line. The plant has three washers and two tunnels, so codes run M1 to M3
 * and T1 to T2, and M7 in the file names no machine. termCom sets the stored port, which a
 * subclass sets out of range.
 */
#include "washer/terminal_setup_form.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "core/global_settings.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/window_picture.h"

namespace {

using zov::test::Bytes;

class TermEditFormTest : public zov::test::McuLineTest {
 protected:
  explicit TermEditFormTest(const char* termCom = "3")
      : McuLineTest(QByteArray("[Program]\r\nNumberOfTerminals=5\r\nTermCom=") + termCom +
                    "\r\n[Terminal4]\r\nTerminal=9\r\nF1=M3\r\nF2=M7\r\nF3=T2\r\n") {
    NumberOfWashers = 3;
    NumberOfTunnels = 2;
    AdminAccess = true;
  }
  // Clears the globals so later tests see no plant and no admin rights.
  ~TermEditFormTest() override {
    NumberOfWashers = 0;
    NumberOfTunnels = 0;
    AdminAccess = false;
  }
  QStringList Items(int key) const {
    QStringList items;
    for (int i = 0; i < form_.Keys[static_cast<size_t>(key)]->count(); ++i) items << form_.Keys[static_cast<size_t>(key)]->itemText(i);
    return items;
  }
  TTermEditForm form_;
};

TEST_F(TermEditFormTest, SaveStoresAddressEqualToTerminalAndProgramsTheKeys) {
  form_.ShowSetup(false);
  EXPECT_EQ(form_.windowTitle(), QStringLiteral("[TermEditForm]"));
  // Each of the six key boxes lists "." and then every washer and tunnel code.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Items(k), QStringList({".", "M1", "M2", "M3", "T1", "T2"})) << k;
  EXPECT_EQ(form_.TerminalNo->maximum(), 5);
  form_.TerminalNo->setValue(4);
  EXPECT_EQ(form_.Address->value(), 9);
  EXPECT_EQ(form_.Keys[0]->currentText(), QStringLiteral("M3"));
  EXPECT_EQ(form_.Keys[1]->currentIndex(), -1);  // washer 7 is gone
  EXPECT_EQ(form_.Keys[2]->currentText(), QStringLiteral("T2"));
  // Save starts disabled after loading and is enabled by the first change.
  EXPECT_FALSE(form_.Save->isEnabled());
  form_.InfoTimer->setValue(20);
  EXPECT_TRUE(form_.Save->isEnabled());
  zov::test::SaveWindowPicture(form_, QStringLiteral("TermEditForm"));

  form_.SaveClick();
  EXPECT_FALSE(form_.Save->isEnabled());
  // The Terminal key is written as 4, the terminal number, not the 9 shown in Address.
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Terminal4"), QStringLiteral("Terminal"), 0), 4);
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Terminal4"), QStringLiteral("TerminalTimer"), 0), 20);
  EXPECT_EQ(ReadVarFil(QStringLiteral("Terminal4"), QStringLiteral("F1"), QString()), QStringLiteral("M3"));
  // A key with no selection is stored as an empty value, so the "x" default is not returned.
  EXPECT_EQ(ReadVarFil(QStringLiteral("Terminal4"), QStringLiteral("F2"), QStringLiteral("x")), QString());
  const QByteArray sent = pty_.ReadUntilQuiet(300);
  const QByteArray f1 = Bytes({0x0D, 0x30, 0x34, 0x1B, 0x6D, 0x30, 0x31, 0x4D, 0x33, 0x1E, 0x0D});
  EXPECT_EQ(sent.left(f1.size()).toHex(' '), f1.toHex(' '));
  // One 0x1E-terminated frame per key, six in all: the first matches f1 and the empty second key
  // is still sent as a code.
  EXPECT_EQ(sent.count('\x1E'), 6);
  EXPECT_TRUE(sent.contains(QByteArray("\r04\x1Bm02\x1E\r")));  // the empty code
  EXPECT_TRUE(sent.endsWith(QByteArray("\r04\x1Bm06\x1E\r")));
}

TEST_F(TermEditFormTest, GeneralSaveAndTheSettingsWindow) {
  form_.ShowSetup(false);
  EXPECT_FALSE(form_.GenSave->isEnabled());
  form_.AntTerminaler->setValue(7);
  EXPECT_TRUE(form_.GenSave->isEnabled());
  // Raising the terminal count also raises the terminal selector's limit.
  EXPECT_EQ(form_.TerminalNo->maximum(), 7);
  EXPECT_EQ(form_.ComPort->maximum(), 4);
  form_.GenSaveClick();
  EXPECT_EQ(ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("NumberOfTerminals"), 0), 7);
  // General Save shows exactly one message box.
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  TTerminalSettings settings;
  zov::test::SaveWindowPicture(settings, QStringLiteral("TerminalSettings"));
  EXPECT_EQ(TTerminalSettings::Texts().size(), 15);
}

class TermEditBadPortTest : public TermEditFormTest {
 protected:
  TermEditBadPortTest() : TermEditFormTest("7") {}
};

// Port 7 is outside the 1 to 4 that the ComPort box allows, so saving sends nothing.
TEST_F(TermEditBadPortTest, AStoredPortOutsideOneToFourSendsNothing) {
  form_.ShowSetup(false);
  form_.TerminalNo->setValue(4);
  form_.InfoTimer->setValue(20);
  form_.SaveClick();
  EXPECT_TRUE(pty_.ReadUntilQuiet(300).isEmpty());
}

// With a stored count of 0, the selector still keeps terminal 1 as both value and maximum.
TEST_F(TermEditFormTest, NoTerminalsKeepTerminalNumberOne) {
  WriteVarFil(QStringLiteral("Program"), QStringLiteral("NumberOfTerminals"), QStringLiteral("0"));
  form_.ShowSetup(false);
  EXPECT_EQ(form_.TerminalNo->value(), 1);
  EXPECT_EQ(form_.TerminalNo->maximum(), 1);
}

}  // namespace
