#pragma once
// The set-up dialogs' common frame: their content above a row of "Save" (closes with OK)
// and "Close" (closes without) at the right.
class QDialog;
class QPushButton;
class QWidget;

void LayOutSaveCloseDialog(QDialog* dialog, QWidget* content, QPushButton*& save, QPushButton*& close);
