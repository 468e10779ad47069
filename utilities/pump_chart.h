#pragma once
// TPumpChart: the eleven-step speed curve of one analog output of an MCU3 card, read from
// and written to the card, as the card's raw bytes or in percent; a pop-up keeps a copy
// in the settings file.
#include <QString>

#include <array>
#include <cstdint>

#include "core/basis_form.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

class TPumpChart : public TBasisForm {
  Q_OBJECT

 public:
  explicit TPumpChart(QWidget* parent = nullptr);
  ~TPumpChart() override;

  static constexpr int kSteps = 11;

  // Set by the opener before it shows the window.
  int Address = 33;
  int Output = 1;
  bool Raw = false;
  QString Keyword;
  // Sets the fields and shows the window.
  void Open(int address, int output, bool raw, const QString& keyword);

  QTableWidget* Grid;
  QLabel* Panel1;
  QLabel* Panel4;
  QLabel* HighLabel;
  QLabel* LowLabel;
  QPushButton* LesFraMCU;
  QPushButton* LagreTilMCU;
  QMenu* PopupMenu1;
  QAction* ReadFromFile;
  QAction* SaveToFile;

  void FormShow();
  void LesFraMCUClick();
  void LagreTilMCUClick();
  void ReadFromFileClick();
  void SaveToFileClick();

  // A card byte as shown, and a shown cell as the card byte.
  static QString ShownValue(std::uint8_t byte, bool raw);
  static std::uint8_t CardByte(const QString& cell, bool raw);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString Key(int row) const;
};

extern TPumpChart* PumpChart;
