/*
 * Two dialogs for the alarm and event notices. TAlarmValgForm lists the numbered messages of the
 * language file's errors and events sections, each with a ShowMessage check, and for the selected
 * message edits its sending settings in VarFil. A mouse press on a list's viewport or a key press
 * in a list reaches SelectMessage through eventFilter; it stores the section and row that
 * LagreClick later saves to. The list checks are saved together by OKBtnClick, while filling_
 * keeps a refill from enabling that button. TVelgEvAlForm, run modally from the context menu's
 * Selection entry, edits each message's Enabled flag; when it is accepted the list is refilled.
 */
#include "supervision/alarm_valg_form.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/form_translation.h"
#include "core/ini_access.h"
#include "core/text_conversions.h"
#include "core/translation.h"
#include "supervision/save_close_buttons.h"

// Each is set by its form's constructor and cleared by the destructor only while it still points
// to that form; SelectionClick does nothing while VelgEvAlForm is null.
TAlarmValgForm* AlarmValgForm = nullptr;
TVelgEvAlForm* VelgEvAlForm = nullptr;

namespace {

// Dynamic property on each list that holds its ini section name ("Errors" or "Events"); the writes
// and SelectMessage read the section from here.
constexpr char kListSectionProperty[] = "HelpKeyword";
const QString kNotificationSettings = QStringLiteral("VarFil");
// The one spelling the ini layer mirrors to the second sync folder.
const QString kMirroredSettings = QStringLiteral("varfil");

// The fewest language-file keys that make a list: a section with fewer is taken as not
// filled in yet.
constexpr int kFewestListKeys = 3;

// True when [Program] ZovMicro in VarFil is above 0; then LesListe shows a fixed message set and
// the Selection menu entry is hidden.
bool IsMicroConfigured() { return ReadVarFilInt(QStringLiteral("Program"), QStringLiteral("ZovMicro"), 0) > 0; }

// What the Micro edition offers, whatever the Enabled settings say. The section name is
// compared exactly: the lists filled when the window opens are named in lower case.
bool InMicroSet(const QString& section, int number) {
  // For example, errors 14 and 60 are offered and error 20 is not; events 1 to 17 are offered and
  // event 18 is not.
  if (section == QLatin1String("errors"))
    return number == 14 || number == 19 || (number >= 44 && number <= 48) || (number >= 56 && number <= 75);
  if (section == QLatin1String("events"))
    return (number >= 1 && number <= 17) || (number >= 60 && number <= 62) || (number >= 71 && number <= 75);
  return false;
}

QStringList LanguageSectionKeys(const QString& section) {
  QStringList keys;
  // With no language file, or a section with no keys, the result is empty: LesListe then leaves
  // its list empty and SelectMessages shows an empty dialog.
  if (!LanguageFile.isEmpty()) ReadIniSection(LanguageFile + QStringLiteral(".INI"), section, keys);
  return keys;
}

// The number before the first ':' of an item; false when it is none.
bool ItemNumber(const QString& item, int& number) {
  // "12:Low level" gives 12; text with no ':' is parsed whole.
  const int colon = item.indexOf(QLatin1Char(':'));
  return TextToInt(colon < 0 ? item : item.left(colon), &number);
}

}  // namespace

QString MessageItemText(const QString& key, QChar separator, const QString& text) {
  // A one-character key gets a leading zero: key "7", ':' and "Low level" give "07:Low level",
  // while key "12" stays as it is.
  return (key.size() == 1 ? QStringLiteral("0") + key : key) + separator + text;
}

