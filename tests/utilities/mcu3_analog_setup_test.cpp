/*
 * Tests two setup forms. TMCU3AnalogSetup reads the four values of one analogue channel with
 * command 57. It writes the marked rows with command 55, whose first byte holds the channel and
 * the row marks. It saves each row to VarFil under its label, and lets an administrator rename a
 * label. TSetupForm shows and saves the output-control rows of a card's VarFil section and keeps
 * its size in the layout file.
 */
#include "utilities/mcu3_analog_setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "core/ask_form.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/mcu/mcu_line_fixture.h"
#include "tests/support/prompt_player.h"
#include "tests/support/sim_mcu3_card.h"
#include "tests/utilities/energy_fixture.h"

namespace zov::test {
namespace {

constexpr int kCard = 34;

class AnalogSetupTest : public McuLineTest {
 protected:
  // AdminAccess and NumberOfMCU3 are globals the form reads; the destructor resets both.
  // extraWords are the four values the card returns for a read.
  AnalogSetupTest() : McuLineTest("[Program]\r\nMCUCom=3\r\n") {
    AdminAccess = true;
    NumberOfMCU3 = 2;
    cards_.Edit(kCard, [](SimMcu3State& s) { s.extraWords = {120, 870, 5, 9000}; });
    form_.Address = kCard;
  }
  ~AnalogSetupTest() override {
    AdminAccess = false;
    NumberOfMCU3 = 0;
  }
  // Keeps only the requests that went to kCard with the given command.
  std::vector<SimRequest> RequestsOf(int command) {
    std::vector<SimRequest> out;
    for (const auto& r : Sim().Requests())
      if (r.address == kCard && r.command == command) out.push_back(r);
    return out;
  }

