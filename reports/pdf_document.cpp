/*
 * Wraps the libharu C library as a page-drawing object whose coordinates have y growing downward.
 * Each call converts y to the library's bottom-up space using the current page height. A hidden
 * State holds the document handle, the pages, images and outlines it created, and the drawing
 * settings. NewPage re-applies those settings to every fresh page. BeginDoc must come first, since
 * nearly every call throws when no page exists. EndDoc renders the whole document in memory and
 * only then replaces the target file, after which the object is no longer printing.
 */
#include "reports/pdf_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <hpdf.h>

#include <cmath>
#include <vector>

#include "core/system_services.h"

namespace {

// The library reports through a C callback; the first error of a document is kept and
// turned into a PdfError at the next checked call.
void NotePdfLibraryError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  // `user` is the address of the State's libraryError that BeginDoc gives to HPDF_New. Later
  // errors are dropped so the first cause is the one reported.
  auto* first = static_cast<QString*>(user);
  if (first->isEmpty())
    *first = QStringLiteral("PDF library error 0x%1 (%2)").arg(error, 4, 16, QLatin1Char('0')).arg(detail);
}

// Colours hold red in bits 0–7, green in 8–15 and blue in 16–23. For example, 0x0000FF gives red
// 1.0 and green and blue 0.0.
double ColourPart(int colour, int shift) { return ((colour >> shift) & 0xFF) / 255.0; }

// WinAnsi and Latin-1 agree on the letters the plant's texts use.
QByteArray WinAnsi(const QString& text) { return text.toLatin1(); }

}  // namespace

// Everything here belongs to one document. BeginDoc replaces it whole, so nothing carries over
// from an earlier document.
struct TPdfDocument::State {
  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  QString libraryError;
  // These handles belong to `doc`, and the library frees them with it. Indexes into images and
  // outlines are what AddImage and AddOutline return.
  std::vector<HPDF_Page> pages;
  std::vector<HPDF_Image> images;
  std::vector<HPDF_Outline> outlines;
  PageSize size = PageSize::A4;
  Orientation orientation = Orientation::Portrait;
  // Drawing state carried from page to page.
  HPDF_Font font = nullptr;
  double fontSize = 10;
  double lineWidth = 1;
  // Stored so ApplyDrawingState can set them again on each new page.
  int strokeColour = 0;
  int fillColour = 0;
  double dash = 0;
  double characterSpacing = 0;
  TextRendering rendering = TextRendering::Fill;
  // True between MoveTo or Rectangle and the next Stroke. Calls that change state or draw text
  // stroke the pending path first.
  bool inPath = false;
};

TPdfDocument::TPdfDocument() : d(std::make_unique<State>()) {}

TPdfDocument::~TPdfDocument() {
  // EndDoc frees the handle and sets it null, so a finished document is not freed twice.
  if (d->doc) HPDF_Free(d->doc);
}

bool TPdfDocument::Printing() const { return d->doc != nullptr; }

void TPdfDocument::BeginDoc(bool showOutline) {
  if (FileName.trimmed().isEmpty()) throw PdfError("Invalid document filename");
  QFile target(FileName);
  // ReadWrite creates a missing file but never truncates an existing one, so the check leaves the
  // old report untouched.
  const bool writable = target.open(QIODevice::ReadWrite);
  if (writable) target.close();
  if (!writable || !QFileInfo(QFileInfo(FileName).absolutePath()).isWritable()) {
    throw PdfError(QStringLiteral("Cannot create document with name %1. Possible document already opened by another "
                                  "application.")
                       .arg(FileName)
                       .toStdString());
  }
  // The old handle is freed before the State is replaced, because the new State no longer knows
  // it.
  if (d->doc) HPDF_Free(d->doc);
  d = std::make_unique<State>();
  // The error callback gets the address inside the new State. The unique_ptr keeps that address
  // fixed for the document's life.
  d->doc = HPDF_New(NotePdfLibraryError, &d->libraryError);
  if (!d->doc) throw PdfError("Cannot start a PDF document");
  HPDF_SetCompressionMode(d->doc, HPDF_COMP_NONE);
  HPDF_SetPageLayout(d->doc, HPDF_PAGE_LAYOUT_ONE_COLUMN);
  if (showOutline) HPDF_SetPageMode(d->doc, HPDF_PAGE_MODE_USE_OUTLINE);
  // The default face, so text can be drawn before any SetFont.
  d->font = HPDF_GetFont(d->doc, "Helvetica", "WinAnsiEncoding");
  NewPage();
}