TAlarmValgForm::TAlarmValgForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AlarmValgForm"));
  setWindowTitle(QStringLiteral("Setup  Alarms and Events"));
  // The form filters both the list and its viewport, because mouse events arrive at the viewport
  // and key events at the list.
  const auto makeList = [this](const char* name, const char* section) {
    auto* list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    list->setProperty(kListSectionProperty, QLatin1String(section));
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    return list;
  };
  AlarmListe = makeList("AlarmListe", "Errors");
  HendelseListe = makeList("HendelseListe", "Events");
  const auto makeButton = [this](const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
  };
  OKBtn = makeButton("OKBtn", QStringLiteral("Save"));
  Avslutt = makeButton("Avslutt", QStringLiteral("Close"));
  Lagre = makeButton("Lagre", QStringLiteral("Save"));
  BitBtn1 = makeButton("BitBtn1", QStringLiteral("Insert \"@\""));
  BitBtn2 = makeButton("BitBtn2", QStringLiteral("Insert \";\""));
  // Marks BitBtn2 for the shared BitBtn1Click: help context 1 appends ';', and BitBtn1, with none,
  // appends '@'.
  BitBtn2->setProperty(kHelpContextProperty, 1);
  Panel1 = new QLabel(QStringLiteral("Select a message"), this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  CheckBox1 = new QCheckBox(QStringLiteral("Mail/SMS"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setToolTip(QStringLiteral("Set to on will activate sending of message for actual event"));
  HideforNONAdmin = new QCheckBox(QStringLiteral("Hide for NON Admin"), this);
  HideforNONAdmin->setObjectName(QStringLiteral("HideforNONAdmin"));
  Label1 = new QLabel(QStringLiteral("1"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Label2 = new QLabel(QStringLiteral("2"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  ExtraMsg = new QLineEdit(this);
  ExtraMsg->setObjectName(QStringLiteral("ExtraMsg"));
  ExtraMsg->setToolTip(QStringLiteral("Extra message that are added to the main message"));
  LastMessage1 = new QLineEdit(this);
  LastMessage1->setObjectName(QStringLiteral("LastMessage1"));
  LastMessage1->setReadOnly(true);
  LastMessage1->setToolTip(QStringLiteral("Timestamp for last message"));
  VelgPopupMenu = new QMenu(this);
  VelgPopupMenu->setObjectName(QStringLiteral("VelgPopupMenu"));
  Selection = VelgPopupMenu->addAction(QStringLiteral("Selection"));
  Selection->setObjectName(QStringLiteral("Selection"));

  auto* lists = new QHBoxLayout;
  lists->addWidget(AlarmListe, 1);
  lists->addWidget(HendelseListe, 1);
  auto* properties = new QGridLayout;
  properties->addWidget(Panel1, 0, 0, 1, 4);
  properties->addWidget(CheckBox1, 1, 0);
  properties->addWidget(HideforNONAdmin, 1, 1);
  properties->addWidget(LastMessage1, 1, 2, 1, 2);
  properties->addWidget(Label1, 2, 0);
  properties->addWidget(Edit1, 2, 1);
  properties->addWidget(BitBtn1, 2, 2);
  properties->addWidget(BitBtn2, 2, 3);
  properties->addWidget(Label2, 3, 0);
  properties->addWidget(ExtraMsg, 3, 1, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Lagre);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(Avslutt);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(properties);
  layout->addLayout(buttons);
  resize(760, 560);

  for (QListWidget* list : {AlarmListe, HendelseListe}) {
    // itemChanged also fires while LesListe adds items and sets their checks; AlarmListeClickCheck
    // ignores those through filling_.
    connect(list, &QListWidget::itemChanged, this, [this] { AlarmListeClickCheck(); });
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { VelgPopupMenuPopup(list, pos); });
  }
  connect(OKBtn, &QPushButton::clicked, this, &TAlarmValgForm::OKBtnClick);
  connect(Avslutt, &QPushButton::clicked, this, &QDialog::close);
  connect(Lagre, &QPushButton::clicked, this, &TAlarmValgForm::LagreClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &TAlarmValgForm::CheckBox1Click);
  connect(HideforNONAdmin, &QCheckBox::toggled, this, &TAlarmValgForm::Edit1Change);
  connect(Edit1, &QLineEdit::textChanged, this, &TAlarmValgForm::Edit1Change);
  connect(ExtraMsg, &QLineEdit::textChanged, this, &TAlarmValgForm::Edit1Change);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn1); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn1Click(BitBtn2); });
  connect(Selection, &QAction::triggered, this, &TAlarmValgForm::SelectionClick);
  AlarmValgForm = this;
}

TAlarmValgForm::~TAlarmValgForm() {
  if (AlarmValgForm == this) AlarmValgForm = nullptr;
}

void TAlarmValgForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  // Only non-spontaneous shows reset the form, so restoring a minimised window keeps the selection
  // and any unsaved edits.
  if (!event->spontaneous()) FormShow();
}

void TAlarmValgForm::FormShow() {
  // Each showing starts with no message selected, so nothing can be saved to a message
  // chosen at an earlier showing.
  selectedSection_.clear();
  selectedIndex_ = -1;
  // The lower-case names match InMicroSet; SelectionClick refills with "Events" or "Errors", but
  // the Selection entry is hidden on a Micro setup, so that refill never meets the Micro filter.
  LesListe(QStringLiteral("errors"), AlarmListe);
  LesListe(QStringLiteral("events"), HendelseListe);
  Panel1->setText(QStringLiteral("Select an message"));
  CheckBox1->setEnabled(true);
  CheckBox1->setChecked(false);
  // Called directly because setChecked(false) emits toggled only on a change; this hides the
  // recipient controls. Its call to Edit1Change leaves Save off, as no message is selected.
  CheckBox1Click();
  HideforNONAdmin->setChecked(false);
  Edit1->clear();
  ExtraMsg->clear();
  LastMessage1->clear();
  OKBtn->setEnabled(false);
  Lagre->setEnabled(false);
}

void TAlarmValgForm::LesListe(const QString& section, QListWidget* list) {
  // Adding items and setting their checks emit itemChanged; the flag keeps those from enabling
  // OKBtn.
  filling_ = true;
  list->clear();
  const bool micro = IsMicroConfigured();
  const QStringList keys = LanguageSectionKeys(section);
  // A section with fewer keys leaves the list empty.
  if (keys.size() >= kFewestListKeys) {
    const IniSectionValues texts(LanguageFile, section);
    const IniSectionValues settings = IniSectionValues::VarFil(section);
    for (const QString& key : keys) {
      const QString item = MessageItemText(key, QLatin1Char(':'), texts.Text(key, key));
      int number = 0;
      // The filling ends at a key that is no number; the items so far stay.
      if (!ItemNumber(item, number)) break;
      // On a Micro setup the fixed set decides and the Enabled settings are ignored; otherwise
      // Enabled<key> decides, and a missing key counts as offered.
      const bool offered = micro ? InMicroSet(section, number) : settings.Bool(QStringLiteral("Enabled") + key, true);
      if (!offered) continue;
      auto* entry = new QListWidgetItem(item, list);
      // Later readers take the number by parsing the item text through ItemNumber, not from this
      // data.
      entry->setData(Qt::UserRole, number);
      entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      entry->setCheckState(
          settings.Bool(QStringLiteral("ShowMessage") + QString::number(number), false) ? Qt::Checked : Qt::Unchecked);
    }
  }
  filling_ = false;
}

QListWidget* TAlarmValgForm::ListOfSection(const QString& section) const {
  // Any name other than "Errors", the empty one included, gives HendelseListe, so callers must
  // rule out an empty section themselves.
  return section == QLatin1String("Errors") ? AlarmListe : HendelseListe;
}

void TAlarmValgForm::ShowMessageProperties(const QString& section, int index) {
  QListWidget* list = ListOfSection(section);
  if (index < 0 || index >= list->count()) return;
  int number = 0;
  ItemNumber(list->item(index)->text(), number);
  const QString n = QString::number(number);
  const IniSectionValues settings = IniSectionValues::VarFil(section);
  CheckBox1->setChecked(settings.Bool(QStringLiteral("MessageActive") + n, false));
  HideforNONAdmin->setChecked(settings.Bool(QStringLiteral("HideForNONAdmin") + n, false));
  Edit1->setText(settings.Text(QStringLiteral("MessageRecivers") + n, QString()));
  ExtraMsg->setText(settings.Text(QStringLiteral("ExtraMsg") + n, QString()));
  LastMessage1->setText(settings.Text(QStringLiteral("LastMessageDateTime") + n, QString()));
  // The recipient fields and the last-message timestamp show only while sending is on.
  ShowRecipientControls(CheckBox1->isChecked());
  LastMessage1->setVisible(CheckBox1->isChecked());
  // Loading is no change.
  Lagre->setEnabled(false);
}

void TAlarmValgForm::WriteShowMessageChecks(QListWidget* list) {
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < list->count(); ++i) {
    int number = 0;
    ItemNumber(list->item(i)->text(), number);
    entries.emplace_back(QStringLiteral("ShowMessage") + QString::number(number),
                         BoolToText(list->item(i)->checkState() == Qt::Checked));
  }
  // One ShowMessage<number> key per item goes to the list's own section; an empty list writes
  // nothing.
  if (!entries.empty()) WriteIniKeys(kNotificationSettings, list->property(kListSectionProperty).toString(), entries);
}

