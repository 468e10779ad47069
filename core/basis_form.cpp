#include "core/basis_form.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

void CentreOnDesktop(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

TBasisForm::TBasisForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("BasisForm"));
  setWindowTitle(QStringLiteral("BasisForm"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  QFont f(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(13);
  f.setStyleHint(QFont::SansSerif);
  setFont(f);
}

void TBasisForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnDesktop(this);
}

void TBasisForm::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