void TPdfDocument::RequirePage() const {
  if (!d->page) throw PdfError("The PDF document is not begun");
}

void TPdfDocument::NewPage() {
  if (!d->doc) throw PdfError("The PDF document is not begun");
  // A pending path belongs to the page being left, so it is stroked there.
  if (d->inPath) Stroke();
  d->page = HPDF_AddPage(d->doc);
  d->pages.push_back(d->page);
  ApplyPageSize();
  // A new page starts in the library's default state, so line, colour, dash, spacing, rendering
  // and font are set again from State.
  ApplyDrawingState();
}

void TPdfDocument::ApplyPageSize() {
  // Sizes in points: A4 is 595 × 842 and A3 is 842 × 1190. Landscape swaps them, so A4 landscape
  // is 842 × 595.
  int w = d->size == PageSize::A3 ? 842 : 595;
  int h = d->size == PageSize::A3 ? 1190 : 842;
  if (d->orientation == Orientation::Landscape) std::swap(w, h);
  HPDF_Page_SetWidth(d->page, w);
  HPDF_Page_SetHeight(d->page, h);
}

void TPdfDocument::ApplyDrawingState() {
  HPDF_Page_SetLineWidth(d->page, d->lineWidth);
  HPDF_Page_SetRGBStroke(d->page, ColourPart(d->strokeColour, 0), ColourPart(d->strokeColour, 8),
                         ColourPart(d->strokeColour, 16));
  HPDF_Page_SetRGBFill(d->page, ColourPart(d->fillColour, 0), ColourPart(d->fillColour, 8),
                       ColourPart(d->fillColour, 16));
  if (d->dash > 0) {
    HPDF_UINT16 pattern[1] = {static_cast<HPDF_UINT16>(d->dash)};
    HPDF_Page_SetDash(d->page, pattern, 1, 0);
  } else {
    HPDF_Page_SetDash(d->page, nullptr, 0, 0);
  }
  HPDF_Page_SetCharSpace(d->page, d->characterSpacing);
  HPDF_Page_SetTextRenderingMode(d->page, static_cast<HPDF_TextRenderingMode>(d->rendering));
  HPDF_Page_SetFontAndSize(d->page, d->font, d->fontSize);
}

void TPdfDocument::EndDoc() {
  if (!d->doc) throw PdfError("The PDF document is not begun");
  if (d->inPath) Stroke();
  if (!d->libraryError.isEmpty()) throw PdfError(d->libraryError.toStdString());
  // The document is rendered to the library's memory stream first, so nothing is written to disk
  // if this fails.
  if (HPDF_SaveToStream(d->doc) != HPDF_OK) throw PdfError(d->libraryError.toStdString());
  HPDF_UINT32 size = HPDF_GetStreamSize(d->doc);
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  HPDF_UINT32 read = size;
  // The stream is rewound before reading so the copy starts at its first byte.
  HPDF_ResetStream(d->doc);
  if (HPDF_ReadFromStream(d->doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read) != HPDF_OK && read != size)
    throw PdfError(d->libraryError.toStdString());
  bytes.truncate(read);
  // QSaveFile writes a temporary file and renames it over the target only on commit, so a failed
  // write keeps the previous file.
  QSaveFile out(FileName);
  // Someone may hold the target open; the new file replaces it by rename.
  out.setDirectWriteFallback(false);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    throw PdfError(QStringLiteral("Cannot create document with name %1. Possible document already opened by another "
                                  "application.")
                       .arg(FileName)
                       .toStdString());
  }
  HPDF_Free(d->doc);
  // From here Printing() is false and page calls throw until BeginDoc runs again.
  d->doc = nullptr;
  d->page = nullptr;
  if (AutoLaunch) {
    QFileInfo info(FileName);
    ShellOpenFile(info.absoluteFilePath(), info.absolutePath());
  }
}

