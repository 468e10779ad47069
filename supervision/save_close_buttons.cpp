/*
 * Creates the dialog's Save and Close buttons, hands them back through the references and lays the
 * content above them, with Save accepting and Close rejecting the dialog.
 */
#include "supervision/save_close_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutSaveCloseDialog(QDialog* dialog, QWidget* content, QPushButton*& save, QPushButton*& close) {
  save = new QPushButton(QStringLiteral("Save"), dialog);
  save->setObjectName(QStringLiteral("OKBtn"));
  close = new QPushButton(QStringLiteral("Close"), dialog);
  close->setObjectName(QStringLiteral("Avbryt"));
  // With autoDefault off, neither button becomes the dialog's default, so Return does not close
  // the dialog.
  for (QPushButton* b : {save, close}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(content, 1);
  layout->addLayout(buttons);
  QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}
