#pragma once
// The main window's event list ("events") and error list ("Errors"): the message rows
// of a TEventListModel in a grid of three columns, Time, Machine and Message, each row
// written in its message's colour on white under a button-face header.
//
// The model keeps every row; the grid shows the rows in view and gives the rows hidden
// from this user height 0. Main thread only: worker threads hand their finished event
// lines to AddLine through a marshalled call.
#include "core/grid_draw.h"
#include "supervision/event_list_model.h"

class TStringGridEvAl : public TStringGridDraw {
  Q_OBJECT

 public:
  // `name`: "events" or "Errors", the list's settings section and object name.
  TStringGridEvAl(QWidget* owner, const QString& name);

  const TEventListModel& Model() const { return model_; }
  int HiddenRowCount() const { return model_.HiddenRowCount(); }

  // A new message: notification, then the top row.
  void AddLine(const QString& line);
  void AppendLine(const QString& storedLine);
  void LoadFromFile(const QString& file);
  bool SaveToFile(const QString& file);
  void Clear();
  void SetCollapsed(bool collapse);
  void CopySelection() const;
  void Retranslate();
  void ApplyAdminHide(bool showAll);
  // Recolours every row of message `number`, at once.
  void SetMessageColour(int number, int colour);

  // The narrowest width that shows the column's heading and its widest time or machine
  // text whole at the grid's font; the message column's is that of its heading only.
  int FittingColWidth(int col) const;
  // The row height that shows a text whole, descenders included, at the grid's font.
  int FittingRowHeight() const;

 protected:
  void DrawCell(int col, int row, const QRect& rect, GridDrawState state) override;

 private:
  void ShowRow(int row);
  void ShowAll();
  // After the model gained one row at `row` of the view.
  void ShowNewRow(int row);
  void ShowHeights();

  TEventListModel model_;
};
