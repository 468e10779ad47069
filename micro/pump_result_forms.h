#pragma once
// The windows of the pump results: the week's results of all products, one product's
// performance, and its bar chart.
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/basis_form.h"
#include "micro/pump_results.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TChartForm;

// Fills a table with a header and rows, column widths as given.
void FillPumpTable(QTableWidget& grid, const QStringList& headers, const QList<int>& widths,
                   const QList<QStringList>& rows);
// The rows of a table, header first, as the grid report takes them.
QList<QStringList> PumpTableRows(const QTableWidget& grid);

class TPerformanceChart : public TBasisForm {
  Q_OBJECT
 public:
  explicit TPerformanceChart(QWidget* parent = nullptr);
  ~TPerformanceChart() override;

  void ShowProduct(const QTableWidget& source, const QString& product);
  void ShowBadPerformanceOnly(bool on);
  void SendPdfClick();
  void MailSetupClick();
  void ChartClick();

  QTableWidget* Grid;     // the product's rows
  QTableWidget* BadGrid;  // only the rows whose time differs
  QLabel* AveragePanel;
  QPushButton* SendPdf;
  QPushButton* MailSetup;
  QPushButton* Chart;
  QAction* BadOnly;
  TChartForm* ChartWindow() const { return chart_; }

 private:
  QString product_;
  QList<QStringList> rows_;
  TChartForm* chart_ = nullptr;
};

class TPumpResultForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TPumpResultForm(QWidget* parent = nullptr);

  void FormShow();
  void LoadCurrentWeek();
  void LoadFile(const QString& file);
  void ShowResults(const QStringList& lines);
  void HistoricalClick();
  void YearChanged();
  void ListClick(const QString& name);
  void GridClick(int row);
  void SendPdfClick();
  void MailSetupClick();

  QTableWidget* Grid;
  QLabel* AveragePanel;
  QCheckBox* HistoricalFiles;
  QSpinBox* YearEdit;
  QListWidget* FileList;
  QPushButton* SendPdf;
  QPushButton* MailSetup;
  TPerformanceChart* Performance;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// The bar chart of a performance grid, 50 rows a page, drawn flat.
class TChartForm : public TBasisForm {
  Q_OBJECT
 public:
  explicit TChartForm(QWidget* parent = nullptr);

  void ShowChart(const QList<QStringList>& rows, const QString& text);
  void NextClick();
  void DrawRows(int first, int last);

  const QList<PumpChartBar>& Bars() const { return bars_; }
  const PumpChartPaging& Paging() const { return paging_; }
  QString Title() const { return title_; }
  QPushButton* Next;
  QPushButton* CloseButton;
  QLabel* BottomPanel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<QStringList> rows_;
  QList<PumpChartBar> bars_;
  PumpChartPaging paging_;
  QString title_;
};
