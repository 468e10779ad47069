// The administrator's edits on the energy display offscreen: the hints of the value texts,
// the colours and captions of the tank, pit and drain-control frames, as they reach the
// settings and the language file.
#include <gtest/gtest.h>

#include "core/colour_settings.h"
#include "core/ini_access.h"
#include "platform/ini_file.h"
#include "core/translation.h"
#include "tests/utilities/energy_display_fixture.h"
#include "utilities/energy_window_hooks.h"

namespace zov::test {
namespace {

class EnergyDisplayEditTest : public EnergyDisplayTest {
 protected:
  // The pHSystem1_1 section with an active pH1 gives the display one drain frame, captioned by its
  // Info2.
  EnergyDisplayEditTest()
      : EnergyDisplayTest("VispH=True\r\n", "[pHSystem1_1]\r\npH1Active=True\r\nInfo2=Avløp vest\r\n") {
    // The display asks its questions through the global AskForm. Pointing it at the member lets
    // AnswerNext answer them.
    AskForm = &ask_;
  }
  // The pointer is cleared before `ask_` is destroyed, so nothing is left pointing at it.
  ~EnergyDisplayEditTest() override { AskForm = nullptr; }
  QString Language(const QString& section, const QString& key) const {
    return IniFile::Read(tree_.Path(QStringLiteral("Language/Norsk.ini")), section, key, QStringLiteral("<none>"));
  }
  TAskForm ask_;
};

TEST_F(EnergyDisplayEditTest, CtrlOnAValueTextWritesItsHintToTheLanguageFileAndTheSettings) {
  tree_.WriteFile(QStringLiteral("Language/Norsk.ini"), "[Text]\r\n");
  LanguageFile = LanguageDir + QStringLiteral("Norsk");
  THeatExchangerForm& f = Form();
  QLabel* flushTime = f.findChild<QLabel*>(QStringLiteral("FlushTime"));
  ASSERT_NE(flushTime, nullptr);
  // The HelpContext numbers are the keys under which hints go into the language file. Both must be
  // positive and must differ, so that the two writes below do not land on one key.
  const int valueNumber = f.Temp3->property("HelpContext").toInt();
  const int parameterNumber = flushTime->property("HelpContext").toInt();
  ASSERT_GT(valueNumber, 0);
  ASSERT_GT(parameterNumber, 0);
  EXPECT_NE(valueNumber, parameterNumber);

  // No answer is queued, and none is needed, because nothing is asked without administrator
  // rights.
  Press(f.Temp3, Qt::LeftButton, Qt::ControlModifier);  // not an administrator: nothing asked
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Temp3hint", "<none>"), "<none>");

  AdminAccess = true;
  AnswerNext(QStringLiteral("Temperatur inn til veksler"));
  Press(f.Temp3, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(f.Temp3->toolTip(), "Temperatur inn til veksler");
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Temp3hint", ""), "Temperatur inn til veksler");
  // The hint is stored under the form's section, keyed by the text's HelpContext number.
  EXPECT_EQ(Language(QStringLiteral("HeatExchangerForm"), QString::number(valueNumber)), "Temperatur inn til veksler");

  // A parameter text's hint is the parameter dialog's title: Ctrl edits it, no dialog opens.
  AnswerNext(QStringLiteral("Spyletid (sek.)"));
  Press(flushTime, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "FlushTimehint", ""), "Spyletid (sek.)");
  EXPECT_EQ(Language(QStringLiteral("HeatExchangerForm"), QString::number(parameterNumber)), "Spyletid (sek.)");

  // The next display shows the written hints.
  form_.reset();
  EXPECT_EQ(Form().Temp3->toolTip(), "Temperatur inn til veksler");
  EXPECT_EQ(Form().findChild<QLabel*>(QStringLiteral("FlushTime"))->toolTip(), "Spyletid (sek.)");
}

TEST_F(EnergyDisplayEditTest, WithoutALanguageFileTheHintGoesToTheSettingsOnly) {
  // With no language file set, the hint goes to the settings only. The language file is never
  // created.
  LanguageFile.clear();
  AdminAccess = true;
  THeatExchangerForm& f = Form();
  AnswerNext(QStringLiteral("Trykk gråvann"));
  Press(f.VannTrykkGraavann, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "VannTrykkGraavannhint", ""), "Trykk gråvann");
  EXPECT_FALSE(QFile::exists(tree_.Path(QStringLiteral("Language/Norsk.ini"))));
}

TEST_F(EnergyDisplayEditTest, TheRightButtonOnAValueTextColoursTheDaysEnergy) {
  THeatExchangerForm& f = Form();
  // Rights are checked at the press, so they can be granted after the form is built.
  AdminAccess = true;
  ChooseNextColour(QColor(0x12, 0x34, 0x56));
  // The right button on Temp2 colours the day's energy text rather than Temp2 itself.
  Press(f.Temp2, Qt::RightButton);
  EXPECT_EQ(TextColour(f.Gjennvunnetkwt), QColor(0x12, 0x34, 0x56));
  EXPECT_NE(TextColour(f.Temp2), QColor(0x12, 0x34, 0x56));
  // The colour is stored as a decimal with blue in the high byte: red 0x12, green 0x34, blue 0x56
  // give 0x563412 = 5649426.
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Gjennvunnetkwtcolour", ""), "5649426");  // 0x563412
  // A cancelled dialog keeps the colour.
  WhenModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
  Press(f.Gjennvunnetkwt, Qt::RightButton);
  EXPECT_EQ(ReadVarFil("HeatExchanger1", "Gjennvunnetkwtcolour", ""), "5649426");
}

// One row per frame that shows a level: its keys and the volume a text that is no number
// gives.
struct LevelFrameRow {
  const char* frame;
  const char* volume;
  const char* colour;
  const char* caption;
  const char* captionColour;
  // This volume is stored when the typed volume is not a number.
  int defaultVolume;
};

// Any name other than "TankFrame2" gives the pit frame.
TLevelFrame* LevelFrameOf(THeatExchangerForm& f, const std::string& name) {
  if (name == "TankFrame2") return f.TankFrame2;
  return f.PitFrame1;
}

TEST_F(EnergyDisplayEditTest, TheTankAndPitFramesEditVolumeFillColourCaptionAndCaptionColour) {
  const LevelFrameRow rows[] = {
      {"TankFrame2", "Volume2", "Color2", "TankText2", "TextColor2", 2000},
      {"PitFrame1", "PitTankVolume", "PitTankColor", "PitTankText", "PitTextColor", 100},
  };
  for (const LevelFrameRow& row : rows) {
    SCOPED_TRACE(row.frame);
    // Each row starts from a newly built display, so that no row depends on the one before.
    form_.reset();
    AdminAccess = false;
    TLevelFrame* frame = LevelFrameOf(Form(), row.frame);
    frame->ShowLevel(50);
    Press(frame->Pr, Qt::LeftButton);  // not an administrator: no dialog
    EXPECT_EQ(ReadVarFil("HeatExchanger1", row.colour, "<none>"), "<none>");

    AdminAccess = true;
    // "lots" is not a number, so the row's default volume (2000 or 100) is stored.
    AnswerNext(QStringLiteral("lots"));
    Press(frame->lr, Qt::LeftButton);
    EXPECT_EQ(ReadVarFil("HeatExchanger1", row.volume, ""), QString::number(row.defaultVolume));
    AnswerNext(QStringLiteral("200"));
    Press(frame->lr, Qt::LeftButton);
    EXPECT_EQ(frame->Volume(), 200);
    // The level shown stays at 50, and the percent is taken against the new volume: 50 of 200 is
    // 25%.
    EXPECT_EQ(frame->Pr->text(), "25%");  // the level shown stays, the percent follows the volume

    ChooseNextColour(QColor(255, 128, 0));
    Press(frame->Pr, Qt::LeftButton);
    EXPECT_EQ(ReadVarFil("HeatExchanger1", row.colour, ""), QString::number(ColourValueOf(QColor(255, 128, 0))));
    EXPECT_EQ(frame->FillColour(), QColor(255, 128, 0));

    AnswerNext(QStringLiteral("Kald gråvann"));
    // Ctrl with the left button edits the caption, while the right button below sets its colour.
    Press(frame->TankText, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(frame->TankText->text(), "Kald gråvann");
    EXPECT_EQ(ReadVarFil("HeatExchanger1", row.caption, ""), "Kald gråvann");

    ChooseNextColour(QColor(0, 0, 160));
    Press(frame->TankText, Qt::RightButton);
    EXPECT_EQ(TextColour(frame->TankText), QColor(0, 0, 160));
    EXPECT_EQ(ReadVarFil("HeatExchanger1", row.captionColour, ""), QString::number(ColourValueOf(QColor(0, 0, 160))));

    // The next display starts with all of it.
    form_.reset();
    frame = LevelFrameOf(Form(), row.frame);
    EXPECT_EQ(frame->Volume(), 200);
    EXPECT_EQ(frame->FillColour(), QColor(255, 128, 0));
    EXPECT_EQ(frame->TankText->text(), "Kald gråvann");
    EXPECT_EQ(TextColour(frame->TankText), QColor(0, 0, 160));
  }
}

TEST_F(EnergyDisplayEditTest, ADrainChannelsInfoCaptionIsEditedWithCtrlAndColouredWithTheRightButton) {
  std::vector<int> setups;
  // The hook records each opened set-up as n * 10 + m.
  EnergyWindows().openDrainSetup = [&](int n, int m) { setups.push_back(n * 10 + m); };
  THeatExchangerForm& f = Form();
  ASSERT_EQ(f.DrainFrames().size(), 1u);
  TpHSystem* channel = f.DrainFrames()[0];
  EXPECT_EQ(channel->Info2->text(), "Avløp vest");
  Press(channel->Info2, Qt::LeftButton, Qt::ControlModifier);  // not an administrator: nothing
  EXPECT_EQ(channel->Info2->text(), "Avløp vest");

  AdminAccess = true;
  AnswerNext(QStringLiteral("Avløp øst"));
  Press(channel->Info2, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(channel->Info2->text(), "Avløp øst");
  // The caption is saved under the channel's own section, not under the plant's.
  EXPECT_EQ(ReadVarFil("pHSystem1_1", "Info2", ""), "Avløp øst");
  ChooseNextColour(QColor(200, 0, 0));
  Press(channel->Info2, Qt::RightButton);
  EXPECT_EQ(TextColour(channel->Info2), QColor(200, 0, 0));
  EXPECT_TRUE(setups.empty());  // neither edit opens the set-up
  // A plain left press opens the set-up for system 1, channel 1, packed as 11.
  Press(channel->Info2, Qt::LeftButton);
  EXPECT_EQ(setups, std::vector<int>{11});
  // This fixture's destructor does not reset the hooks, so the test resets them itself, dropping
  // the lambda that captures `setups`.
  EnergyWindows() = EnergyWindowHooks();
}

}  // namespace
}  // namespace zov::test
