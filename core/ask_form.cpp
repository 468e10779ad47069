/*
 * Builds the modal question dialog and its two-question variant. The protected NoCreate
 * constructor builds the widgets, layout and connections only; the public constructor then
 * translates the buttons through FormCreate and registers itself in AskForm, while TAskForm2
 * inserts its second label and entry into the same layout before doing the same for AskForm2. Ask
 * prepares the prompt and blocks in exec(); only OK or Return set the confirmation Ask hands back.
 */
#include "core/ask_form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/translation.h"

// Set by the constructors; each destructor clears its pointer only while it still points to that
// object.
TAskForm* AskForm = nullptr;
TAskForm2* AskForm2 = nullptr;

TAskForm::TAskForm(QWidget* parent, NoCreate) : TBasisForm(parent) {
  setObjectName(QStringLiteral("AskForm"));
  setWindowTitle(QStringLiteral("Question"));
  // With CustomizeWindowHint and only the title hint, the title bar carries no system buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

  Heading = new QLabel(this);
  Heading->setObjectName(QStringLiteral("Heading"));
  Heading->setProperty(kTagProperty, 3);
  Answer = new QLineEdit(this);
  Answer->setObjectName(QStringLiteral("Answer"));
  // Password entry shows '*' for every character typed.
  Answer->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  OK = new QPushButton(QStringLiteral("OK"), Panel1);
  OK->setObjectName(QStringLiteral("OK"));
  OK->setProperty(kTagProperty, 1);
  Avbryt = new QPushButton(QStringLiteral("Exit"), Panel1);
  Avbryt->setObjectName(QStringLiteral("Avbryt"));
  Avbryt->setProperty(kTagProperty, 2);
  // With no auto-default button, Return in the entry is handled only by the returnPressed
  // connection below.
  for (QPushButton* b : {OK, Avbryt}) b->setAutoDefault(false);

  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addStretch();
  buttons->addWidget(OK);
  buttons->addWidget(Avbryt);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Heading);
  layout->addWidget(Answer);
  layout->addWidget(Panel1);
  resize(320, 130);

  connect(OK, &QPushButton::clicked, this, &TAskForm::OKClick);
  connect(Avbryt, &QPushButton::clicked, this, &TAskForm::AvbrytClick);
  connect(Answer, &QLineEdit::returnPressed, this, &TAskForm::OKClick);
}

TAskForm::TAskForm(QWidget* parent) : TAskForm(parent, NoCreate{}) {
  // Runs only after the whole widget tree exists, since it rewrites the button captions.
  FormCreate();
  AskForm = this;
}

TAskForm::~TAskForm() {
  if (AskForm == this) AskForm = nullptr;
}

void TAskForm::FormCreate() {
  OK->setText(TranslateFormText(this, 11, OK->text()));
  Avbryt->setText(TranslateFormText(this, 12, Avbryt->text()));
}

void TAskForm::Ask(const QString& title, const QString& heading, QString& answer, bool& ok, bool showExit) {
  // A second question while one is open (from a timer, say) is not asked; the open
  // prompt keeps its own state.
  if (isVisible()) {
    ok = false;
    return;
  }
  Avbryt->setVisible(showExit);
  // Reset on every question so a previous OK cannot carry over.
  confirmed_ = false;
  // The title is shown in brackets: "Translate" becomes "[Translate]".
  setWindowTitle(QLatin1Char('[') + title + QLatin1Char(']'));
  Heading->setText(heading);
  if (answer == QLatin1String("*")) {
    Answer->setEchoMode(QLineEdit::Password);
    Answer->clear();
  } else {
    Answer->setEchoMode(QLineEdit::Normal);
    Answer->setText(answer);
  }
  // Blocks in a nested event loop until accept or reject; the show event gives the entry focus and
  // selects its text.
  exec();
  answer = Answer->text();
  // Only OKClick sets the flag, so Exit or Escape leave OK false.
  ok = confirmed_;
  // A password must not stay in the hidden prompt until the next question.
  Answer->clear();
}

void TAskForm::FormShow() {
  Answer->setFocus();
  // Selecting the preset text lets typing replace it at once.
  Answer->selectAll();
}

void TAskForm::showEvent(QShowEvent* event) {
  TBasisForm::showEvent(event);
  FormShow();
}

void TAskForm::OKClick() {
  confirmed_ = true;
  accept();
}

void TAskForm::AvbrytClick() { reject(); }

// Uses the NoCreate constructor, so AskForm itself is not set by a TAskForm2.
TAskForm2::TAskForm2(QWidget* parent) : TAskForm(parent, NoCreate{}) {
  setObjectName(QStringLiteral("AskForm2"));
  setWindowTitle(QStringLiteral("2 spørsmål"));
  Heading->setProperty(kTagProperty, 1);
  OK->setText(QStringLiteral("Save"));
  OK->setProperty(kTagProperty, 10);
  Avbryt->setProperty(kTagProperty, 11);
  Heading2 = new QLabel(this);
  Heading2->setObjectName(QStringLiteral("Heading2"));
  Heading2->setProperty(kTagProperty, 2);
  Answer2 = new QLineEdit(this);
  Answer2->setObjectName(QStringLiteral("Answer2"));
  // The base built a QVBoxLayout; inserting at 2 and 3 gives Heading, Answer, Heading2, Answer2,
  // then the button panel.
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->insertWidget(2, Heading2);
  box->insertWidget(3, Answer2);
  FormCreate();
  AskForm2 = this;
}

TAskForm2::~TAskForm2() {
  if (AskForm2 == this) AskForm2 = nullptr;
}
