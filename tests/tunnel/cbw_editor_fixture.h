#pragma once
// Two tunnels on real CBWIO, CBWDosing, CBWSetup and VarFil files, for the tunnel table
// windows. Tunnel 1 has four dosing columns; column 2 is not in use (width 0 in the
// recipe table), so its I/O row is hidden.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/global_settings.h"
#include "core/grid_multi.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "tests/core/clocked_tree.h"
#include "tunnel/cbw_tables.h"

namespace zov::test {

class CbwEditorFixture : public ClockedTree {
 protected:
  static constexpr int kIoFields = 32;

  void SetUp() override {
    ClockedTree::SetUp();
    NumberOfTunnels = 2;
    NumberOfWashers = 2;
    AdminAccess = true;
    RightSaveActive = true;
    RightCalibratePumps = false;
    RightColumnTest = false;
    CalibrateMenuOpen = false;
    for (auto& tunnel : TunnelGroupReload)
      for (auto& group : tunnel) group = false;
    for (auto& tunnel : TunnelGroupCalibrate)
      for (auto& group : tunnel) group = false;
    tree.WriteFile(QStringLiteral("Data/VarFil.ini"),
                   "[Program]\r\nActiveUser=Kari\r\n"
                   "[Products]\r\nProduct4=Alkali\r\nProduct5=Acid\r\nProduct6=Chlorine\r\nProduct7=Softener\r\n"
                   "[Tunnel1]\r\nName=Big CBW\r\nDosingRecipes=6\r\nTunnelWashProgram=5\r\n"
                   "[Tunnel2]\r\nName=Small CBW\r\nDosingRecipes=6\r\nTunnelWashProgram=5\r\n");
    WriteCbwIo();
    tree.WriteFile(QStringLiteral("Data/CBWDosing.ini"),
                   "[Tunnel1]\r\nProducts=4;5;6;7;\r\nColWidths=30;120;50;0;50;50;\r\nHeading=Mod A;Mod B;Mod C;Mod D;\r\n"
                   "1=Whites;2,5;1;;3;\r\n2=Colours;1;;;;\r\n"
                   "[Help1]\r\n3=Acid help\r\n"
                   "[Tunnel2]\r\nProducts=4;5;6;7;\r\nColWidths=30;120;50;50;50;50;\r\n"
                   "1=T2 Whites;9;9;9;9;\r\n");
    tree.WriteFile(QStringLiteral("Data/CBWSetup.ini"),
                   "[Tunnel1]\r\n"
                   "Heading=Recipe;Kilo;HygTime;HygTemp;Spare;Check;pH1;pH2;pH3;pH4;Energy;Code;\r\n"
                   "FreeText=Choose;kg;s;C;;;;;;;;;\r\n"
                   "0=;10;;;;0;;;;;0;;\r\n"
                   "1=01:Old name;35;600;85;;1;40,120,30,3;;;;0;A;\r\n"
                   "2=02:Colours;40;;;;0;;;;;1;;\r\n"
                   "[Help]\r\n2=Kilo of the program\r\n"
                   "[Tunnel2]\r\n1=01:T2 Whites;20;;;;0;;;;;0;;\r\n");
  }
  void TearDown() override {
    NumberOfTunnels = 0;
    NumberOfWashers = 0;
    AdminAccess = false;
    RightSaveActive = false;
    RightCalibratePumps = false;
    RightColumnTest = false;
    CalibrateMenuOpen = false;
    ClockedTree::TearDown();
  }

  // Field f of I/O row r of tunnel t: t, r and f as digits ("1203" = tunnel 1, row 2,
  // field 3), except the fields the tests give a meaning: 5 the check box, 7 the flow
  // type, 12 the dosing group, 13 the module and 31 the short-dosing count.
  static QString IoField(int t, int r, int f) {
    switch (f) {
      case 5: return QStringLiteral("0");
      case 7: return QStringLiteral("1");
      case 12: {
        static const char* groups[] = {"", "103", "2", "1", "25"};
        return QLatin1String(groups[r]);
      }
      case 13: return QString::number(r);
      case 31: return QStringLiteral("2");
      default: return QString::number(t * 1000 + r * 100 + f);
    }
  }
  static QByteArray IoRow(int t, int r) {
    QByteArray row;
    for (int f = 1; f <= kIoFields; ++f) row += IoField(t, r, f).toLatin1() + ';';
    return row;
  }
  void WriteCbwIo() {
    QByteArray text;
    for (int t = 1; t <= 2; ++t) {
      text += "[Tunnel" + QByteArray::number(t) + "]\r\nHeading=";
      for (int f = 1; f <= kIoFields; ++f) text += "F" + QByteArray::number(f) + ';';
      text += "\r\n";
      for (int r = 1; r <= 4; ++r) text += QByteArray::number(r) + '=' + IoRow(t, r) + "\r\n";
    }
    text += "[Help1]\r\n3=Seconds of water before the product\r\n";
    tree.WriteFile(QStringLiteral("Data/CBWIO.ini"), text);
  }

  static QString Row(const char* file, int tunnel, const QString& key) {
    return ReadIni(QLatin1String(file), QStringLiteral("Tunnel") + QString::number(tunnel), key, QStringLiteral("<none>"));
  }
  static QString Stored(const char* file, int tunnel, int key, int field) {
    return Row(file, tunnel, QString::number(key)).section(QLatin1Char(';'), field - 1, field - 1);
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
  // A mouse press on a cell, as the grid hands it on.
  static void Press(TMultiGrid& grid, int col, int row, Qt::KeyboardModifiers shift = Qt::NoModifier) {
    const QPoint at = grid.CellRect(col, row).center();
    if (grid.OnMouseDown) grid.OnMouseDown(Qt::LeftButton, shift, at.x(), at.y());
  }
  static void Hover(TMultiGrid& grid, int col, int row) {
    const QPoint at = grid.CellRect(col, row).center();
    if (grid.OnMouseMove) grid.OnMouseMove(Qt::NoModifier, at.x(), at.y());
  }

  BoxRecorder boxes;
};

}  // namespace zov::test
