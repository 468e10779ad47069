#pragma once
// The modal editor of one MCU card's plant documentation: per input, output and analog
// channel a label (the name the whole system shows), a comment, an I/O number and a
// terminal number, for outputs of MCU cards 1..16 a maximum on-time; the card's fixed
// output, "Mark2" alarm relay choice and output restriction; washer texts from a
// pattern; copy and paste of cell blocks; the PDF I/O list.
#include <QStringList>

#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TStringGridDraw;

class TMCUIONavnForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TMCUIONavnForm(QWidget* parent = nullptr);
  ~TMCUIONavnForm() override;

  // Shows the editor modally; true when Save was pressed before the window closed.
  bool EditIONames(int card, int inputs, int outputs);

  int Card() const { return card_; }
  // The grid the context menu acts on: the one last clicked.
  TStringGridDraw* ActiveGrid() const { return activeGrid_; }

  TStringGridDraw* InnGrid;
  TStringGridDraw* UtGrid;
  TStringGridDraw* AGrid;
  QLabel* LabelPanel;  // the card's extra identification
  QLabel* FixedOutputLabel;
  QSpinBox* FixedOutput;
  QCheckBox* Mark2;
  QLabel* RestrictionLabel;
  QLineEdit* OutPutRestriction;
  QLabel* FromMachineLabel;
  QSpinBox* FromMachine;
  QLabel* WashersLabel;
  QSpinBox* NumberOfWashers;
  QLabel* CopyCountLabel;
  QSpinBox* CopyCount;
  QPushButton* Lagre;
  QPushButton* Lukk;
  QMenu* PopupMenu1;
  QAction* Colums;
  QAction* ExtraMcuLabel;
  QAction* CopyCells;
  QAction* PasteCells;
  QAction* InsertMachineText;
  QAction* PdfIoListe;

  // The handlers, public so that tests reach them as the controls do.
  void LagreClick();
  void GridClick(TStringGridDraw* grid);
  // Enables the menu's items for the user and the grid at the moment it opens.
  void PopupMenu1Popup(TStringGridDraw* grid);
  void ColumsClick();
  void ExtraMcuLabelClick();
  void CopyClick();
  void PasteClick();
  void InsertMachineTextClick();
  void PdfIoListeClick();
  void LabelPanelClick();

  // The clipboard text of CopyClick and the cells PasteClick writes, without the
  // clipboard (tests and the handlers).
  QString CopyText(const TStringGridDraw& grid) const;
  void PasteText(TStringGridDraw& grid, const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LoadGrid(TStringGridDraw& grid, const QString& prefix, const QStringList& keys, int rows);
  void SaveGrid(const TStringGridDraw& grid, const QStringList& keys, std::vector<std::pair<QString, QString>>& out) const;
  void Modified();
  void LayoutGrids();

  int card_ = 0;
  bool saved_ = false;
  bool loading_ = false;
  TStringGridDraw* activeGrid_ = nullptr;
};

extern TMCUIONavnForm* MCUIONavnForm;
