#pragma once
// The setup window of the web production display: its switches and messages, the hours
// that carry targets, and a grid of per-hour targets per weekday and column, all kept in
// "Json.ini". Its Save raises the flag on which the display is rebuilt and uploaded.
#include <QString>

#include <array>

#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QAction;
class TJsonCounterForm;
class TJsonFontSizeForm;

// Weekday names as the grid's days are named (1 = Sunday), translated.
QString WebDayName(int day);

class TWebForm : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kColumns = 20;
  static constexpr int kRows = 32;
  static constexpr int kFirstHourRow = 2;
  static constexpr int kCounters = 17;

  explicit TWebForm(QWidget* parent = nullptr);

  void FormShow();
  void LoadSettings();
  void BuildCounterPanels();
  void SaveSettings();
  void Button14Click();  // Save
  void Button1Click();   // the day button
  void Button2Click();   // the copy button
  void TimeGridMouseDown(int row, int column);
  bool TimeGridSelectCell(int row, int column) const;
  void TimeGridClick();
  void JasonTimerClickCheck();
  void KopierClick();
  // The help text of the status panel for the cell under the mouse.
  QString CellHelp(int row, int column) const;
  void CounterButtonClick(int counter);

  int ShownDay() const { return day_; }
  // The per-column sum of the visible hour rows.
  int ColumnTotal(int column) const;

  QCheckBox* WebMeter;
  QCheckBox* WebMeter3;
  QCheckBox* ShowBrundoTotal;
  QCheckBox* WebHeading;
  QCheckBox* HeadingSizeReduction;
  QCheckBox* ProdInfo4HeadingSizeReduction1;
  QCheckBox* ProdInfo4ShowError;
  QLineEdit* popup;
  QLineEdit* msg1;
  QLineEdit* msg2;
  QLineEdit* msg31;
  QLineEdit* Url;
  QLineEdit* PopUpTimer1;
  QLineEdit* SystemNummer1;
  QLineEdit* SystemKode;
  QLabel* WebName;
  QListWidget* JasonTimer;
  QTableWidget* TimeGrid;
  QLabel* StatusBar;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button14;
  QAction* Kopier;
  std::array<QPushButton*, kCounters + 1> CounterButtons{};

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadDay();
  void ShowDayButtons();
  QString RowText(int row) const;
  void SetRow(int row, const QString& fields);
  QString Cell(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  bool HourUsed(int hour) const;
  TJsonCounterForm& CounterForm();
  TJsonFontSizeForm& FontSizeForm();

  int day_ = 2;
  bool loading_ = false;
  TJsonCounterForm* ownCounterForm_ = nullptr;
  TJsonFontSizeForm* ownFontSizeForm_ = nullptr;
};