void TAlarmValgForm::OKBtnClick() {
  WriteShowMessageChecks(AlarmListe);
  WriteShowMessageChecks(HendelseListe);
  OKBtn->setEnabled(false);
}

void TAlarmValgForm::LagreClick() {
  QListWidget* list = ListOfSection(selectedSection_);
  // Without a selection since the last FormShow, nothing is written; the empty-section test is
  // needed because ListOfSection returns HendelseListe for it.
  if (selectedSection_.isEmpty() || selectedIndex_ < 0 || selectedIndex_ >= list->count()) return;
  int number = 0;
  ItemNumber(list->item(selectedIndex_)->text(), number);
  const QString n = QString::number(number);
  // The recipients and extra text are written as they stand, also while hidden, so
  // switching the sending off keeps them.
  WriteIniKeys(kNotificationSettings, selectedSection_,
               {{QStringLiteral("MessageActive") + n, BoolToText(CheckBox1->isChecked())},
                {QStringLiteral("HideForNONAdmin") + n, BoolToText(HideforNONAdmin->isChecked())},
                {QStringLiteral("MessageRecivers") + n, Edit1->text()},
                {QStringLiteral("ExtraMsg") + n, ExtraMsg->text()}});
  Lagre->setEnabled(false);
}

void TAlarmValgForm::SelectMessage(QListWidget* list, int index) {
  // On an empty list there is no item to read, and a key on the last item has none
  // below it: the selection stays as it is.
  if (index < 0 || index >= list->count()) return;
  selectedIndex_ = index;
  const QString text = list->item(index)->text();
  Panel1->setText(text);
  selectedSection_ = list->property(kListSectionProperty).toString();
  // The list's tooltip takes the selected message's text.
  list->setToolTip(text + QStringLiteral("\r\r If message checked, then actual message alos shown by ZovReport \r"));
  ShowMessageProperties(selectedSection_, index);
}

