#pragma once
// The editor of a set-up table's column texts: per data column its heading, free text,
// help text and maximum and minimum, shown modally and written only by "Save". Hidden
// table columns keep their rows (height 0) and are written too.
#include <QDialog>
#include <QString>

class QPushButton;
class QWidget;
class TMultiGrid;

class THelpMaxMinEdit : public QDialog {
  Q_OBJECT

 public:
  explicit THelpMaxMinEdit(QWidget* parent = nullptr);
  ~THelpMaxMinEdit() override;

  TMultiGrid* Grid;
  QWidget* BottomPanel;
  QPushButton* Save;
  QPushButton* Avslutt;

  // Fills the editor for the data columns of `tableGrid` and shows it modally. A
  // non-empty `freeText` shows and saves the free-text column.
  void EditColumns(const QString& iniFile, const QString& headingSection, const QString& freeText,
                   const QString& helpSection, const QString& maxMinSection, TMultiGrid* tableGrid, bool showHeading,
                   bool showHelp);
  // The filling alone, without showing.
  void FillColumns(const QString& iniFile, const QString& headingSection, const QString& freeText,
                   const QString& helpSection, const QString& maxMinSection, TMultiGrid* tableGrid, bool showHeading,
                   bool showHelp);
  void SaveClick();

 private:
  void GridSetEditText(int column, int row, const QString& value);

  QString iniFile_, headingSection_, freeText_, helpSection_, maxMinSection_;
  int firstColumn_ = 1;
  int lastColumn_ = 0;
};

extern THelpMaxMinEdit* HelpMaxMinEdit;
