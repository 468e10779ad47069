#include "core/text_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <mutex>

#include "core/directories.h"
#include "core/file_dialogs.h"
#include "core/ini_access.h"
#include "core/message_boxes.h"
#include "core/translation.h"
#include "platform/atomic_file.h"
#include "platform/file_paths.h"
#include "platform/message_box.h"

namespace {

// The editor's own paragraph and line separators stand for line ends; its raw text keeps
// every other character, a no-break space included.
QString PlainLines(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// The whole file as it is now; the caller holds the file's lock. A file that does not
// exist reads as missing, not as an error.
bool ReadDiskState(const QString& resolved, TTextWindow::DiskState* state, QString* error) {
  *state = {};
  if (!QFileInfo::exists(resolved)) return true;
  if (!QFileInfo(resolved).isFile()) {
    if (error) *error = resolved + QStringLiteral(": ") + TranslateText(QStringLiteral("not a file"));
    return false;
  }
  QFile in(resolved);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = resolved + QStringLiteral(": ") + in.errorString();
    return false;
  }
  state->bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = resolved + QStringLiteral(": ") + in.errorString();
    return false;
  }
  state->exists = true;
  return true;
}

bool EncodingHolds(const QString& text, zov::TextEncoding encoding) {
  if (encoding != zov::TextEncoding::Windows1252) return true;
  return zov::DecodeWindows1252(zov::EncodeWindows1252(text)) == text;
}

}  // namespace

TTextWindow::TTextWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TextWindow"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(760, 560);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("Text"));
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(editor_, 1);
  auto* buttons = new QHBoxLayout;
  saveButton_ = new QPushButton(TranslateText(QStringLiteral("Save")), this);
  saveButton_->setObjectName(QStringLiteral("Save"));
  auto* closeButton = new QPushButton(TranslateText(QStringLiteral("Close")), this);
  closeButton->setObjectName(QStringLiteral("Close"));
  buttons->addStretch(1);
  buttons->addWidget(saveButton_);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);
  connect(saveButton_, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  connect(saveKey, &QShortcut::activated, this, [this] { SaveClick(); });
  connect(editor_->document(), &QTextDocument::modificationChanged, this, [this] { ShowTitle(); });
  ShowTitle();
}