void TAlarmValgForm::AlarmListeMouseDown(QListWidget* list, QPoint pos) {
  if (list->count() == 0) return;
  const QModelIndex under = list->indexAt(pos);
  // A press below the last item selects row 0.
  SelectMessage(list, under.isValid() ? under.row() : 0);
}

void TAlarmValgForm::AlarmListeKeyDown(QListWidget* list) {
  if (list->count() == 0) return;
  // Any key press, taken before the list handles it, selects the row below the current one:
  // current row 3 selects row 4, and on the last row nothing happens.
  const int index = list->currentRow() + 1;
  if (index >= list->count()) return;
  setWindowTitle(QStringLiteral("down ") + QString::number(index));
  SelectMessage(list, index);
}

void TAlarmValgForm::AlarmListeMouseMove(QListWidget* list) {
  // Hovering a list shows its section name in the title, replacing the "down n" that a key press
  // set.
  setWindowTitle(list->property(kListSectionProperty).toString());
}

void TAlarmValgForm::AlarmListeClickCheck() {
  if (!filling_) OKBtn->setEnabled(true);
}

void TAlarmValgForm::ShowRecipientControls(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, ExtraMsg, Label1, Label2, BitBtn1, BitBtn2})
    w->setVisible(visible);
}

void TAlarmValgForm::CheckBox1Click() {
  ShowRecipientControls(CheckBox1->isChecked());
  Edit1Change();
}

void TAlarmValgForm::Edit1Change() {
  // Only a selected message can be saved.
  if (!selectedSection_.isEmpty()) Lagre->setEnabled(true);
}

