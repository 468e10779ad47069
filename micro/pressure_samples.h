#pragma once
// The water line pressure of the Micro station: the day list of samples the status display
// keeps, its day files in the log folder and the viewer that shows a day, compares it with
// older days and prints it. Main thread only; the card thread hands the day change over.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "Max bars" viewer of one day's samples.
class TForm1 : public TBasisForm {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The grid filled from sample lines (time;bars;label;state), the viewer shown.
  void VisTrykkVerdier(const QStringList& lines);
  void FormShow();
  void CheckBox1Click();
  void ListBoxClick();
  void FormClose();
  void BitBtn52Click();  // "Send Pdf"
  void Button1Click();   // "Mail-setup"

  QTableWidget* Grid;
  QLabel* DatePanel;
  QCheckBox* CheckBox1;  // "Old files"
  QSpinBox* YearEdit;
  QListWidget* ListBox;
  QPushButton* BitBtn52;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

class TMicroPressure {
 public:
  // `refreshCaption` is the screen's caption refresh after a day was closed.
  explicit TMicroPressure(std::function<void()> refreshCaption = {});
  ~TMicroPressure();

  // The pressure panel of the process picture; nullptr while the screen has none.
  void SetPanel(QLabel* panel) { panel_ = panel; }
  QLabel* Panel() const { return panel_; }

  void RecordPressureSample(int state, const QString& label);
  // Writes the list to the day file of `date` and clears it; a list of one line or none
  // stays. A file that cannot be written keeps the list for the next save and leaves one
  // run-time error line. True when the list was written.
  bool SavePressureDay(const QDate& date);
  // The screen's start: the lines of the day file of `date` (if any) taken into the list.
  void LoadPressureDay(const QDate& date);
  // The day change: saves under [ZovMicro] "CntDate" (yesterday when that is no date).
  void ClosePressureDay();
  // The panel's click: the viewer, with the sensor and administrator access only.
  void VisVannTrykk();

  const QStringList& Samples() const { return samples_; }
  TForm1* Viewer() const { return viewer_; }

 private:
  QStringList samples_;
  QLabel* panel_ = nullptr;
  TForm1* viewer_ = nullptr;
  std::function<void()> refreshCaption_;
};

// The day file of `date`: LoggDir "A3_" + the date made safe for a file name + ".txt".
QString PressureDayFile(const QDate& date);
