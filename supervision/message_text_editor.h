#pragma once
// The editor of one numbered message's translation: the built-in English text and the
// English descriptions of its bracketed parameters beside their translations in the
// language file, which the user may change. It also owns the built-in English parameter
// descriptions of every event, error and calibration message, which the detail window
// uses too.
//
// Language file sections: the message text in the list section ("Events", "Errors",
// "Kalibrer"), key = the message number; the parameter descriptions in that section
// without its last letter followed by the number ("Event12", "Error12", "Kalibre12"),
// key = the parameter index from 1.
//
// Saving writes the rows the user changed and the descriptions the file does not hold
// yet; every other line of the language file stays as it is. Texts are shown whole, so
// an edit never cuts a long one.
#include <QString>

#include <vector>

#include "core/basis_form.h"

class QPushButton;
class TStringGridDraw;

inline constexpr int kEventMessageKind = 1;
inline constexpr int kErrorMessageKind = 2;
inline constexpr int kCalibrationMessageKind = 3;

class TEvAlForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TEvAlForm(QWidget* parent = nullptr);
  ~TEvAlForm() override;

  // The modal editor of message `number` of `kind` (1 event, 2 error, 3 calibration)
  // with `parameterCount` parameters. Nothing happens while a temporary language is
  // shown or when no language file is in use.
  void EditMessage(const QString& section, int kind, int parameterCount, int number);

  // The built-in English description of parameter `index` (from 1); empty when the
  // tables hold none, and for a kind other than 1 to 3.
  static QString ParamDescription(int kind, int number, int index);
  // The section of the parameter descriptions of `number` in list section `section`.
  static QString ParameterSection(const QString& section, int number);

  TStringGridDraw* Grid;
  QPushButton* OKBtn;
  QPushButton* Avbryt;

 protected:
  void GridClick();

 private:
  // Writes the changed translations; rows holding a line break are left out and named
  // in one box.
  void SaveTranslations(const QString& section, int number, int parameterCount);

  // What each row's translation showed when the message was opened (index = row), and
  // whether its key is in the language file.
  struct LoadedRow {
    QString text;
    bool stored = false;
  };
  std::vector<LoadedRow> loaded_;
};

extern TEvAlForm* EvAlForm;
