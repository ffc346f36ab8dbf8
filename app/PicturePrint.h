// Printing the picture: one page with the symbol and its quiet zone at the
// size it has on a 96-dpi screen, in whole printer dots, and its text below.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;
class QWidget;
struct QrModules;

// Where the code and its text go on a printable area of `area` dots at `dpi`
// dots per inch, for a symbol of `modules` modules per side drawn at
// `pixelSize` pixels per module, with `textHeight` dots under it for the text.
struct PrintLayout {
    int dotsPerModule;  // pixelSize / 96 inch in whole dots; when the code does
                        // not fit, the most whole dots that fit; at least 1
    QRect code;         // the symbol and its quiet zone, centred in the area
    QRect text;         // the line under the code, as wide as the area
};
PrintLayout LayOutPrint(int modules, int pixelSize, int dpi, QSize area, int textHeight);

// Prints on `printer` one page: the symbol of `modules` with a quiet zone of
// 4 modules laid out as LayOutPrint says within the page's margins, and under
// it `text` in a small font, elided to one line. Raises Exception when the
// printer (or the PDF file) cannot be started.
void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text);

// Makes `printer` print to the PDF file `file`, with margins of 10 mm, as
// for a sheet that will be printed later.
void PrintToPdf(QPrinter& printer, const QString& file);

// Asks with the print dialog and prints there. With no printer installed the
// dialog proposes a PDF file in the Documents folder, named as a saved picture
// of `text` would be ("qr-....pdf").
void AskAndPrint(QWidget* parent, const QrModules& modules, int pixelSize, const QString& text);