  SimMcu3Card cards_{Sim()};
  TMCU3AnalogSetup form_;
};

TEST_F(AnalogSetupTest, ShowsTheFourValuesOfTheFirstChannel) {
  form_.show();
  EXPECT_EQ(form_.windowTitle(), "MCU:34");
  EXPECT_EQ(form_.Label1->text(), "Setups for Analogue Ch:1");
  // Showing the form reads channel 1 once.
  ASSERT_EQ(RequestsOf(57).size(), 1u);
  EXPECT_EQ(RequestsOf(57)[0].data.at(0), 1);
  const QStringList labels = {"A1 : Treshold-Low.", "A1 : Treshold-High.", "A1 : Volume Low-Units.",
                              "A1 : Volume High-Units."};
  const int values[4] = {120, 870, 5, 9000};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(form_.Rows[r]->MenuText->text(), labels[r]);
    EXPECT_EQ(form_.Rows[r]->Verdi->value(), values[r]);
    EXPECT_EQ(form_.Rows[r]->objectName(), QStringLiteral("A%1").arg(r + 1));
  }
  EXPECT_EQ(form_.Panel2->text(), "Read data from MCU:34");
  EXPECT_TRUE(form_.Lagre->isEnabled());
  EXPECT_FALSE(form_.SaveTOMCU->isEnabled());
}

TEST_F(AnalogSetupTest, WritesTheMarkedRowsWithTheirBitsInTheControlByte) {
  form_.show();
  // Index 2 is channel 3.
  form_.AnalogNr->setCurrentIndex(2);
  form_.GetFromMCUClick();
  EXPECT_EQ(form_.Label1->text(), "Setups for Analogue Ch:3");
  EXPECT_EQ(RequestsOf(57).back().data.at(0), 3);
  form_.Rows[0]->Verdi->setValue(300);
  form_.Rows[0]->OppDater->click();
  form_.Rows[2]->OppDater->click();
  EXPECT_TRUE(form_.SaveTOMCU->isEnabled());
  form_.SaveTOMCUClick();
  ASSERT_EQ(RequestsOf(55).size(), 1u);
  // The first byte is channel 3 plus 16 for row 0 and 64 for row 2 (16 << row). All four values
  // follow as high and low bytes: 300 = 1,44; 870 = 3,102; 5 = 0,5; 9000 = 35,40.
  EXPECT_EQ(RequestsOf(55)[0].data.left(12), Bytes({3 + 16 + 64, 1, 44, 3, 102, 0, 5, 35, 40, 0, 0, 0}));
  // The row marks are cleared after the write.
  EXPECT_FALSE(form_.Rows[0]->OppDater->isChecked());
  EXPECT_FALSE(form_.SaveTOMCU->isEnabled());
  // No row marked: the channel number alone.
  form_.SaveTOMCUClick();
  // With no row marked the first byte is the channel number alone.
  EXPECT_EQ(static_cast<int>(RequestsOf(55)[1].data.at(0)), 3);
}

TEST_F(AnalogSetupTest, AFailedReadLeavesZerosThatCanStillBeWritten) {
  // A short answer to every read.
  Sim().OnCommand(57, [](const SimRequest&) { return SimReply{Bytes({1, 2})}; });
  form_.show();
  EXPECT_EQ(form_.Panel2->text(), "Read error from MCU:34");
  EXPECT_FALSE(form_.Lagre->isEnabled());
  for (TMenuFrame* row : form_.Rows) EXPECT_EQ(row->Verdi->value(), 0);
  form_.SaveTOMCUClick();
  // The zeros are still written once.
  EXPECT_EQ(RequestsOf(55).size(), 1u);
}

TEST_F(AnalogSetupTest, SavesEachRowUnderItsLabelAndEditsTheLabel) {
  form_.show();
  form_.LagreClick();
  // Values are saved in the card's section (MCU34), each keyed by its row label.
  EXPECT_EQ(ReadVarFil("MCU34", "A1 : Treshold-High.", ""), "870");
  EXPECT_EQ(ReadVarFil("MCU34", "A1 : Volume High-Units.", ""), "9000");
  EXPECT_EQ(form_.Panel2->text(), "Saving data to file!");
  EXPECT_FALSE(form_.Lagre->isEnabled());

  TAskForm ask;
  // Answers the form's text prompt with the queued text.
  PromptPlayer prompts(ask);
  prompts.Queue("Nivå lav");
  form_.Rows[0]->MenuTextClick();
  ASSERT_EQ(prompts.seen.size(), 1u);
  EXPECT_EQ(prompts.seen[0].title, "[Text Edit, MenuText0]");  // the prompt brackets its title
  EXPECT_EQ(prompts.seen[0].text, "A1 : Treshold-Low.");
  EXPECT_EQ(form_.Rows[0]->MenuText->text(), "Nivå lav");
  // The edited label is stored under HeatExchanger as MenuText0, the first row's index.
  EXPECT_EQ(ReadVarFil("HeatExchanger", "MenuText0", ""), "Nivå lav");
}

TEST_F(AnalogSetupTest, RowsAreLockedWithoutAdministrator) {
  AdminAccess = false;
  form_.show();
  for (TMenuFrame* row : form_.Rows) EXPECT_FALSE(row->isEnabled());
}

class OutputControlTest : public ::testing::Test {
 protected:
  OutputControlTest() {
    tree_.UseStandardDirectories();
    // Row 3 is active with control input 5, maximum 800 and control type 1; row 4 is active with
    // control input 0.
    tree_.WriteFile("Data/VarFil.ini",
                    "[MCU35]\r\nRunActive3=True\r\nRunA13=5\r\nRunMax3=800\r\nRunA23=2\r\nRunControlType3=1\r\n"
                    "RunActive4=True\r\nRunA24=0\r\n");
    AdminAccess = true;
  }
  ~OutputControlTest() override { AdminAccess = false; }
  TempTree tree_;
  TSetupForm form_;
};

TEST_F(OutputControlTest, ShowsTheRowsOfTheCardAndTheirPanels) {
  form_.ShowForCard(35);
  EXPECT_EQ(form_.windowTitle(), "35");
  EXPECT_EQ(form_.Rows[0]->Panel2->text(), "Out:1");
  // The ninth and tenth rows are the virtual outputs Vout:1 and Vout:2.
  EXPECT_EQ(form_.Rows[8]->Panel2->text(), "Vout:1");
  EXPECT_EQ(form_.Rows[9]->Panel2->text(), "Vout:2");
  const TMenu2Frame& row3 = *form_.Rows[2];
  EXPECT_TRUE(row3.Panel3->isVisibleTo(&form_));
  EXPECT_TRUE(row3.Panel5->isVisibleTo(&form_));
  // Stored control input 5 shows as "Dig-T1", and type 1 as "Above".
  EXPECT_EQ(row3.RunA1->currentText(), "Dig-T1");
  EXPECT_EQ(row3.RunMax->value(), 800);
  EXPECT_EQ(row3.RunMin->value(), 0);
  EXPECT_EQ(row3.RunControlType->currentText(), "Above");
  // Active with its control sensor "Off": no control level.
  EXPECT_TRUE(form_.Rows[3]->Panel3->isVisibleTo(&form_));
  EXPECT_FALSE(form_.Rows[3]->Panel5->isVisibleTo(&form_));
  EXPECT_FALSE(form_.Rows[0]->Panel3->isVisibleTo(&form_));
  // Loading the rows does not enable saving.
  EXPECT_FALSE(form_.Lagre->isEnabled());
}

TEST_F(OutputControlTest, SavesEveryRowsSixKeysAndTheActiveMarkAtOnce) {
  form_.ShowForCard(35);
  form_.Rows[2]->RunMin->setValue(150);
  EXPECT_TRUE(form_.Lagre->isEnabled());
  form_.LagreClick();
  EXPECT_FALSE(form_.Lagre->isEnabled());
  EXPECT_EQ(ReadVarFil("MCU35", "RunMin3", ""), "150");
  EXPECT_EQ(ReadVarFil("MCU35", "RunA13", ""), "5");
  // Row 10 was never stored, yet its key is written: every row is saved.
  EXPECT_EQ(ReadVarFil("MCU35", "RunControlType10", ""), "0");
  // The active box saves at once, without Lagre, and shows the row's panels.
  form_.Rows[0]->RunActive->click();
  EXPECT_TRUE(ReadVarFilBool("MCU35", "RunActive1", false));
  EXPECT_TRUE(form_.Rows[0]->Panel3->isVisibleTo(&form_));
  EXPECT_EQ(form_.hjelp->text(), QString());  // the check box has no hint
  form_.Rows[0]->ShowHint(form_.Rows[0]->RunA2);
  EXPECT_EQ(form_.hjelp->text(), "Analogue control input sencor");
}

TEST_F(OutputControlTest, KeepsItsSizeInTheLayoutFile) {
  form_.ShowForCard(35);
  form_.resize(700, 420);
  form_.close();
  // Closing the form stores its width in the layout file, and a new form takes back the stored
  // size.
  EXPECT_EQ(ReadIni("melbzovc", "Program", "SetupFormWidth", ""), "700");
  TSetupForm again;
  again.ShowForCard(35);
  EXPECT_EQ(again.width(), 700);
  EXPECT_EQ(again.height(), 420);
}

}  // namespace
}  // namespace zov::test
