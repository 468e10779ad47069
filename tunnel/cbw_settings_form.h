#pragma once
// The tunnel I/O table editor: the CBWIO rows of one tunnel, one grid row per dosing
// column (laid out by the products of the tunnel's recipe table, shown only where that
// column is in use), one grid column per field. Besides the grid base it limits which
// fields a user below administrator level may select, checks typed numbers, clears the
// short-dosing count of rows without flow measurement on save, asks the tunnel's dosing
// groups to reload their rows, logs every changed field and opens the row editor.
#include <QString>

#include <vector>

#include "tunnel/cbw_table_support.h"

class QAction;

class TCBWSettings : public TCbwTableForm {
  Q_OBJECT

 public:
  explicit TCBWSettings(QWidget* parent = nullptr);
  ~TCBWSettings() override;

  // The rows in use plus 1, as the row editor counts them.
  int VisibleRowCount = 1;
  // The product number of each data row, from the recipe table's "Products".
  std::vector<int> RowProducts;

  QAction* Kopierkolonnetilnestemaskin1;
  QAction* EditerHelpTextandMinMax1;

  void LoadTunnel() override;
  void LagreClick() override;
  void PopupMenuPopup();
  void Kopierkolonnetilnestemaskin1Click();
  void EditerHelpTextandMinMax1Click();
  // The row editor on grid row `row`, modally; Save is enabled afterwards when it was
  // before or the editor's Save closed it.
  void OpenRowEditor(int row);
  // "[" + form name + "] " + name + " (" + n + ")     [" + "Machine" + " :" + (washers + n) + "]"
  void SetCaption();
  // The field numbers a user below administrator level may select.
  static bool OpenToEveryUser(int column);
  // The fields "Copy Column to next tunnel" copies.
  static bool CopiedToNextTunnel(int column);
  int PopupColumn() const;

 protected:
  void BeforeLoad() override;
  void ColumnHovered() override;
  void LogCellChange(int column, int row, const QString& oldText, const QString& newText) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CheckTypedNumber(int column, int row);
  void GridMouseDown(Qt::MouseButton button, int x, int y);
  void LoadGeometry();
  void SaveGeometry();
};

extern TCBWSettings* CBWSettings;
