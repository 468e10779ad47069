#pragma once
// The notification set-up of the numbered messages. TAlarmValgForm shows the errors and
// the events side by side as check lists: an item's check is its ShowMessage setting
// (copy to the alarm file), and the properties box below edits the selected message's
// mail/SMS sending, recipients, extra text and hiding from ordinary users.
// TVelgEvAlForm chooses which messages of one kind the check lists offer at all (the
// Enabled setting).
//
// The messages offered are the keys of the language file's section "errors" or
// "events", in file order. An item of TAlarmValgForm reads "07:text" (the number at
// least two digits), one of TVelgEvAlForm "07 text". Settings in VarFil.ini [Errors] and
// [Events]: Enabled<n> is written through "varfil" (mirrored to the second sync folder),
// everything else through "VarFil" (not mirrored).
#include "core/basis_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPushButton;

class TAlarmValgForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TAlarmValgForm(QWidget* parent = nullptr);
  ~TAlarmValgForm() override;

  // Fills one check list from the language file's `section` ("errors" or "events").
  void LesListe(const QString& section, QListWidget* list);
  // Loads the properties of the message at `index` of the list of `section`.
  void ShowMessageProperties(const QString& section, int index);

  // The selected message: the settings section of its list ("Errors" or "Events") and
  // its index; empty and -1 while none is.
  QString SelectedSection() const { return selectedSection_; }
  int SelectedIndex() const { return selectedIndex_; }

  QListWidget* AlarmListe;
  QListWidget* HendelseListe;
  QPushButton* OKBtn;
  QPushButton* Avslutt;
  QLabel* Panel1;
  QCheckBox* CheckBox1;
  QCheckBox* HideforNONAdmin;
  QLabel* Label1;  // the number label of Edit1
  QLineEdit* Edit1;
  QLabel* Label2;  // the number label of ExtraMsg
  QLineEdit* ExtraMsg;
  QLineEdit* LastMessage1;
  QPushButton* Lagre;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QMenu* VelgPopupMenu;
  QAction* Selection;

 protected:
  void FormShow();
  void OKBtnClick();
  void LagreClick();
  void AlarmListeMouseDown(QListWidget* list, QPoint pos);
  void AlarmListeKeyDown(QListWidget* list);
  void AlarmListeMouseMove(QListWidget* list);
  void AlarmListeClickCheck();
  void CheckBox1Click();
  void Edit1Change();
  void BitBtn1Click(QPushButton* sender);
  void VelgPopupMenuPopup(QListWidget* list, QPoint pos);
  void SelectionClick();
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectMessage(QListWidget* list, int index);
  void ShowRecipientControls(bool visible);
  QListWidget* ListOfSection(const QString& section) const;
  void WriteShowMessageChecks(QListWidget* list);

  QString selectedSection_;
  int selectedIndex_ = -1;
  QListWidget* popupList_ = nullptr;
  // Filling the lists from code is no user's check.
  bool filling_ = false;
};

class TVelgEvAlForm : public TBasisForm {
  Q_OBJECT

 public:
  explicit TVelgEvAlForm(QWidget* parent = nullptr);
  ~TVelgEvAlForm() override;

  // The modal choice of the enabled messages of `section`; true when saved.
  bool SelectMessages(const QString& section);

  QListWidget* Liste;
  QPushButton* OKBtn;
  QPushButton* Avbryt;
};

extern TAlarmValgForm* AlarmValgForm;
extern TVelgEvAlForm* VelgEvAlForm;

// The item text of a message key: the key with a leading "0" when it is one character,
// `separator` and the text.
QString MessageItemText(const QString& key, QChar separator, const QString& text);
