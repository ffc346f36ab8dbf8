// Label sheets through the print module, loaded at the first print.
#include "LabelPrintPlugin.h"

#include "Exception.h"
#include "PrintPlugin.h"

namespace {

// The module's function `name` as a `Entry`; raises Exception when the
// module is not there.
template <class Entry>
Entry Function(const char* name) {
    // The cast is unchecked: `name` must be the one declared beside `Entry` in the header, or the
    // call goes through a wrong signature.
    const auto entry = reinterpret_cast<Entry>(PrintFunction(name));
    if (entry == nullptr) throw Exception(PrintingMissing().toStdString());
    return entry;
}

// The module's functions report failure as text in an out parameter; this turns it into an
// exception on the program's side.
void RaiseOn(const QString& error) {
    if (!error.isEmpty()) throw Exception(error.toStdString());
}

}  // namespace

std::optional<LabelPrintChoice> AskForLabelsToPrint(QWidget* parent, int pixelSize) {
    std::optional<LabelPrintChoice> choice;
    QString error;
    Function<AskForLabelsEntry>(kAskForLabels)(parent, pixelSize, choice, error);
    // Checked before the return, so a caller gets either a choice that came without an error or an
    // exception.
    RaiseOn(error);
    return choice;
}

PrintedLabels PrintListLabels(QPrinter& printer, const SheetOptions& options,
                              const std::function<LabelRows()>& rows,
                              const std::atomic<bool>& cancel) {
    PrintedLabels printed;
    QString error;
    Function<PrintLabelSheetsEntry>(kPrintLabelSheets)(printer, options, rows, cancel, printed,
                                                       error);
    // As above: the counts are returned only when no error came with them.
    RaiseOn(error);
    return printed;
}

int PrinterResolution(const QPrinter& printer) {
    return Function<PrinterResolutionEntry>(kPrinterResolution)(printer);
}

QString PrintedLabelsReport(const PrintedLabels& printed, int dpi) {
    QString text;
    // This entry has no error parameter, so a missing module is the one failure raised here.
    Function<PrintedLabelsTextEntry>(kPrintedLabelsText)(printed, dpi, text);
    return text;
}
