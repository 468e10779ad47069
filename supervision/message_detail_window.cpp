/*
 * Builds and fills the detail window of one message: a read-only text of the message head and
 * recipe name in the message's colour, a product grid for dosing messages, and buttons to pick and
 * save that colour. Prepare resets the window's state and size for each message and, for dosing
 * messages, calls FillProducts, which splits the message's parameters and reads the recipe and
 * product names from the ini files. ShowDetail runs the window modally, then hands back the colour
 * held in chosen_ and whether LagreClick stored it. VisExtraMld points at the latest window built
 * and is cleared only by that same window's destructor.
 */
#include "supervision/message_detail_window.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/colour_settings.h"
#include "core/grid_draw.h"
#include "core/ini_access.h"
#include "core/rights.h"
#include "core/settings_rows.h"
#include "core/translation.h"
#include "platform/message_box.h"
#include "supervision/message_parameters.h"

TVisExtraMld* VisExtraMld = nullptr;

namespace {

// The number of product fields read from the dosing set-up's Products, Groups and ColWidths and
// from the recipe row.
constexpr int kProductColumns = 24;
// Group numbers above this are shown less this offset, so 130 is shown as 2.
constexpr int kGroupOffset = 128;
// Window widths Prepare chooses: dosing with the product panel, dosing without it, any other
// message.
constexpr int kDetailWidthWithProducts = 572;
constexpr int kDetailWidthDosing = 365;
constexpr int kDetailWidthPlain = 340;
constexpr int kDetailHeight = 420;

// The dosing messages, which name a recipe and its products.
bool IsDosingMessage(int number) { return (number >= 1 && number <= 17) || number == 72; }

}  // namespace