int TPdfDocument::PageWidth() const {
  RequirePage();
  // Rounds to whole points, so 595.3 gives 595.
  return static_cast<int>(HPDF_Page_GetWidth(d->page) + 0.5);
}

int TPdfDocument::PageHeight() const {
  RequirePage();
  return static_cast<int>(HPDF_Page_GetHeight(d->page) + 0.5);
}

int TPdfDocument::PageCount() const { return static_cast<int>(d->pages.size()); }
// Pages are only ever appended and the newest is always current, so the current 1-based number
// equals the page count.
int TPdfDocument::CurrentPage() const { return static_cast<int>(d->pages.size()); }

void TPdfDocument::SetPageSize(PageSize size) {
  d->size = size;
  if (d->page) ApplyPageSize();
}

void TPdfDocument::SetOrientation(Orientation orientation) {
  d->orientation = orientation;
  if (d->page) ApplyPageSize();
}

void TPdfDocument::SetFont(const QString& name, bool bold, double size) {
  RequirePage();
  // Every face the reports ask for ("Arial") is printed with the standard sans serif.
  Q_UNUSED(name);
  // Only the bold flag picks the face. The name is ignored.
  d->font = HPDF_GetFont(d->doc, bold ? "Helvetica-Bold" : "Helvetica", "WinAnsiEncoding");
  d->fontSize = size;
  HPDF_Page_SetFontAndSize(d->page, d->font, size);
}

double TPdfDocument::FontSize() const { return d->fontSize; }

void TPdfDocument::TextOut(double x, double y, double angle, const QString& text) {
  RequirePage();
  if (d->inPath) Stroke();
  // Font metrics are in thousandths of the size. An ascent of 700 at size 10 is 7 points, so text
  // at y = 70 on an 842-point page gets its baseline at 842 − 70 − 7 = 765.
  const double ascent = HPDF_Font_GetAscent(d->font) * d->fontSize / 1000.0;
  const double baseline = PageHeight() - y - ascent;
  HPDF_Page_BeginText(d->page);
  if (angle != 0) {
    // Degrees to radians. The text matrix then rotates the text about its baseline start.
    const double r = angle * 3.14159265358979323846 / 180.0;
    HPDF_Page_SetTextMatrix(d->page, std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, baseline);
    HPDF_Page_ShowText(d->page, WinAnsi(text).constData());
  } else {
    HPDF_Page_TextOut(d->page, x, baseline, WinAnsi(text).constData());
  }
  HPDF_Page_EndText(d->page);
}

double TPdfDocument::TextWidth(const QString& text) const {
  RequirePage();
  return HPDF_Page_TextWidth(d->page, WinAnsi(text).constData());
}

void TPdfDocument::SetLineWidth(double width) {
  RequirePage();
  if (d->inPath) Stroke();
  d->lineWidth = width;
  HPDF_Page_SetLineWidth(d->page, width);
}

void TPdfDocument::MoveTo(double x, double y) {
  RequirePage();
  HPDF_Page_MoveTo(d->page, x, PageHeight() - y);
  d->inPath = true;
}

void TPdfDocument::LineTo(double x, double y) {
  RequirePage();
  // A LineTo without an open path first moves to the same point, so the path starts there.
  if (!d->inPath) MoveTo(x, y);
  HPDF_Page_LineTo(d->page, x, PageHeight() - y);
}

void TPdfDocument::Stroke() {
  RequirePage();
  // Stroking with no path open does nothing, which lets callers call it freely.
  if (!d->inPath) return;
  d->inPath = false;
  HPDF_Page_Stroke(d->page);
}

void TPdfDocument::Rectangle(double x, double y, double width, double height) {
  RequirePage();
  // The library places a rectangle by its lower-left corner, so the height is subtracted as well
  // as y being flipped.
  HPDF_Page_Rectangle(d->page, x, PageHeight() - y - height, width, height);
  d->inPath = true;
}

