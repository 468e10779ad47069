#pragma once
// The program's text window: where the plant's PC opened a settings or log file in the
// system's text editor, this window shows and edits that one file. It keeps what the
// file is made of: its encoding (UTF-8, with or without a byte-order mark, or
// Windows-1252 from an older installation) and its line ends (CR LF; a file that has
// only LF keeps LF). A save writes the whole text to a temporary name and renames it
// over the file, so the file is always the old one or the new one, never half. A file
// that does not exist opens empty and is created by the first save. A text the file's
// encoding cannot hold is not saved: the user is told and keeps the text. A file that
// changed on disk since it was loaded (the program writes its settings files while they
// are open here) is not overwritten: the user is told and may load it again. A settings
// file that the second sync folder mirrors gets its copy there at each save.
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "platform/text_codec.h"

class QCloseEvent;
class QPlainTextEdit;
class QPushButton;

class TTextWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TTextWindow(QWidget* parent = nullptr);

  // Loads `file` into the window. A file that does not exist loads empty; one that
  // exists but cannot be read gives false with the reason in `error` and the window
  // keeps what it had. An empty name starts an untitled text, named at its first save.
  bool Open(const QString& file, QString* error = nullptr);
  // Writes the text to the file. False with the reason in `error` (empty when the user
  // cancelled the choice of a name, or when the file changed since it was loaded and the
  // user was offered to load it again); the file is then as it was.
  bool Save(QString* error = nullptr);

  QString FileName() const { return file_; }
  QString Text() const;
  void SetText(const QString& text);
  bool Modified() const;
  zov::TextEncoding Encoding() const { return encoding_; }
  bool CrLf() const { return crLf_; }

  // What the file held when it was loaded or last saved here.
  struct DiskState {
    bool exists = false;
    QByteArray bytes;
  };

  QPlainTextEdit* Editor() const { return editor_; }
  QPushButton* SaveButton() const { return saveButton_; }

 protected:
  // Unsaved changes: the user is asked whether to save them first.
  void closeEvent(QCloseEvent* event) override;

 private:
  void SaveClick();
  void ShowTitle();
  // The file changed since it was loaded: says so and, when the user wants it, loads it
  // again. Nothing is written either way; false.
  bool OfferReload(QString* error);

  QString file_;
  DiskState opened_;
  zov::TextEncoding encoding_ = zov::TextEncoding::Utf8;
  bool crLf_ = true;
  QPlainTextEdit* editor_ = nullptr;
  QPushButton* saveButton_ = nullptr;
};

// Opens `file` (an empty name: an untitled text) in a new text window and shows it. The
// window frees itself when closed. A file that cannot be read gives an error box and no
// window (nullptr).
TTextWindow* OpenTextWindow(const QString& file);