TVisExtraMld::TVisExtraMld(QWidget* parent) : TBasisForm(parent) {
  setObjectName(QStringLiteral("VisExtraMld"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  ProductPanel = new QWidget(this);
  ProductPanel->setObjectName(QStringLiteral("ProductPanel"));
  ProductGrid = new TStringGridDraw(ProductPanel);
  ProductGrid->setObjectName(QStringLiteral("ProductGrid"));
  ProductGrid->SetColCount(4);
  ProductGrid->SetFixedCols(0);
  auto* panelLayout = new QVBoxLayout(ProductPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(ProductGrid);
  Fagre = new QPushButton(QStringLiteral("MsgColour"), this);
  Fagre->setObjectName(QStringLiteral("Fagre"));
  Lagre = new QPushButton(QStringLiteral("Save"), this);
  Lagre->setObjectName(QStringLiteral("Lagre"));
  Avslutt = new QPushButton(QStringLiteral("Close"), this);
  Avslutt->setObjectName(QStringLiteral("Avslutt"));
  for (QPushButton* b : {Fagre, Lagre, Avslutt}) b->setAutoDefault(false);
  auto* top = new QHBoxLayout;
  top->addWidget(Memo1, 1);
  top->addWidget(ProductPanel);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Fagre);
  buttons->addWidget(Lagre);
  buttons->addStretch(1);
  buttons->addWidget(Avslutt);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // The width follows the message; the contents must not hold it wider.
  setMinimumSize(1, 1);
  resize(kDetailWidthPlain, kDetailHeight);
  connect(Fagre, &QPushButton::clicked, this, &TVisExtraMld::FagreClick);
  connect(Lagre, &QPushButton::clicked, this, &TVisExtraMld::LagreClick);
  connect(Avslutt, &QPushButton::clicked, this, &QDialog::reject);
  // The window built last becomes the global one, even if an earlier one still exists.
  VisExtraMld = this;
}

TVisExtraMld::~TVisExtraMld() {
  if (VisExtraMld == this) VisExtraMld = nullptr;
}

void TVisExtraMld::Prepare(const QString& head, const QString& machine, const QString& message, int colour, int number,
                           const QString& kindName) {
  kindName_ = kindName;
  number_ = number;
  chosen_ = colour;
  // Reset so a reused window does not report the save of an earlier showing.
  saved_ = false;
  setWindowTitle(TranslateText(kindName) + QLatin1Char(' ') + TranslateText(QStringLiteral("Machine")) +
                 QStringLiteral(" :") + machine);
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, ColourFromValue(colour));
  Memo1->setPalette(palette);
  // Only an admin may pick a colour; Lagre stays disabled until ColourChosen runs.
  Fagre->setEnabled(AdminAccess);
  Lagre->setEnabled(false);

  // The grid is cut back to its heading row, so rows from the previous message never remain.
  ProductGrid->SetRowCount(1);
  ProductGrid->SetFixedRows(0);
  const char* const headings[] = {"Gr", "Product", "Gram", "%"};
  const int widths[] = {30, 80, 40, 40};
  for (int col = 0; col < 4; ++col) {
    ProductGrid->SetCells(col, 0, QLatin1String(headings[col]));
    ProductGrid->SetColWidths(col, widths[col]);
  }
  QString recipe;
  if (IsDosingMessage(number)) {
    // FillProducts still runs when the panel is hidden, because the recipe name it returns goes
    // into the text.
    const bool products = ReadVarFilInt(QStringLiteral("ZovMicro"), QStringLiteral("WashExtractorsMicro"), 0) > 0;
    ProductPanel->setVisible(products);
    resize(products ? kDetailWidthWithProducts : kDetailWidthDosing, height());
    FillProducts(machine, message, number, recipe);
  } else {
    ProductPanel->setVisible(false);
    resize(kDetailWidthPlain, height());
  }
  // Two bare CRs set the recipe name apart from the head; for other messages the recipe is empty.
  QString text = head + QStringLiteral("\r\r") + recipe;
  // The texts break their lines with a bare CR.
  Memo1->setPlainText(zov::ShownLineBreaks(text));
}

void TVisExtraMld::FillProducts(const QString& machine, const QString& message, int number, QString& recipe) {
  // The values after the second ':': program, recipe row, kilo and, for message 72, the
  // key of the batch's result row.
  int second = message.indexOf(QLatin1Char(':'));
  // With fewer than two colons, rest is empty and every parameter is empty.
  second = second < 0 ? -1 : message.indexOf(QLatin1Char(':'), second + 1);
  QString rest = second < 0 ? QString() : message.mid(second + 1);
  QString p[5];
  // p[0] stays unused; p[1] to p[4] take the groups in order.
  for (int i = 1; i <= 4; ++i) p[i] = TakeParenthesisedGroup(rest);
  const QString dosing = QStringLiteral("MachineDosing");
  // The recipe row is keyed by the second parameter; its field 1 is the name and field i+1 the
  // grams of product column i.
  const QString recipeRow = ReadIni(dosing, dosing, p[2], QString());
  recipe = GetFieldText(recipeRow, 1);
  const QString colWidths = ReadIni(dosing, QStringLiteral("Heading"), QStringLiteral("ColWidths"), QString());
  const QString products = ReadIni(dosing, dosing, QStringLiteral("Products"), QString());
  const QString groups = ReadIni(dosing, dosing, QStringLiteral("Groups"), QString());
  const QString names = ReadVarFil(QStringLiteral("ZovMicro"), QStringLiteral("MicroRealtimeProducts"), QString());
  const QString result = number == 72
                             ? ReadIni(QStringLiteral("Result"), QStringLiteral("machine") + machine, p[4], QString())
                             : QString();
  QList<QStringList> rows;
  for (int i = 1; i <= kProductColumns; ++i) {
    const int product = GetFieldInt(products, i);
    // ColWidths has two leading fields, so column 1 is checked at field 3; a column of width 0 or
    // less gives no row.
    if (GetFieldInt(colWidths, i + 2) <= 0) continue;
    int group = GetFieldInt(groups, i);
    if (group > kGroupOffset) group -= kGroupOffset;
    const QString gram = GetFieldText(recipeRow, i + 1);
    // The gram test compares texts: "5" and "0.5" pass, "0" and "" do not; the result field is
    // read only for message 72.
    rows << QStringList{QString::number(group), product >= 1 ? GetFieldText(names, product) : QString(), gram,
                        gram > QLatin1String("0") ? GetFieldText(result, i) : QString()};
  }
  ProductGrid->SetRowCount(static_cast<int>(rows.size()) + 1);
  // The heading row is fixed only when product rows follow it.
  ProductGrid->SetFixedRows(rows.isEmpty() ? 0 : 1);
  for (int r = 0; r < rows.size(); ++r)
    for (int col = 0; col < 4; ++col) ProductGrid->SetCells(col, r + 1, rows[r][col]);
}

int TVisExtraMld::ShowDetail(const QString& head, const QString& machine, const QString& message, int colour,
                             int number, const QString& kindName, bool& saved) {
  Prepare(head, machine, message, colour, number, kindName);
  exec();
  saved = saved_;
  // chosen_ is `colour` unless a colour was picked; saved is true only after Lagre wrote it.
  return chosen_;
}

void TVisExtraMld::ColourChosen(const QColor& colour) {
  chosen_ = ColourValueOf(colour);
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Text, colour);
  Memo1->setPalette(palette);
  // The text turns to the new colour at once, before it is saved.
  Lagre->setEnabled(true);
}

void TVisExtraMld::FagreClick() {
  const QColor colour =
      QColorDialog::getColor(ColourFromValue(chosen_), this, QString(), QColorDialog::DontUseNativeDialog);
  // An invalid colour means the dialog was cancelled, so the previous choice stays.
  if (colour.isValid()) ColourChosen(colour);
}

void TVisExtraMld::LagreClick() {
  // Stored in decimal under the kind's section, keyed by the message number; accept then closes
  // the window.
  WriteIni(QStringLiteral("MsgColour"), kindName_, QString::number(number_), QString::number(chosen_));
  saved_ = true;
  accept();
}
