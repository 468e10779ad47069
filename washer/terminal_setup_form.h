#pragma once
// The terminal set-up window: how many operator terminals there are and on which line,
// and per terminal its address, the MCU2 card it may hang on, the time an info text
// stays and the six function keys, which saving also programs into the terminal.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <array>

#include "core/basis_form.h"

class QComboBox;
class QPushButton;
class QSpinBox;

// The parameters to key into a terminal by hand; a window without code.
class TTerminalSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TTerminalSettings(QWidget* parent = nullptr);
  static QStringList Texts();
};

class TTermEditForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TTermEditForm(QWidget* parent = nullptr);

  // Loads the settings and shows the window modally; `modal` false shows it without
  // blocking (tests).
  void ShowSetup(bool modal = true);
  void TerminalChange();
  void AntTerminalerChange();
  void MCUNoChange();
  void GenSaveClick();
  void SaveClick();
  void SendToTerminal(const QByteArray& text);
  void erminalSetups1Click();

  QSpinBox* AntTerminaler;
  QSpinBox* ComPort;
  QSpinBox* TerminalNo;
  QSpinBox* Address;
  QSpinBox* McuNo;
  QSpinBox* InfoTimer;
  std::array<QComboBox*, 6> Keys{};
  QPushButton* GenSave;
  QPushButton* Save;
  QPushButton* TerminalSetups;
  QPushButton* CloseButton;

 private:
  // A stored "TermCom" outside 1..4 sends nothing until the port is chosen here.
  bool comPortValid_ = true;
  bool loading_ = false;
  int loadedTerminals_ = 0;
};