void TPdfDocument::SetStrokeColor(int colour) {
  RequirePage();
  if (d->inPath) Stroke();
  d->strokeColour = colour;
  HPDF_Page_SetRGBStroke(d->page, ColourPart(colour, 0), ColourPart(colour, 8), ColourPart(colour, 16));
}

void TPdfDocument::SetFillColor(int colour) {
  RequirePage();
  if (d->inPath) Stroke();
  d->fillColour = colour;
  HPDF_Page_SetRGBFill(d->page, ColourPart(colour, 0), ColourPart(colour, 8), ColourPart(colour, 16));
}

void TPdfDocument::SetDash(double on) {
  RequirePage();
  if (d->inPath) Stroke();
  d->dash = on;
  ApplyDrawingState();
}

void TPdfDocument::NoDash() { SetDash(0); }

void TPdfDocument::SetCharacterSpacing(double spacing) {
  RequirePage();
  d->characterSpacing = spacing;
  HPDF_Page_SetCharSpace(d->page, spacing);
}

void TPdfDocument::SetTextRendering(TextRendering mode) {
  RequirePage();
  d->rendering = mode;
  HPDF_Page_SetTextRenderingMode(d->page, static_cast<HPDF_TextRenderingMode>(mode));
}

int TPdfDocument::AddImage(const QString& file) {
  // Fails with -1 before BeginDoc or after EndDoc, and for a path that is not a regular file.
  if (!d->doc || !QFileInfo(file).isFile()) return -1;
  HPDF_Image image = nullptr;
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
    image = HPDF_LoadJpegImageFromFile(d->doc, QFile::encodeName(file).constData());
  } else {
    QImage picture(file);
    if (picture.isNull()) return -1;
    // Converting to 8-bit RGB, three bytes per pixel, matches the DEVICE_RGB, 8-bit format handed
    // to the library.
    picture = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray raw;
    raw.reserve(picture.width() * picture.height() * 3);
    // Copied row by row because QImage pads each scan line to a 4-byte boundary. The library
    // expects width × 3 bytes per row with no gap.
    for (int row = 0; row < picture.height(); ++row)
      raw.append(reinterpret_cast<const char*>(picture.constScanLine(row)), picture.width() * 3);
    image = HPDF_LoadRawImageFromMem(d->doc, reinterpret_cast<const HPDF_BYTE*>(raw.constData()), picture.width(),
                                     picture.height(), HPDF_CS_DEVICE_RGB, 8);
  }
  if (!image) {
    // An unreadable picture is left out; the report goes on.
    d->libraryError.clear();
    HPDF_ResetError(d->doc);
    return -1;
  }
  d->images.push_back(image);
  return static_cast<int>(d->images.size()) - 1;
}

void TPdfDocument::ShowImage(int index, double x, double y, double width, double height) {
  RequirePage();
  if (index < 0 || index >= static_cast<int>(d->images.size())) return;
  if (d->inPath) Stroke();
  HPDF_Page_DrawImage(d->page, d->images[index], x, PageHeight() - y - height, width, height);
}

int TPdfDocument::AddOutline(const QString& title, int parent) {
  RequirePage();
  // A parent index outside the list places the entry at the root, the same as -1.
  HPDF_Outline under = parent >= 0 && parent < static_cast<int>(d->outlines.size()) ? d->outlines[parent] : nullptr;
  // Without an encoder the title is kept as PDFDocEncoding, which agrees with Latin-1 on
  // the letters the plant uses.
  HPDF_Outline entry = HPDF_CreateOutline(d->doc, under, WinAnsi(title).constData(), nullptr);
  if (!entry) throw PdfError(d->libraryError.toStdString());
  HPDF_Destination target = HPDF_Page_CreateDestination(d->page);
  HPDF_Outline_SetDestination(entry, target);
  // Opening the parent shows its children when the outline is first viewed.
  if (under) HPDF_Outline_SetOpened(under, HPDF_TRUE);
  d->outlines.push_back(entry);
  return static_cast<int>(d->outlines.size()) - 1;
}
