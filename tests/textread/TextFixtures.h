#pragma once
// Files with text made by the program's own writers: a PDF with a text layer, a picture
// of Polish text drawn with Tahoma at 300 dpi, and that picture as a scanned PDF page.
#include "attachments/ImagesToPdf.h"
#include "pdf/PDFManager.h"
#include "pdf/ReportFonts.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace textfixtures {

inline bool writeTextPdf(const QString& path, const QStringList& lines)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    double y = 60;
    for (const QString& line : lines)
        y += pdf.DrawTextBox(font, line, 0, 60, y, 460, 0, 12, true, false) + 6;
    return pdf.SaveToFile(path);
}

// A strip of an A4 page (full width) at 300 dpi, 14 pt Tahoma, black on white.
inline QImage polishTextPicture(const QStringList& lines)
{
    QImage image(2480, 200 + 110 * int(lines.size()), QImage::Format_RGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(reportfonts::font(QStringLiteral("Tahoma"), 14));
    int y = 150;
    for (const QString& line : lines) {
        p.drawText(200, y, line);
        y += 110;
    }
    return image;
}

inline bool writeScannedPdf(const QString& path, const QString& picturePath)
{
    ImagesToPdf writer;
    writer.SourceList = {picturePath};
    writer.FailOnUnreadablePictures = true;
    return writer.WriteImagesPdf(-1, true, path);
}

} // namespace textfixtures
