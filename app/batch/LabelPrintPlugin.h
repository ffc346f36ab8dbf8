// Label sheets through the print module (PrintPlugin.h): the functions of
// LabelSheet.h and LabelSheetDialog.h the list dialog uses, as the module
// exports them, and the program's calls of them.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <optional>

#include "LabelSheetDialog.h"

class QPrinter;
class QWidget;

using AskForLabelsEntry = void (*)(QWidget* parent, int pixelSize,
                                   std::optional<LabelPrintChoice>& choice, QString& error);
inline constexpr char kAskForLabels[] = "QrbmpAskForLabels";
using PrintLabelSheetsEntry = void (*)(QPrinter& printer, const SheetOptions& options,
                                       const std::function<LabelRows()>& rows,
                                       const std::atomic<bool>& cancel, PrintedLabels& printed,
                                       QString& error);
inline constexpr char kPrintLabelSheets[] = "QrbmpPrintLabelSheets";
using PrinterResolutionEntry = int (*)(const QPrinter& printer);
inline constexpr char kPrinterResolution[] = "QrbmpPrinterResolution";
using PrintedLabelsTextEntry = void (*)(const PrintedLabels& printed, int dpi, QString& text);
inline constexpr char kPrintedLabelsText[] = "QrbmpPrintedLabelsText";

// AskForLabels, PrintLabelSheets and PrintedLabelsText, in the module; each
// raises Exception with the reason where they do, and when the module is not
// there. The printer's resolution in dots per inch.
std::optional<LabelPrintChoice> AskForLabelsToPrint(QWidget* parent, int pixelSize);
PrintedLabels PrintListLabels(QPrinter& printer, const SheetOptions& options,
                              const std::function<LabelRows()>& rows,
                              const std::atomic<bool>& cancel);
int PrinterResolution(const QPrinter& printer);
QString PrintedLabelsReport(const PrintedLabels& printed, int dpi);