bool TTextWindow::Open(const QString& file, QString* error) {
  QString text;
  zov::TextEncoding encoding = zov::TextEncoding::Utf8;
  bool crLf = true;
  const QString resolved = file.isEmpty() ? QString() : zov::ResolvePath(file);
  DiskState disk;
  if (!resolved.isEmpty()) {
    std::lock_guard<std::mutex> guard(zov::FileLock(resolved));
    if (!ReadDiskState(resolved, &disk, error)) return false;
  }
  if (disk.exists) {
    // A file of bare LF line ends keeps them; any CR LF, or none at all, means CR LF.
    crLf = disk.bytes.contains("\r\n") || !disk.bytes.contains('\n');
    text = zov::DecodeText(disk.bytes, &encoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  file_ = resolved;
  opened_ = disk;
  encoding_ = encoding;
  crLf_ = crLf;
  editor_->setPlainText(text);
  editor_->document()->setModified(false);
  ShowTitle();
  return true;
}

QString TTextWindow::Text() const { return PlainLines(*editor_->document()); }

void TTextWindow::SetText(const QString& text) {
  editor_->setPlainText(text);
  editor_->document()->setModified(true);
}

bool TTextWindow::Modified() const { return editor_->document()->isModified(); }

bool TTextWindow::Save(QString* error) {
  if (error) error->clear();
  QString text = Text();
  if (!EncodingHolds(text, encoding_)) {
    if (error)
      *error = TranslateText(QStringLiteral("The text holds characters that the file's encoding (Windows-1252) cannot keep")) +
               QStringLiteral(". ") + TranslateText(QStringLiteral("Nothing was saved"));
    return false;
  }
  QString target = file_;
  if (target.isEmpty()) {
    // An untitled text starts where the plant's own files lie.
    target = ChooseSaveFile(this, TranslateText(QStringLiteral("Save")), DataDir,
                            QStringLiteral("Text files (*.txt *.ini);;All files (*)"));
    if (target.isEmpty()) return false;
  }
  target = zov::ResolvePath(target);
  if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
    if (error) *error = TranslateText(QStringLiteral("The folder does not exist")) + QStringLiteral(": ") + QFileInfo(target).absolutePath();
    return false;
  }
  if (crLf_) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray bytes = zov::EncodeText(text, encoding_);
  // The program's threads write keys into the settings files while the text is open here;
  // a text loaded before them would take those keys away again. So the file is written
  // only while it is still what was opened, checked under the same lock their writes take.
  // (A named text is saved to its own file, however that is spelled by now.)
  const bool sameFile = !file_.isEmpty();
  bool changed = false;
  bool written = false;
  {
    std::lock_guard<std::mutex> guard(zov::FileLock(target));
    if (sameFile) {
      DiskState now;
      changed = !ReadDiskState(target, &now, nullptr) || now.exists != opened_.exists || now.bytes != opened_.bytes;
    }
    if (!changed) written = zov::WriteFileAtomic(target, bytes, false);
  }
  if (changed) return OfferReload(error);
  if (!written) {
    if (error) *error = TranslateText(QStringLiteral("The file could not be written")) + QStringLiteral(": ") + target;
    return false;
  }
  // The second sync folder's copy of a settings file follows each write of it.
  if (const QString mirror = IniMirrorTarget(target); !mirror.isEmpty()) ReplaceFileViaTmp(target, mirror);
  opened_ = {true, bytes};
  file_ = target;
  editor_->document()->setModified(false);
  ShowTitle();
  return true;
}

bool TTextWindow::OfferReload(QString* error) {
  zov::MessageBoxRequest box;
  box.caption = TranslateText(QStringLiteral("Save"));
  box.text = file_ + QStringLiteral("\r\r") +
             TranslateText(QStringLiteral("The file has been changed since it was opened in this window")) +
             QStringLiteral(".\r") + TranslateText(QStringLiteral("Saving would undo those changes, so nothing was saved")) +
             QStringLiteral(".\r\r") +
             TranslateText(QStringLiteral("Load the file again? The changes made in this window are then lost")) +
             QLatin1Char('?');
  box.icon = zov::BoxIcon::Warning;
  box.buttons = zov::BoxButtons::YesNo;
  box.defaultResult = zov::IdNo;
  if (zov::ShowBox(box) == zov::IdYes) Open(file_, error);
  return false;
}

void TTextWindow::SaveClick() {
  QString error;
  if (!Save(&error) && !error.isEmpty()) MessageBoxError(this, TranslateText(QStringLiteral("Save")), error);
}

void TTextWindow::ShowTitle() {
  const QString name = file_.isEmpty() ? TranslateText(QStringLiteral("Untitled")) : file_;
  setWindowTitle((Modified() ? QStringLiteral("*") : QString()) + name);
}

void TTextWindow::closeEvent(QCloseEvent* event) {
  if (!Modified()) {
    event->accept();
    return;
  }
  zov::MessageBoxRequest box;
  box.caption = windowTitle();
  box.text = TranslateText(QStringLiteral("Do you want to save the changes"));
  box.icon = zov::BoxIcon::Question;
  box.buttons = zov::BoxButtons::YesNoCancel;
  const int answer = zov::ShowBox(box);
  if (answer == zov::IdNo) {
    event->accept();
    return;
  }
  if (answer == zov::IdYes) {
    QString error;
    if (Save(&error)) {
      event->accept();
      return;
    }
    if (!error.isEmpty()) MessageBoxError(this, TranslateText(QStringLiteral("Save")), error);
  }
  // Cancelled, or the save failed: the text stays in the window.
  event->ignore();
}

TTextWindow* OpenTextWindow(const QString& file) {
  auto* window = new TTextWindow;
  QString error;
  if (!window->Open(file, &error)) {
    delete window;
    ShowErrorBox(TranslateText(QStringLiteral("File error")), error);
    return nullptr;
  }
  window->setAttribute(Qt::WA_DeleteOnClose, true);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
