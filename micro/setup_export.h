#pragma once
// Moving a Micro configuration between installations: the set-up (every control of the
// Micro screen, the machine and product tables and the page lists), the pump charts and
// the recipe and program tables, each as a text file of its own with a check value that
// marks it as this program's file of that kind. An import checks the whole file before
// it changes anything, fills the screen and the image, runs the screen's own Saves and,
// with "Update" on, marks the pages for the card; the import buttons then stay locked
// while the card takes the pages.
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QGroupBox;
class QPushButton;
class QTimer;
class TMicroForm;

// The three check values, written as the first key or line of each file.
inline constexpr char kMicroSetupCheck[] = "ZOVSETUP01";        // 10 characters
inline constexpr char kMicroChartCheck[] = "ZOVCHARTS01";       // 11
inline constexpr char kMicroRecipeCheck[] = "ZOVRECIPES001";    // 13

// The lock of the import buttons: each import adds its time and starts it over; when it
// runs out the buttons are enabled again and the time goes back to 0. It measures on the
// program's clock, so a test moves it by moving the clock and calling Check.
class TMicroImportLock {
 public:
  explicit TMicroImportLock(QObject* owner);
  std::function<void()> OnRelease;
  void AddSeconds(int seconds) { intervalMs_ += static_cast<std::int64_t>(seconds) * 1000; }
  void Start();
  // Releases the lock when its time has passed (the timer calls it).
  void Check();
  std::int64_t IntervalMs() const { return intervalMs_; }
  bool Running() const { return running_; }

 private:
  QTimer* timer_;
  // At program start the interval is 1 s, so the first lock lasts 1 s longer.
  std::int64_t intervalMs_ = 1000;
  std::int64_t startTick_ = 0;
  bool running_ = false;
};

class TMicroSetupTransfer : public QObject {
 public:
  explicit TMicroSetupTransfer(TMicroForm& form);

  // The group box of the six buttons (HelpContext 0..5), built once.
  QGroupBox* ButtonBox();
  QPushButton* Button(int helpContext) const;

  // The buttons' handler: the file dialog of the pressed button, then its operation.
  void BitBtn41Click(int helpContext);
  // The file dialog (tests replace it): save or open, start folder, proposed name,
  // filter; an empty answer is a cancel.
  std::function<QString(bool save, const QString& folder, const QString& proposed, const QString& filter)> PickFile;

  bool ExportSetup(const QString& section, const QString& file);
  bool ImportSetup(const QString& section, const QString& file);
  bool ExportChartData(bool check, const QString& file);
  bool ImportChartData(bool check, const QString& file);
  bool ExportRecipes(const QString& file);
  bool ImportRecipes(const QString& file);

  TMicroImportLock& Lock() { return lock_; }
  // The lines the last operation showed in the screen's memo.
  QStringList Log() const { return log_; }

 private:
  void Say(const QString& line);
  void ClearLog();
  void EnableImports();
  // A Save refused a value of the file: the image goes back to `before`, and so does the
  // project file when an earlier Save may have written it; "Nothing imported". False.
  bool PutBack(const QByteArray& before, bool projectWritten);

  TMicroForm& form_;
  QGroupBox* box_ = nullptr;
  QPushButton* buttons_[6] = {};
  TMicroImportLock lock_;
  QStringList log_;
};

// The file an export writes when the chosen name has no '.': the name with ".ini".
QString MicroExportFileName(const QString& chosen);
// The chosen name cut at the first '.' of its file name, with ".ini": the file the
// settings layer reads and writes for it.
QString MicroIniFileName(const QString& chosen);
