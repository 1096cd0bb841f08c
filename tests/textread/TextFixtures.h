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

// One page per picture.
inline bool writeScannedPdf(const QString& path, const QStringList& picturePaths)
{
    ImagesToPdf writer;
    writer.SourceList = picturePaths;
    writer.FailOnUnreadablePictures = true;
    return writer.WriteImagesPdf(-1, true, path);
}

// A PDF with one line of text (ASCII, the standard Helvetica) on each page.
inline QByteArray pagesPdf(const QStringList& pageLines)
{
    const int pages = int(pageLines.size());
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>"
            << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int i = 0; i < pages; ++i) {
        const QByteArray content = "BT /F1 14 Tf 60 760 Td (" + pageLines.at(i).toLatin1() + ") Tj ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents " + QByteArray::number(5 + 2 * i) + " 0 R >>"
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int n = 0; n < objects.size(); ++n) {
        offsets << pdf.size();
        pdf += QByteArray::number(n + 1) + " 0 obj\n" + objects.at(n) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace textfixtures
