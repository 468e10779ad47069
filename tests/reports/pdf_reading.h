#pragma once
// Reads a written PDF back the way a user's tools see it: poppler's pdfinfo and pdftotext.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace zov::test {

inline QString RunPdfTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString PdfText(const QString& file) {
  return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                  QStringLiteral("UTF-8"), file, QStringLiteral("-")});
}

// "Pages", "Page size" and the rest of pdfinfo's fields.
inline QString PdfInfoField(const QString& file, const QString& field) {
  const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {file});
  const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(field) + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
  const auto match = line.match(info);
  return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

struct PdfWordBox {
  double xMin, yMin, xMax, yMax;
};

// The box of the first word `word` on any page, as pdftotext -bbox gives it.
inline std::optional<PdfWordBox> PdfWordPosition(const QString& file, const QString& word) {
  const QString html = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  const QRegularExpression box(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                              "yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = box.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(5) == word)
      return PdfWordBox{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()};
  }
  return std::nullopt;
}

}  // namespace zov::test
