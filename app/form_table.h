#pragma once
// Every window of the program is created once at start, in a fixed order, the main
// window first; they live until the program ends and are shown and hidden as needed.
#include <QWidget>

#include <functional>
#include <vector>

struct FormEntry {
  const char* className;
  std::function<QWidget*()> create;
};

const std::vector<FormEntry>& FormTable();

// Creates the windows of the table in order; gives the main window.
QWidget* CreateAllForms();
