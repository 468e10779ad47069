#pragma once
// Three safety functions of the Micro screen: the hygiene-stop window of a machine whose
// disinfectant ran out (and its release on the card), the purge of the washers waiting in
// the master card's dosing queue, and the inverter ready-signal check. Main thread only;
// the card commands go out on the Micro line from here.
#include <QString>

#include <array>
#include <cstdint>

#include "core/basis_form.h"

class QLabel;
class QPushButton;
class TMicroMessageIntake;

// One machine's hygiene stop. Panel1's help context is the machine, its tag the master
// card's address.
class THygienestopForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit THygienestopForm(QWidget* parent = nullptr);

  void Button1Click();  // "Proceed wash process": the machine released on the card
  void Lukk1() { Button1Click(); }

  QLabel* Panel1;
  int Panel1HelpContext = 0;
  int Panel1Tag = 0;
  QPushButton* Button1;
};

class TMicroSafety {
 public:
  static constexpr int kMaxMachines = 25;

  explicit TMicroSafety(TMicroMessageIntake& intake);
  ~TMicroSafety();

  // Opens (creating on first use) the window of machine m, 1..25; others are ignored.
  void ShowHygieneStop(int m);
  THygienestopForm* HygieneWindow(int m) const;
  // The windows of all machines with an open window closed (the start-up water test passed).
  void CloseAllHygieneWindows();

  // Asks the card for the washers in its dosing queue and removes them: without asking
  // after a reset, else only when the operator says Yes to a number above 0.
  void PurgeDosingQueue(bool afterReset);
  // Error 45 when the inverter's ready input (page 0 InverterSignal, 1-based) is clear.
  void CheckInverterSignal(std::uint32_t inputBits);

 private:
  TMicroMessageIntake& intake_;
  std::array<THygienestopForm*, kMaxMachines + 1> windows_{};
};

// The tag every Micro screen command carries.
extern const QString kMicroScreenTag;
// VarFil [ZovMicro] "MCUCh", 33 when missing.
int MicroMasterCardAddress();
// The station's own machine number in messages: one above the Micro machine count.
int MicroStationNumber();
// The translated text of error `number`.
QString MicroErrorText(int number);
// The header of the Micro screen's year logs.
extern const QString kMicroYearLogHeader;
