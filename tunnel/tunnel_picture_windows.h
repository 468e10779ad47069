#pragma once
// Two small windows of the tunnel process picture: the choice of which modules the
// picture shows, and the choice of the press picture. One instance each, made at start.
#include <QString>

#include "core/basis_form.h"

class QLabel;
class QListWidget;
class QPushButton;

// "Module's ON/OFF": a check mark per module of a tunnel; the picture follows at its
// next showing.
class TKammerValg : public TBasisForm {
  Q_OBJECT

 public:
  explicit TKammerValg(QWidget* parent = nullptr);
  ~TKammerValg() override;
  // Fills the list for the tunnel and shows the window modally.
  void Vis(int tunnel);
  // The modules 1..the tunnel's module count with VarFil [Tunnel<t>] "ModuleVisible" + m.
  void FormShow();
  // Writes every module's check mark.
  void SaveClick();

  QListWidget* CheckListBox1;
  QPushButton* Save;

 private:
  int tunnel_ = 1;
  bool filling_ = false;
};
extern TKammerValg* KammerValg;

// The press pictures "Press1" and "Press2"; a click picks one.
class TPresseValgForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TPresseValgForm(QWidget* parent = nullptr);
  ~TPresseValgForm() override;
  // Shown modally; the name of the picture clicked, empty when none was.
  QString Pick();
  // A click on picture i (0 or 1).
  void ImageClick(int index);

  QLabel* Image1;
  QLabel* Image2;
  QString pickedName;

  static QString PictureName(int index);
};
extern TPresseValgForm* PresseValgForm;
