#pragma once
// TKatalogNavn edits the site file: the laundries the main window's site menu offers,
// each a name and its own folders. Changes stay in the window until "Save".
#include <QString>

#include <array>

#include "core/basis_form.h"

class QLabel;
class QPushButton;

// One site: its name and its folders, in the order of kSiteFolderKeys.
struct TMeny {
  static constexpr int kFolders = 10;
  QString name;
  std::array<QString, kFolders> folders;
};

// The folder keys of a site's section.
inline constexpr const char* kSiteFolderKeys[TMeny::kFolders] = {
    "DataDir", "LoggDir", "ProdDir", "BmpDir", "AlarmDir", "ErrorDir", "LanguageDir", "KopiDir", "ZipDir", "CostDir"};

class TKatalogNavn : public TBasisForm {
  Q_OBJECT

 public:
  static constexpr int kMaxSites = 100;

  explicit TKatalogNavn(QWidget* parent = nullptr);
  ~TKatalogNavn() override;

  void FormShow();
  void NesteClick();
  void ForrigeClick();
  void SlettClick();
  void LagreClick();
  void LukkClick();
  void Panel3Click();
  void FolderPanelClick(int folder);

  int CurrentSite() const { return current_; }
  int NumberOfSites() const { return number_; }
  const TMeny& Site(int site) const { return SiteMenuEntries[site]; }

  // Index 1..100; 0 is not used.
  std::array<TMeny, kMaxSites + 1> SiteMenuEntries;

  QLabel* Panel3;
  std::array<QLabel*, TMeny::kFolders> FolderPanels{};
  QPushButton* Neste;
  QPushButton* Forrige;
  QPushButton* Slett;
  QPushButton* Lagre;
  QPushButton* Lukk;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSite();
  void AfterStep();

  int current_ = 1;
  int number_ = 0;
  QString programFolder_;
};

extern TKatalogNavn* KatalogNavn;
