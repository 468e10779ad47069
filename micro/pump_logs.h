#pragma once
// The pump's daily motor and I/O logs: their file names, which the card thread's writer
// and the viewer share, and the viewer window that shows today's file, decodes an I/O
// row into the names of what was on, and exports the log to a fixed text file.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/basis_form.h"

class QAction;
class QTableWidget;

enum class PumpLogKind { Motor, InOut };

// ErrorDir + "MotorValue_" / "IOValue_" + the day as a safe file name + ".txt".
QString PumpLogFile(PumpLogKind kind, const QDate& day);

// The hint of an I/O row: the active valves, products, machines and signals, from the
// texts of its "InPut", "Out1" and "Out2" cells (only their digits count).
QString PumpIoStatusText(const QString& input, const QString& out1, const QString& out2);

class TPumpPowerForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TPumpPowerForm(QWidget* parent = nullptr);

  void SetMode(PumpLogKind kind) { kind_ = kind; }
  PumpLogKind Mode() const { return kind_; }
  // Headers, place and today's file.
  void FormShow();
  // The hint for a data row (0 = newest).
  void GridMouseMove(int row);
  // Writes the export file; false (and the reason in the box) when it could not be written.
  bool SaveToTextFile();

  QTableWidget* Grid;
  QAction* SaveIo;
  QAction* SaveInverter;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  PumpLogKind kind_ = PumpLogKind::Motor;
};
