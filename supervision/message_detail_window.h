#pragma once
// The detail window of one message: each bracketed parameter with its description, the
// message's colour (MsgColour.ini [Event] or [Error], key = the number, a colour value
// 0x00BBGGRR in decimal) and, for the dosing messages, the dosed products of the recipe.
#include "core/basis_form.h"

class QColor;
class QPlainTextEdit;
class QPushButton;
class TStringGridDraw;

class TVisExtraMld : public TBasisForm {
  Q_OBJECT

 public:
  explicit TVisExtraMld(QWidget* parent = nullptr);
  ~TVisExtraMld() override;

  // Fills the window; `message` is the Message cell, `kindName` "Event" or "Error".
  void Prepare(const QString& head, const QString& machine, const QString& message, int colour, int number,
               const QString& kindName);
  // Prepare, then shows the window modally. Gives the message's colour: the one saved,
  // else `colour`; `saved` tells which.
  int ShowDetail(const QString& head, const QString& machine, const QString& message, int colour, int number,
                 const QString& kindName, bool& saved);

  QPlainTextEdit* Memo1;
  TStringGridDraw* ProductGrid;
  QWidget* ProductPanel;
  QPushButton* Fagre;
  QPushButton* Lagre;
  QPushButton* Avslutt;

  int ChosenColour() const { return chosen_; }
  // The colour dialog's choice, as Fagre takes it (tests call it without the dialog).
  void ColourChosen(const QColor& colour);

 private:
  void FagreClick();
  void LagreClick();
  void FillProducts(const QString& machine, const QString& message, int number, QString& recipe);

  QString kindName_;
  int number_ = 0;
  int chosen_ = 0;
  bool saved_ = false;
};

extern TVisExtraMld* VisExtraMld;
