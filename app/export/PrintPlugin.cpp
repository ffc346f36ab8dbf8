// Printing through the print module, loaded at the first print.
#include "PrintPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>

#include "Exception.h"
#include "FileReplacement.h"

namespace {

// The module, loaded and started once for the life of the process; not
// loaded when it is not there (a build without it) or not loadable.
QLibrary* LoadModule() {
    // Never unloaded: QLibrary leaves the module in the process when it goes.
    static QLibrary module;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (programDir.isEmpty()) return nullptr;
    const QStringList folders{programDir,
                              QDir(programDir).filePath(QStringLiteral(QRBMP_MODULE_DIR))};
    for (const QString& folder : folders) {
        module.setFileName(QDir(folder).filePath(QStringLiteral(QRBMP_PRINT_MODULE)));
        if (auto start = reinterpret_cast<PrintModuleStart>(module.resolve(kPrintModuleStart))) {
            start(&ReplaceFile);
            return &module;
        }
    }
    return nullptr;
}

}  // namespace

QFunctionPointer PrintFunction(const char* name) {
    static QLibrary* const module = LoadModule();
    return module == nullptr ? nullptr : module->resolve(name);
}

QString PrintingMissing() {
    return QCoreApplication::translate("PicturePrint", "Printing is not available");
}

void AskAndPrintPicture(QWidget* parent, const PictureRecord& picture) {
    const auto print = reinterpret_cast<AskAndPrintEntry>(PrintFunction(kAskAndPrint));
    if (print == nullptr) throw Exception(PrintingMissing().toStdString());
    QString error;
    print(parent, picture, error);
    if (!error.isEmpty()) throw Exception(error.toStdString());
}
