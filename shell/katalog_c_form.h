#pragma once
// TKatalogCForm edits where the program keeps its files: one row per folder with a
// folder picker and a button that makes a missing folder, the flash emergency disk
// switch, and a pop-up that adds the laundry in use to the site file. The folders are
// stored for the next start; the caller closes the program when the window ends with OK.
#include <QString>

#include <vector>

#include "core/basis_form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The site file in the program folder, as the ini layer names it (full path, no extension).
QString SiteFileName();

class TKatalogCForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TKatalogCForm(QWidget* parent = nullptr);
  ~TKatalogCForm() override;

  void FormShow();
  // Stores every folder of the window for the next start (bound to OKBtn and Avbryt).
  void OKBtnClick();
  void CFClick();
  void SyncDir1Click();
  void PopupMenu1Popup();
  void EditMenuFile1Click();
  void EditMenu1Click();
  void menyfilClick();
  // The row's "Find" and "Create".
  void FindClick(QLineEdit* edit);
  void CreateClick(QLineEdit* edit);

  // The "Create" button of the row of `edit` (none for CFEdit).
  QPushButton* CreateButton(QLineEdit* edit) const;
  QPushButton* FindButton(QLineEdit* edit) const;

  QLineEdit* KatalogEdit;
  QLineEdit* AlarmEdit;
  QLineEdit* LoggEdit;
  QLineEdit* ProdEdit;
  QLineEdit* LangEdit;
  QLineEdit* Errors;
  QLineEdit* Kopi;
  QLineEdit* BmpEdit;
  QLineEdit* CFEdit;
  QLineEdit* ZipEdit;
  QLineEdit* KostEdit;
  QLineEdit* SyncEdit;
  QLineEdit* Sync2Edit;
  QCheckBox* CF;
  QWidget* Panel1;
  QWidget* Panel10;
  QWidget* Panel2;
  QPushButton* OKBtn;
  QPushButton* Avbryt;
  QMenu* PopupMenu1;
  QAction* menyfil;
  QAction* EditMenuFile1;
  QAction* EditMenu1;
  QAction* SyncDir1;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QLineEdit* edit = nullptr;
    QPushButton* find = nullptr;
    QPushButton* create = nullptr;
    // The edit whose folder the row's change handler tests, and the button it enables.
    QLineEdit* tested = nullptr;
  };
  const Row* RowOf(const QObject* edit) const;
  void EditChange(const Row& row);

  std::vector<Row> rows_;
};

extern TKatalogCForm* KatalogCForm;
