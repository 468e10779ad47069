#pragma once
// TZovChat ("ZOV-Chat"): a note book for the people at the installation. Each save
// appends the whole note, which starts with the date and time it was begun, to the
// error folder's yearly "chat" + year + ".txt".
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class TZovChat : public QWidget {
  Q_OBJECT

 public:
  explicit TZovChat(QWidget* parent = nullptr);

  void FormShow();
  void Memo1Change();
  void Button1Click();
  // Appends every line of the note to `file`. False, with the system's reason in `error`,
  // when it could not be written whole.
  bool AppendNote(const QString& file, QString* error);
  // This year's file.
  static QString NoteFile();

  QPlainTextEdit* Memo1;
  QPushButton* Button1;  // "Save"
  QPushButton* Button2;  // "Close"

 protected:
  void showEvent(QShowEvent* event) override;
};
