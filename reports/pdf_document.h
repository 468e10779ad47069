#pragma once
// One PDF document drawn in points with the origin at the page's top-left corner and y
// growing downward; a text's (x, y) is its top-left corner, its baseline lies the font's
// ascent below. "Arial" is printed with the standard Helvetica pair, not embedded and in
// WinAnsi encoding, so the files stay small and Norwegian letters print. Colours are the
// system's values, red in the low byte.
//
// The target is checked when the document is begun and written whole at the end: a report
// that fails half-way leaves the previous file of that name as it was.
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPdfDocument {
 public:
  enum class PageSize { A4, A3 };
  enum class Orientation { Portrait, Landscape };
  enum class TextRendering { Fill = 0, Stroke = 1, FillAndStroke = 2 };

  TPdfDocument();
  ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Full path of the file to write.
  QString FileName;
  // Opens the finished file with the desktop's program for PDF files.
  bool AutoLaunch = false;

  // Checks that FileName can be written (creating it when missing, never truncating it)
  // and starts the first page, A4 portrait. Throws PdfError.
  void BeginDoc(bool showOutline = false);
  // A page of the current page's size and orientation; drawing state carries over.
  void NewPage();
  // Writes the file over the target. Throws PdfError.
  void EndDoc();
  bool Printing() const;

  int PageWidth() const;
  int PageHeight() const;
  int PageCount() const;
  int CurrentPage() const;  // 1-based
  // Both act on the current page and on the pages that follow.
  void SetPageSize(PageSize size);
  void SetOrientation(Orientation orientation);

  void SetFont(const QString& name, bool bold, double size);
  double FontSize() const;
  void TextOut(double x, double y, double angle, const QString& text);
  double TextWidth(const QString& text) const;

  void SetLineWidth(double width);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Stroke();
  void Rectangle(double x, double y, double width, double height);
  void SetStrokeColor(int colour);
  void SetFillColor(int colour);
  // `on` points on, as many off; NoDash for solid lines again.
  void SetDash(double on);
  void NoDash();
  void SetCharacterSpacing(double spacing);
  void SetTextRendering(TextRendering mode);

  // A .jpg or .bmp picture; the index for ShowImage, -1 when the file cannot be read.
  int AddImage(const QString& file);
  // Scales the picture into the box.
  void ShowImage(int index, double x, double y, double width, double height);

  // An outline entry jumping to the current page, under the root (parent -1) or under an
  // earlier entry; gives the entry's index.
  int AddOutline(const QString& title, int parent = -1);

 private:
  struct State;
  std::unique_ptr<State> d;
  void RequirePage() const;
  void ApplyPageSize();
  void ApplyDrawingState();
};
