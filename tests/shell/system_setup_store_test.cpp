// The system settings editor's loading and saving without its window, on a real
// VarFil.ini in a temp tree: a save writes what was changed and the keys the file lacks,
// and every other line of the file stays byte for byte.
#include "shell/system_setup_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/directories.h"
#include "core/ini_access.h"
#include "platform/registry.h"
#include "tests/support/temp_tree.h"

namespace {

using zov::test::TempTree;

// A plant's file as years of hands and tools left it.
QByteArray PlantFile() {
  const QByteArray addresses = [] {
    QByteArray list;
    for (int n = 0; list.size() < 500; ++n) list += "service" + QByteArray::number(n) + "@vaskeri-nord.no;";
    return list.left(500);
  }();
  return "; Vaskeri Nord\r\n"
         "[Program]\r\n"
         "Projectname=\"Vaskeri Nord \"\r\n"
         "NumberOfDayTanks = 0 \r\n"
         "NumberOfTanks=3\r\n"
         "Customer=1\r\n"
         "Watchdog=on\r\n"
         "KjemiAlarmMCU=0\r\n"
         "EnergyLoggTimer=45\r\n"
         "AnalogStopTimer=99\r\n"
         "WashExtractors=2\r\n"
         "SyncDateMailAdress=" + addresses + "\r\n"
         "FrigiStoppMail=" + addresses + "\r\n"
         "\r\n"
         "[ZovMail]\r\n"
         "TestMailAdress=" + addresses + "\r\n"
         "AutoReportAdress1=" + addresses + "\r\n"
         "Subject=  Daily report  \r\n"
         "\r\n"
         "[Com0]\r\n"
         "Paritet=Even\r\n"
         "[LostComm]\r\n"
         "Extractor1= 1,2 \r\n";
}

class SystemSetupStoreTest : public ::testing::Test {
 protected:
  SystemSetupStoreTest() {
    tree.UseStandardDirectories();
    RegFil.clear();
    // A save sets the running globals of its rows; they are put back afterwards.
    for (const SetupKey& row : SystemSetupKeys()) {
      if (row.intGlobal) ints_.emplace_back(row.intGlobal, row.intGlobal->load());
      if (row.boolGlobal) bools_.emplace_back(row.boolGlobal, row.boolGlobal->load());
    }
  }
  ~SystemSetupStoreTest() override {
    for (auto& [global, value] : ints_) *global = value;
    for (auto& [global, value] : bools_) *global = value;
  }
  void VarFil(const QByteArray& bytes) { tree.WriteFile(QStringLiteral("Data/VarFil.ini"), bytes); }
  QByteArray FileBytes() const { return tree.ReadFile(QStringLiteral("Data/VarFil.ini")); }

  TempTree tree;
  SystemSetupStore store;

