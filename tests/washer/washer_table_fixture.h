#pragma once
// Four washers in one machine group on real MachineIO, MachineDosing, MachineSetups and
// VarFil files, for the washer table windows.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/core/clocked_tree.h"

namespace zov::test {

class WasherTableFixture : public ClockedTree {
 protected:
  static constexpr int kIoFields = 33;

  void SetUp() override {
    ClockedTree::SetUp();
    NumberOfWashers = 4;
    AdminAccess = true;
    RightSaveActive = true;
    ConstructorAccess = false;
    RightCalibratePumps = false;
    RightColumnTest = false;
    VarFil("");
    WriteMachineIO();
    tree.WriteFile(QStringLiteral("Data/MachineDosing.ini"),
                   "[Heading]\r\nColWidths=20;100;64;64;64;\r\n[MachineDosing]\r\nProducts=1;2;3;\r\n"
                   "1=Wash A;1.5;2;0;\r\n2=Wash B;3;;;\r\n");
  }
  void TearDown() override {
    NumberOfWashers = 0;
    AdminAccess = false;
    RightSaveActive = false;
    ConstructorAccess = false;
    RightCalibratePumps = false;
    RightColumnTest = false;
    ClockedTree::TearDown();
  }

  // VarFil with four washers of machine group 1 and three products, plus `extra`.
  void VarFil(const QByteArray& extra, const QByteArray& groups = "1;1;1;1") {
    QByteArray text =
        "[Program]\r\nWashExtractors=4\r\nActiveUser=Kari\r\nWasherDosingRecipes=8\r\nWasherWashProgram=5\r\n"
        "[Products]\r\nProduct1=Alkali\r\nProduct2=Acid\r\nProduct3=Chlorine\r\n";
    const QList<QByteArray> group = groups.split(';');
    for (int n = 1; n <= 4; ++n)
      text += "[Extractor" + QByteArray::number(n) + "]\r\nName=W" + QByteArray::number(n) + "\r\nMachineGroup=" +
              group[n - 1] + "\r\n";
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"), text + extra);
  }

  // Field f of row r of washer w: w, r and f as digits ("1203" = washer 1, row 2, field 3);
  // fields 5, 7 and 21 as a pump uses them.
  static QString IoField(int w, int r, int f) {
    if (f == 5) return QStringLiteral("1");
    if (f == 7) return QStringLiteral("1");
    if (f == 21) return QStringLiteral("2");
    return QString::number(w * 1000 + r * 100 + f);
  }
  static QByteArray IoRow(int w, int r) {
    QByteArray row;
    for (int f = 1; f <= kIoFields; ++f) row += IoField(w, r, f).toLatin1() + ';';
    return row;
  }
  void WriteMachineIO(const QByteArray& heading = QByteArray()) {
    QByteArray text = "[Heading]\r\n";
    if (heading.isNull()) {
      text += "Heading=";
      for (int f = 1; f <= kIoFields; ++f) text += "F" + QByteArray::number(f) + ';';
      text += "\r\n";
    } else {
      text += heading;
    }
    text += "[Help]\r\n3=Seconds of water before the product\r\n";
    for (int w = 1; w <= 4; ++w) {
      text += "[Extractor" + QByteArray::number(w) + "]\r\n";
      for (int r = 1; r <= 3; ++r) text += QByteArray::number(r) + '=' + IoRow(w, r) + "\r\n";
    }
    tree.WriteFile(QStringLiteral("Data/MachineIO.ini"), text);
  }

  static QString Row(const QString& file, int washer, int key) {
    return ReadIni(file, QStringLiteral("Extractor") + QString::number(washer), QString::number(key), QStringLiteral("<none>"));
  }
  static QString IoStored(int washer, int key, int field) {
    QString row = Row(QStringLiteral("MachineIO"), washer, key);
    return row.section(QLatin1Char(';'), field - 1, field - 1);
  }
  // A user's edit of a cell, as the in-place editor hands it to the grid.
  static void Type(TMultiGrid& grid, int col, int row, const QString& text) {
    grid.SetCells(col, row, text);
    grid.SetModified(true);
    if (grid.OnSetEditText) grid.OnSetEditText(col, row, text);
  }
  static QStringList BoxTexts(const BoxRecorder& recorder) {
    QStringList texts;
    for (const MessageBoxRequest& box : recorder.Boxes()) texts << box.caption + QStringLiteral(" | ") + box.text;
    return texts;
  }

  BoxRecorder boxes;
};

}  // namespace zov::test
