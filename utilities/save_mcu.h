#pragma once
// TSaveMCU: reads one parameter kept in an energy-recovery card's memory, lets the user
// change it and writes it back. Two kinds of code: a numeric one "pp-ii-ww" (extra-data
// block pp, item ii, write control byte ww) and a calibration one "Aeee-k-j" (memory
// address eee of analog channel k's threshold j, 1 low, 2 high).
#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

struct Mcu3ParameterCode {
  bool calibration = false;
  int block = 0, item = 0, control = 0;  // numeric
  int address = 0, channel = 0, threshold = 0;  // calibration
};
// Nothing for an empty or malformed code.
std::optional<Mcu3ParameterCode> ParseParameterCode(const QString& code);
// The factor of a display keyword such as "33-09-09-09".
int ParameterFactor(const QString& keyword);
// The whole number nearest to numerator / denominator, halves to the even one.
long long DivideHalfEven(long long numerator, long long denominator);

class TSaveMCU : public QDialog {
  Q_OBJECT

 public:
  explicit TSaveMCU(QWidget* parent = nullptr);
  ~TSaveMCU() override;

  // Set by the opener before showing.
  QString ParamCode;
  int Address = 33;
  int Factor = 1;

  QLabel* Label1;
  QSpinBox* SpinEdit1;
  QLabel* Panel2;
  QPushButton* SaveToMCU;
  QPushButton* Button1;
  int LastValue = 0;

  // The read of the parameter (the show does it).
  void FormShow();
  void SaveToMCUClick();
  bool Failed() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fail(const QString& text);
  bool IsCalibration() const { return ParamCode.startsWith(QLatin1Char('A')); }
};

// The program's one parameter dialog (none before the form table made it).
extern TSaveMCU* SaveMCU;

// The display's way in: the dialog for the parameter behind `text` (its "keyword"
// property), on the first card for "33", else the second; the text shows the dialog's
// value afterwards.
void OpenParameterDialog(QWidget* parent, QLabel* text, int firstCard, int secondCard);
