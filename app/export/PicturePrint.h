// Printing the picture: one page with the symbol and its quiet zone at the
// size it has on a 96-dpi screen, in whole printer dots, and its text below.
#pragma once

#include <QString>

#include "Picture.h"

class QPrinter;
class QWidget;

// Prints on `printer` one page: the symbol of `modules` with a quiet zone of
// 4 modules centred within the page's margins, each module pixelSize / 96
// inch in whole printer dots, or when that does not fit the most whole dots
// that fit (at least 1), and under it `text` in a small font on one line,
// each line break shown as a space, elided where it does not fit.
//
// A printer set to a file makes the PDF in memory and puts it in place of
// the file as Save does (see FileReplacement.h): only once it is whole, never
// through what is not a regular file. Raises Exception "Could not print to
// FILE: REASON" when that fails; "Could not print on PRINTER" when the
// printer cannot be started, and "Could not print on PRINTER: REASON" when
// the print system refuses the job (a queue that rejects jobs, or one that is
// gone), with the reason and status CUPS gives.
void PrintQrCode(QPrinter& printer, const QrModules& modules, int pixelSize, const QString& text);

// Makes `printer` print to the PDF file `file`, with margins of 10 mm, as
// for a sheet that will be printed later.
void PrintToPdf(QPrinter& printer, const QString& file);

// Asks with the print dialog and prints `picture` there, with its text. With
// no printer installed the dialog proposes a PDF file in the Documents
// folder, named as a saved picture of the text would be ("qr-....pdf").
void AskAndPrint(QWidget* parent, const PictureRecord& picture);