void TAlarmValgForm::BitBtn1Click(QPushButton* sender) {
  // The character is appended to the end of the text, wherever the cursor is; the textChanged that
  // follows enables Save when a message is selected.
  Edit1->setText(Edit1->text() +
                 (NumberProperty(sender, kHelpContextProperty) != 0 ? QStringLiteral(";") : QStringLiteral("@")));
}

void TAlarmValgForm::VelgPopupMenuPopup(QListWidget* list, QPoint pos) {
  // Remembered so SelectionClick knows which list and section to edit and refill.
  popupList_ = list;
  Selection->setVisible(!IsMicroConfigured());
  VelgPopupMenu->popup(list->viewport()->mapToGlobal(pos));
}

void TAlarmValgForm::SelectionClick() {
  if (!popupList_ || !VelgEvAlForm) return;
  const QString section = popupList_ == HendelseListe ? QStringLiteral("Events") : QStringLiteral("Errors");
  // The list is refilled only when the dialog was accepted, so its new Enabled flags take effect
  // at once; unsaved ShowMessage check changes in that list are lost.
  if (VelgEvAlForm->SelectMessages(section)) LesListe(section, popupList_);
}

bool TAlarmValgForm::eventFilter(QObject* watched, QEvent* event) {
  for (QListWidget* list : {AlarmListe, HendelseListe}) {
    if (watched == list->viewport()) {
      if (event->type() == QEvent::MouseButtonPress)
        AlarmListeMouseDown(list, static_cast<QMouseEvent*>(event)->position().toPoint());
      else if (event->type() == QEvent::MouseMove)
        AlarmListeMouseMove(list);
    } else if (watched == list && event->type() == QEvent::KeyPress) {
      // Before the list moves its current item: the selection predicts the item below.
      AlarmListeKeyDown(list);
    }
  }
  // The events are only observed, never consumed: the list still moves its current item and
  // handles the press itself.
  return TBasisForm::eventFilter(watched, event);
}

TVelgEvAlForm::TVelgEvAlForm(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("VelgEvAlForm"));
  setWindowTitle(QStringLiteral("Activ messages"));
  Liste = new QListWidget(this);
  Liste->setObjectName(QStringLiteral("Liste"));
  LayOutSaveCloseDialog(this, Liste, OKBtn, Avbryt);
  resize(360, 520);
  VelgEvAlForm = this;
}

TVelgEvAlForm::~TVelgEvAlForm() {
  if (VelgEvAlForm == this) VelgEvAlForm = nullptr;
}

bool TVelgEvAlForm::SelectMessages(const QString& section) {
  Liste->clear();
  const QStringList keys = LanguageSectionKeys(section);
  const IniSectionValues texts(LanguageFile, section);
  const IniSectionValues settings = IniSectionValues::VarFil(section);
  struct Item {
    QString text;
    int number;
    bool checked;
  };
  std::vector<Item> items;
  for (const QString& key : keys) {
    int number = 0;
    // A key that is no number gets 0, and its Enabled flag is later written as Enabled0.
    if (!TextToInt(key, &number)) number = 0;
    // A space separates number and text here: key "7" gives "07 Low level"; a missing key in
    // Enabled<key> counts as enabled.
    items.push_back({MessageItemText(key, QLatin1Char(' '), texts.Text(key, key)), number,
                     settings.Bool(QStringLiteral("Enabled") + key, true)});
  }
  // Sorted by text: the leading zero keeps the numbers 1 to 99 in order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
  });
  for (const Item& item : items) {
    auto* entry = new QListWidgetItem(item.text, Liste);
    entry->setData(Qt::UserRole, item.number);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    entry->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
  }
  // A cancel writes nothing and returns false, so the caller does not refill its list.
  if (exec() != QDialog::Accepted) return false;
  std::vector<std::pair<QString, QString>> entries;
  for (int i = 0; i < Liste->count(); ++i)
    entries.emplace_back(QStringLiteral("Enabled") + QString::number(Liste->item(i)->data(Qt::UserRole).toInt()),
                         BoolToText(Liste->item(i)->checkState() == Qt::Checked));
  if (!entries.empty()) WriteIniKeys(kMirroredSettings, section, entries);
  return true;
}
