// The tunnel loading set-up window offscreen on a real VarFil.ini.
#include "tunnel/drop_setups_form.h"

#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/col_width_form.h"
#include "tests/tunnel/tunnel_settings_fixture.h"

namespace {

// The fixture opens the loading set-up window for tunnel 1 on a VarFil.ini whose MCU1 analog input
// 2 is named Scale.
class DropSetupsTest : public zov::test::TunnelSettingsTest {
 protected:
  DropSetupsTest() { Section(""); }
  ~DropSetupsTest() override { form.hide(); }
  // The customers flag sets [Program] Customer to True or False, and the keys are appended to
  // [Tunnel1].
  void Section(const QByteArray& keys, bool customers = false) {
    VarFil(QByteArray("[Program]\r\nNumberOfTunnels=1\r\nCustomer=") + (customers ? "True" : "False") +
           "\r\n[MCU1]\r\nAnalog2=Scale\r\n[Tunnel1]\r\n" + keys);
  }
  void Open() {
    form.Prepare(QStringLiteral("drop"), 1, 1);
    form.show();
  }

 public:

  TDropSetups form;
};

TEST_F(DropSetupsTest, OpensWithTheSixRailSystemsAndTheWindowsWidth) {
  Section("RailSystem=1:Digital inputs\r\n");
  Open();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("[DropSetups] drop 1"));
  EXPECT_EQ(Items(form.RailType),
            (QStringList{"0: Terminal", "1:Digital inputs", "2:Futurail protocol", "3:Protocol 31",
                         "4:Data-Christeyns-Jensen (TCP-IP)", "5:Kannegiesser Data Protocol"}));
  // "1:Digital inputs" selects index 1, and nothing has changed yet, so Save (Button2) is disabled
  // and Update (Button3) is hidden.
  EXPECT_EQ(form.RailType->currentIndex(), 1);
  EXPECT_EQ(Items(form.AnalogKg).value(2), QStringLiteral("2:Scale"));
  EXPECT_EQ(form.width(), form.minimumSizeHint().width()) << "the default 250 would cut the controls";
  EXPECT_FALSE(form.Button2->isEnabled());
  EXPECT_FALSE(form.Button3->isVisible());
  EXPECT_FALSE(form.PageControl->isTabVisible(2)) << "the terminal page is for rail system 0";
  zov::test::SaveWindowPicture(form, QStringLiteral("drop_setups"));
  // The window is made 70 wider than its minimum. Close (Button1) stores that width in the layout
  // file, and showing the window again brings the width back.
  const int wide = form.minimumSizeHint().width() + 70;
  form.resize(wide, form.height());
  form.Button1Click();
  EXPECT_EQ(ReadIni(QLatin1String(kLayoutIniFile), QStringLiteral("Program"), QStringLiteral("DropSetupsWidth"), QString()),
            QString::number(wide));
  form.show();
  EXPECT_EQ(form.width(), wide) << "the stored width comes back";
  EXPECT_EQ(Key("RailSystem"), QStringLiteral("1:Digital inputs")) << "Close stores nothing";
}

// Each case holds a trace name, the keys, the Customer flag, an action and its checks.
struct DropCase {
  const char* name;
  QByteArray keys;
  bool customers;
  std::function<void(TDropSetups&)> act;
  std::function<void(TDropSetups&)> check;
};

