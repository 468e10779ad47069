#pragma once
// The loading and saving of the system settings editor, apart from its window: every row
// of SystemSetupKeys() read from VarFil.ini (and the program's registry key) into the
// value its field shows, and written back by "Save".
//
// A value is kept as the field holds it, as text: a number field's number, a box's
// "True" or "False", a text as stored (whole, however long), the message colour as its
// number, the MCU/Machine table by its rows.
//
// Save writes a row only when its value differs from what was loaded, or when the file
// does not hold its key yet. A stored value the editor would show otherwise (a text
// longer than a line of the file is read, a number with blanks around it, a number
// outside its field's range, a switch spelt "1") therefore stays in the file byte for
// byte until its field is changed.
//
// Main thread only.
#include <QString>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "shell/system_setup_keys.h"

class SystemSetupStore {
 public:
  // Which rows apply (Micro system, customer routine) and every applying row's value.
  void Load();

  bool Micro() const { return micro_; }
  int CustomerRoutine() const { return customerRoutine_; }
  // Whether a row is read by Load, and written by Save with the values as they are now.
  bool Loads(const SetupKey& row) const;
  bool Saves(const SetupKey& row) const;

  // A field's value; empty for a control no row names.
  QString Value(const QString& control) const;
  void SetValue(const QString& control, const QString& value);

  // The MCU/Machine table: row n (from 1) of the washers' rows and then the tunnels'
  // rows, as many as the counts at loading.
  int TableWashers() const { return tableWashers_; }
  int TableTunnels() const { return tableTunnels_; }
  QString TableCell(int n) const;
  void SetTableCell(int n, const QString& text);

  // The section of a COM group's line settings: "Com" + its port field's value.
  QString ComSection(int group) const;

  // The values as they are now become what a save compares with.
  void KeepAsLoaded();
  // Writes every saved row that changed since loading or whose key is missing, in the
  // table's order, and sets the running globals of the saved rows.
  void Save();

  // The FTP password as stored, turned back into plain text; empty when none is stored.
  static QString StoredFtpPassword();

 private:
  // One value a row writes: where, what is compared, and what goes into the file.
  struct RowWrite {
    QString file;  // the file id; empty for the registry
    QString section;
    QString key;
    QString value;
    QString stored;
  };
  // The row's value from the file, or (read false) as a missing key shows it.
  QString LoadedValue(const SetupKey& row, bool read);
  std::vector<RowWrite> RowWrites(const SetupKey& row) const;
  bool Unchanged(std::size_t index, const RowWrite& write) const;
  void SetGlobals(const SetupKey& row) const;
  void Queue(const RowWrite& write);
  void Flush();

  bool micro_ = false;
  int customerRoutine_ = 0;
  std::map<QString, QString> values_;
  std::vector<QString> table_;
  int tableWashers_ = 0;
  int tableTunnels_ = 0;
  // The stored "Paritet" texts at loading, and whether the box was ticked then.
  std::array<QString, kComGroupCount> storedParity_{};
  std::array<bool, kComGroupCount> loadedParityTicked_{};
  // What each row (by its index in the table) wrote as loaded.
  std::vector<std::vector<RowWrite>> loaded_;
  // A run of keys of one file id and section, written in one rewrite.
  QString pendingFile_, pendingSection_;
  std::vector<std::pair<QString, QString>> pending_;
};
