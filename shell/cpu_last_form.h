#pragma once
// TcpuLastForm, "System performance": the monthly statistics of the MCU line (MCULoad)
// or of the washer-controller link (DmisLog) as a table, with the averages of a month of
// MCU samples, and the sampling interval of each log. The MCU interval takes effect at
// once; the DMIS one at the program's next start.
#include <QString>

#include "core/basis_form.h"

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class TMultiGrid;

class TcpuLastForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TcpuLastForm(QWidget* parent = nullptr);
  ~TcpuLastForm() override;

  // True: the MCU load log; false: the DMIS log.
  bool Mode = true;

  void FormCreate();
  void FormShow();
  // Builds the grid's columns for the mode and takes the mode's sampling interval.
  void lagGrid();
  // Reads a log into the grid; an empty name reads the current month's file of the mode.
  void lesFil(const QString& fileName);
  // "MCU-Log" or "DMIS-Log": the mode of the button's help context, the month's file.
  void Button2Click(QObject* sender);
  // "Historical": an MCU load log chosen in the error folder.
  void OpenfilesClick();
  void LoggtimerChange();
  void LagreClick();
  void Colums1Click();
  void Copyall1Click();
  void imecolumn1Click();
  void GridMouseMove(int x, int y);
  void Button1Click();

  // The current month's file of the mode.
  QString MonthFile() const;
  // The help text of a column in the mode, for the row's time text.
  QString ColumnHelp(int col, const QString& rowTime) const;

  TMultiGrid* Grid;
  QMenu* PopupMenu1;
  QSpinBox* Loggtimer;
  QPushButton* Lagre;
  QPushButton* Openfiles;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QWidget* Panel2;
  QProgressBar* ProgressBar;
  QProgressBar* Gauge1;
  QProgressBar* Gauge2;
  QLabel* Panel9;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void SaveGeometry();
  QString ColumnKeyPrefix() const;
};

extern TcpuLastForm* cpuLastForm;
