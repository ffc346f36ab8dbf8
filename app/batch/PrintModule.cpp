// The print module's entry points (PrintPlugin.h, LabelPrintPlugin.h): the
// single print and label sheets, with Qt PrintSupport, loaded by the program
// at its first print.
#include <QPrinter>
#include <QString>
#include <exception>

#include "FileReplacement.h"
#include "LabelPrintPlugin.h"
#include "LabelSheet.h"
#include "LabelSheetDialog.h"
#include "PicturePrint.h"
#include "PrintPlugin.h"

namespace {

ReplaceFileFunction programReplaceFile = nullptr;

// Runs `action`, and puts what it raised in `error`.
template <class Action>
void Reporting(QString& error, Action&& action) noexcept {
    try {
        action();
    } catch (const std::exception& failure) {
        error = QString::fromUtf8(failure.what());
    } catch (...) {
        error = QStringLiteral("?");
    }
}

}  // namespace

// The program's own, so that the files the module writes are put in place as
// every other file is (its temporaries are the program's to clean up).
ReplaceFailure ReplaceFile(const std::filesystem::path& path, std::span<const char> bytes) {
    return programReplaceFile(path, bytes);
}

extern "C" {

Q_DECL_EXPORT void QrbmpPrintStart(ReplaceFileFunction replaceFile) {
    programReplaceFile = replaceFile;
}

Q_DECL_EXPORT void QrbmpAskAndPrint(QWidget* parent, const PictureRecord& picture, QString& error) {
    Reporting(error, [&] { AskAndPrint(parent, picture); });
}

Q_DECL_EXPORT void QrbmpAskForLabels(QWidget* parent, int pixelSize,
                                     std::optional<LabelPrintChoice>& choice, QString& error) {
    Reporting(error, [&] { choice = AskForLabels(parent, pixelSize); });
}

Q_DECL_EXPORT void QrbmpPrintLabelSheets(QPrinter& printer, const SheetOptions& options,
                                         const std::function<LabelRows()>& rows,
                                         const std::atomic<bool>& cancel, PrintedLabels& printed,
                                         QString& error) {
    Reporting(error, [&] { printed = PrintLabelSheets(printer, options, rows, cancel); });
}

Q_DECL_EXPORT int QrbmpPrinterResolution(const QPrinter& printer) { return printer.resolution(); }

Q_DECL_EXPORT void QrbmpPrintedLabelsText(const PrintedLabels& printed, int dpi, QString& text) {
    text = PrintedLabelsText(printed, dpi);
}

}  // extern "C"
