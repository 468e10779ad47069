#pragma once
// Two small windows of the tunnel view: the module picture picker and the consumption
// window of a tunnel frame's bottom row. One instance each, made at start.
#include <QString>

#include <array>

#include "core/basis_form.h"

class QLabel;

class TModuleForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TModuleForm(QWidget* parent = nullptr);
  // modulePre1..4, moduleMain1..4, moduleRinse1..4.
  std::array<QLabel*, 12> pictures{};
  bool smallLayout = true;
  QString pickedName;
  // Lays the pictures out for the layout and loads them.
  void FormShow();
  // A click on picture i (0..11): its name is picked and the window closes.
  void modulePre1Click(int index);
  // Shown modally in the given layout; the picked name, empty when none was picked.
  QString Pick(bool small);
  // The picture names of a layout, in the order of `pictures`.
  static QString PictureName(bool small, int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
extern TModuleForm* ModuleForm;

class TRorForbruksForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TRorForbruksForm(QWidget* parent = nullptr);
  QWidget* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Panel2;
  struct Line {
    QString text, hint;
    bool visible = false;
  };
  // Water, water/kg, steam, steam/kg, then the active time (no hint).
  void ShowConsumption(const QString& caption, const std::array<Line, 4>& values, const Line& activeTime);
};
extern TRorForbruksForm* RorForbruksForm;