 private:
  std::vector<std::pair<std::atomic<int>*, int>> ints_;
  std::vector<std::pair<std::atomic<bool>*, bool>> bools_;
};

TEST_F(SystemSetupStoreTest, ASaveChangesOnlyTheEditedLineAndAddsOnlyMissingKeys) {
  const QByteArray plant = PlantFile();
  VarFil(plant);
  store.Load();
  // The first save adds the keys the file lacks, at the ends of their sections; every
  // line the plant's file had stays as it was.
  store.Save();
  const QByteArray filled = FileBytes();
  for (const QByteArray& line : plant.split('\n')) EXPECT_TRUE(filled.contains(line + '\n')) << line.toStdString();
  EXPECT_TRUE(filled.startsWith(plant.left(plant.indexOf("\r\n\r\n[ZovMail]"))));

  // Then one field of another page is changed: the file differs by that line only.
  store.Load();
  store.SetValue(QStringLiteral("AntallTank"), QStringLiteral("4"));
  store.Save();
  QByteArray expected = filled;
  expected.replace("\r\nNumberOfTanks=3\r\n", "\r\nNumberOfTanks=4\r\n");
  EXPECT_EQ(FileBytes(), expected);
  // A save without a change writes nothing at all.
  store.Load();
  store.Save();
  EXPECT_EQ(FileBytes(), expected);
  // Nothing went into the registry either.
  QString value;
  EXPECT_FALSE(zov::Registry::ReadValue(QStringLiteral("StopTime"), &value) && !value.isEmpty());
}

TEST_F(SystemSetupStoreTest, FieldsShowTheStoredValuesWholeAndAnEditWritesThemWhole) {
  VarFil(PlantFile());
  store.Load();
  const struct {
    const char* control;
    const char* shown;  // nullptr: the 500 characters of addresses
  } rows[] = {
      {"Edit1", "Vaskeri Nord "},     {"DagTanker1", "0"},     {"KunderAktiv", "True"}, {"VaktHund", "True"},
      {"KjemiAlarmMCU", "1"},         {"Energi", "30"},        {"AnalogTimer", "99"},   {"Subject", "Daily report"},
      {"ServiceParitet", "True"},     {"SyncClockMail", nullptr}, {"Edit2", nullptr},  {"TestMailAdress", nullptr},
      {"AutoReportAdress", nullptr},
  };
  const QString addresses = QString::fromLatin1(PlantFile().split('\n')[11].mid(19).chopped(1));
  ASSERT_EQ(addresses.size(), 500);
  for (const auto& r : rows)
    EXPECT_EQ(store.Value(QLatin1String(r.control)), r.shown ? QString::fromLatin1(r.shown) : addresses) << r.control;
  EXPECT_EQ(store.TableCell(1), QStringLiteral("1,2"));

  // An address added to the long list keeps every one before it.
  store.SetValue(QStringLiteral("TestMailAdress"), addresses + QStringLiteral("drift@vaskeri-nord.no"));
  store.Save();
  EXPECT_TRUE(FileBytes().contains("\r\nTestMailAdress=" + addresses.toLatin1() + "drift@vaskeri-nord.no\r\n"));
  // A value outside its field's range is written once its field is changed.
  store.SetValue(QStringLiteral("Energi"), QStringLiteral("20"));
  store.Save();
  EXPECT_EQ(ReadVarFil(QStringLiteral("Program"), QStringLiteral("EnergyLoggTimer"), QString()), QStringLiteral("20"));
  EXPECT_TRUE(FileBytes().contains("\r\nKjemiAlarmMCU=0\r\n"));
}

TEST_F(SystemSetupStoreTest, AChangedValueIsWrittenEvenWhenItWasChangedBack) {
  // Changed and changed back is no change; a COM port moved to another port writes its
  // line settings into the new port's section.
  VarFil("[Program]\r\nMCUCom=2\r\nNumberOfTanks = 3\r\n[Com2]\r\nBaud = 19200\r\nParitet=O\r\n");
  store.Load();
  store.Save();
  const QByteArray filled = FileBytes();
  store.Load();
  store.SetValue(QStringLiteral("AntallTank"), QStringLiteral("5"));
  store.SetValue(QStringLiteral("AntallTank"), QStringLiteral("3"));
  store.SetValue(QStringLiteral("MCUParitet"), QStringLiteral("False"));
  store.SetValue(QStringLiteral("MCUParitet"), QStringLiteral("True"));
  store.Save();
  EXPECT_EQ(FileBytes(), filled);
  store.SetValue(QStringLiteral("MCUPort"), QStringLiteral("4"));
  store.Save();
  EXPECT_EQ(ReadIni(QStringLiteral("VarFil"), QStringLiteral("Com4"), QStringLiteral("Baud"), QString()),
            QStringLiteral("19200"));
  EXPECT_EQ(ReadIni(QStringLiteral("VarFil"), QStringLiteral("Com4"), QStringLiteral("Paritet"), QString()),
            QStringLiteral("O"));
  EXPECT_TRUE(FileBytes().contains("[Com2]\r\nBaud = 19200\r\nParitet=O\r\n"));
}

}  // namespace