TEST_F(DropSetupsTest, EdgeCases) {
  const std::vector<DropCase> cases = {
      {"rail system 3 offers the input pairs; the second pair stores 2", "RailSystem=1:Digital inputs\r\n", false,
       [](TDropSetups& f) {
         // Choosing rail system 3 shows the input-pair box. Its index 1 is saved as 2, which is
         // the index plus one.
         f.RailType->setCurrentIndex(3);
         f.ProtPos->setCurrentIndex(1);
         f.Button2Click();
       },
       [](TDropSetups& f) {
         EXPECT_TRUE(DropSetupsTest::Shown(f.ProtPos));
         EXPECT_FALSE(DropSetupsTest::Shown(f.DataStartInngang));
         EXPECT_EQ(f.ProtPos->currentText(), QStringLiteral("2: Input 23/24"));
         EXPECT_EQ(DropSetupsTest::Key("DataBagStartInput"), QStringLiteral("2"));
         EXPECT_EQ(DropSetupsTest::Key("RailSystem"), QStringLiteral("3:Protocol 31"));
         EXPECT_TRUE(f.Button3->isVisible());
       }},
      {"a start input of 7 with rail system 3 is saved as 1", "RailSystem=3:Protocol 31\r\nDataBagStartInput=7\r\n",
       false, [](TDropSetups& f) { f.Button2Click(); },
       [](TDropSetups& f) {
         EXPECT_EQ(f.ProtPos->currentIndex(), -1);
         EXPECT_EQ(DropSetupsTest::Key("DataBagStartInput"), QStringLiteral("1"));
       }},
      {"a stored scale type reads as its number", "RailSystem=1\r\nScaleType=2:(Digital. Up to 8 Bit)\r\n", false,
       [](TDropSetups&) {},
       [](TDropSetups& f) {
         EXPECT_EQ(f.VektType->currentIndex(), 2);
         EXPECT_TRUE(DropSetupsTest::Shown(f.VektVerdi));
         EXPECT_TRUE(DropSetupsTest::Shown(f.AntallVektBit));
         EXPECT_FALSE(DropSetupsTest::Shown(f.AnalogKg));
       }},
      {"customer bits stay hidden without customers", "RailSystem=1\r\n", false,
       [](TDropSetups& f) { f.RailType->setCurrentIndex(1); },
       [](TDropSetups& f) {
         EXPECT_FALSE(DropSetupsTest::Shown(f.StartKundeBit));
         EXPECT_FALSE(DropSetupsTest::Shown(f.KundeVerdi));
       }},
      {"customer bits show with customers on rail system 1", "RailSystem=1\r\n", true, [](TDropSetups&) {},
       [](TDropSetups& f) {
         EXPECT_TRUE(DropSetupsTest::Shown(f.StartKundeBit));
         EXPECT_TRUE(DropSetupsTest::Shown(f.KundeVerdi));
       }},
      {"the 0.1-kg and protocol boxes act at the click", "RailSystem=2:Futurail protocol\r\n", false,
       [](TDropSetups& f) {
         f.VisProtoKol32feil->click();
         f.RemoveKiloWhenPro_0->click();
         f.ProtKomma61->click();
         f.ProtKomma31->click();
       },
       [](TDropSetups&) {
         EXPECT_TRUE(TunnelShowProtocol32Errors[1]);
         EXPECT_TRUE(TunnelRemoveKiloWhenProg0[1]);
         EXPECT_TRUE(TunnelProtDesimalPoint[1]);
         EXPECT_TRUE(TunnelProt31DesimalPoint[1]);
         EXPECT_EQ(DropSetupsTest::Key("ShowProtocol32Errors"), QStringLiteral("<none>"));
       }},
      {"the bag-data group shows for rail 3 when opened, narrows to rail 1 at the first change",
       "RailSystem=3:Protocol 31\r\n", false,
       [](TDropSetups& f) {
         EXPECT_TRUE(DropSetupsTest::Shown(f.BagData));
         // Opened on rail system 3 the bag-data group shows. After the first change it hides for
         // rail 3, and two drops show the conveyor alarm.
         f.AntIDropp->setValue(2);
       },
       [](TDropSetups& f) {
         EXPECT_FALSE(DropSetupsTest::Shown(f.BagData));
         EXPECT_TRUE(DropSetupsTest::Shown(f.ConveyAlarm)) << "more than one drop";
       }},
      {"the six positions are stored only while Advanced Setups shows", "RailSystem=1\r\nProgStart=4\r\n", false,
       [](TDropSetups& f) { f.Button2Click(); },
       [](TDropSetups&) { EXPECT_EQ(DropSetupsTest::Key("ProgStart"), QStringLiteral("4")); }},
      {"with Advanced Setups shown they are stored", "RailSystem=5:Kannegiesser Data Protocol\r\nAdvanced=True\r\n",
       false,
       [](TDropSetups& f) {
         EXPECT_TRUE(DropSetupsTest::Shown(f.KiloStart));
         f.KiloStart->setValue(12);
         f.Button2Click();
       },
       [](TDropSetups&) {
         EXPECT_EQ(DropSetupsTest::Key("KiloStart"), QStringLiteral("12"));
         EXPECT_EQ(DropSetupsTest::Key("ProgStart"), QStringLiteral("1"));
         EXPECT_EQ(DropSetupsTest::Key("CustomerLength"), QStringLiteral("6"));
       }},
      {"the terminal page for rail system 0, customer limits with the customer terminal", "RailSystem=0: Terminal\r\n",
       false, [](TDropSetups& f) { f.KundeTerm->setChecked(false); },
       [](TDropSetups& f) {
         EXPECT_TRUE(f.PageControl->isTabVisible(2));
         EXPECT_FALSE(DropSetupsTest::Shown(f.MaxKunde));
         EXPECT_FALSE(DropSetupsTest::Shown(f.IPLogging));
       }},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShared();
    Section(c.keys, c.customers);
    TDropSetups window;
    window.Prepare(QStringLiteral("drop"), 1, 1);
    window.show();
    c.act(window);
    c.check(window);
    window.hide();
  }
}

TEST_F(DropSetupsTest, UpdateSavesAndAsksForTheRestart) {
  Section("RailSystem=1\r\n");
  Open();
  // Changing the drop count shows Update. Update saves, asks for a restart and closes the window.
  form.AntIDropp->setValue(3);
  EXPECT_TRUE(form.Button3->isVisible());
  form.Button3Click();
  EXPECT_EQ(Key("NumberOfDrop"), QStringLiteral("3"));
  EXPECT_EQ(TunnelRestartRequest, 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DropSetupsTest, AnOtherControlOnlyEnablesSave) {
  Section("RailSystem=2:Futurail protocol\r\n");
  Open();
  // Changing a control that is not the drop count enables Save but does not show Update.
  form.RemoveKiloWhenPro_0->setChecked(true);
  EXPECT_TRUE(form.Button2->isEnabled());
  EXPECT_FALSE(form.Button3->isVisible());
}

TEST_F(DropSetupsTest, AFailedWriteNamesTheKeyAndSaveStaysEnabled) {
  Open();
  form.AntIDropp->setValue(2);
  // After SpoilVarFil the write fails. Save returns false, shows one message naming the first key
  // it could not write, and stays enabled.
  SpoilVarFil();
  EXPECT_FALSE(form.Button2Click());
  ASSERT_EQ(BoxTexts().size(), 1);
  EXPECT_TRUE(BoxTexts()[0].endsWith(QStringLiteral("Key not written: NumberOfDrop")));
  EXPECT_TRUE(form.Button2->isEnabled());
}

TEST_F(DropSetupsTest, OnlyAnAdministratorEdits) {
  // Without administrator access the rail system and drop count controls are disabled.
  AdminAccess = false;
  Open();
  EXPECT_FALSE(form.RailType->isEnabled());
  EXPECT_FALSE(form.AntIDropp->isEnabled());
}

}  // namespace
