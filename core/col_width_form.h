#pragma once
// Column widths of the grids: a dialog in which the user types them, and their store in
// an ini file, normally the per-PC layout file.
#include <QDialog>
#include <QString>

class QPushButton;
class QWidget;
class TStringGridDraw;

// The per-PC layout file: window geometry, open windows and column widths.
inline constexpr char kLayoutIniFile[] = "melbzovc";

class TColWidthForm : public QDialog {
  Q_OBJECT

 public:
  explicit TColWidthForm(QWidget* parent = nullptr);
  ~TColWidthForm() override;

  // Lists the columns of `grid` with their widths; on Save applies the typed widths
  // (a text that is no whole number keeps the old width) and gives true.
  // twoHeaderRows > 0: the name of a column is its row-0 text, ": " and its row-1 text.
  bool EditColumnWidths(TStringGridDraw* grid, int twoHeaderRows);

  TStringGridDraw* Grid;
  QWidget* BottomPanel;
  QPushButton* OKBtn;
  QPushButton* Avbryt;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TColWidthForm* ColWidthForm;

// Key prefix + column index (from 0) = the column's width in pixels.
void SaveGridColumnWidths(const QString& file, const QString& section, const QString& prefix,
                          const TStringGridDraw& grid);
// The question after the widths were edited: "Colwidths" / "Save?" in the user's language;
// true on Yes.
bool AskSaveColumnWidths();
// Reads the same keys (default: the current width) and applies them.
void LoadGridColumnWidths(const QString& file, const QString& section, const QString& prefix, TStringGridDraw& grid);
