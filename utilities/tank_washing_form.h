#pragma once
// Tvaskeoppsett: the washing schedule of one grey-water tank t of energy system n.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

class Tvaskeoppsett : public QDialog {
  Q_OBJECT

 public:
  explicit Tvaskeoppsett(QWidget* parent = nullptr, int n = 1, int tank = 1);
  ~Tvaskeoppsett() override;

  int System;
  int Tank;

  // Takes tank t of system n and shows its schedule.
  void Open(int n, int tank);

  QListWidget* DagBox;
  QLineEdit* CleanStartTime;
  QSpinBox* CleanTimer;
  QSpinBox* DrainTimer;
  QSpinBox* StartCleanLevel;
  QCheckBox* WashDone;
  QPushButton* Button1;  // Save
  QLabel* Label4;        // the washing history

  void FormShow();
  void Button1Click();
  bool Saved() const { return saved_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString Section() const;
  bool saved_ = false;
};

// The program's one washing dialog (none before the form table made it).
extern Tvaskeoppsett* vaskeoppsett;
