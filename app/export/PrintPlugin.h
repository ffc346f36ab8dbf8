// The seam between the program and its printing, which lives in a module of
// its own (qrbmp-print: PicturePrint, LabelSheet and LabelSheetDialog, with
// PrintModule.cpp as its entry) so that Qt PrintSupport is loaded at the
// first print, not at every start.
//
// The module exports C functions, named and typed below; each reports a
// failure as its text in `error` (empty when none), so that no exception
// crosses the seam. Module and program are built together, so the types
// cross the seam as they are. The module writes files through the program's
// ReplaceFile, which it is handed once, when loaded (kPrintModuleStart).
//
// The module is looked for beside the program (the build folder, the
// Windows folder) and then in the program's own library folder relative to
// it (../lib/<arch>/qrbmp/modules on Debian), never on a search path.
#pragma once

#include <QFunctionPointer>
#include <QString>
#include <filesystem>
#include <span>
#include <string>

class QWidget;
struct PictureRecord;

using ReplaceFileFunction = std::string (*)(const std::filesystem::path& path,
                                            std::span<const char> bytes);
using PrintModuleStart = void (*)(ReplaceFileFunction replaceFile);
inline constexpr char kPrintModuleStart[] = "QrbmpPrintStart";

// AskAndPrint (PicturePrint.h).
using AskAndPrintEntry = void (*)(QWidget* parent, const PictureRecord& picture, QString& error);
inline constexpr char kAskAndPrint[] = "QrbmpAskAndPrint";

// The function `name` of the print module, which is loaded and started at
// the first call; null when the module is not there or not loadable.
QFunctionPointer PrintFunction(const char* name);

// What the user is told when printing is not there.
QString PrintingMissing();

// Asks with the print dialog and prints `picture` there, as AskAndPrint
// does, through the module. Raises Exception with the reason when printing
// fails or the module is not there.
void AskAndPrintPicture(QWidget* parent, const PictureRecord& picture);
