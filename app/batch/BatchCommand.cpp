/*
 * Turns the command line into one batch run and an exit status. RunCommandLine hands the arguments
 * to Parse, which yields a Request: a mistake, help and the version end there, while a run goes on
 * to open the list, make the folder and feed a CodeListReader to a BatchRun. Remarks on single
 * rows and failures go to standard error, the closing summary to standard output, so a script can
 * keep the two apart. A signal reaches both the run and a read still waiting for input, the latter
 * through the flag of InputCancelled.
 */
#include "BatchCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BatchRun.h"
#include "CodeList.h"
#include "CommandProcess.h"
#include "ListInput.h"
#include "Picture.h"
#include "RunSignals.h"

namespace {

// kAllMade also answers --help and --version, and kBadUse covers failures of the system as well as
// bad arguments.
constexpr int kAllMade = 0;
constexpr int kSomeSkipped = 1;
constexpr int kBadUse = 2;
constexpr int kMinPixelSize = 1;
constexpr int kMaxPixelSize = 10;
constexpr int kDefaultPixelSize = 8;  // the window's

constexpr char kUsage[] =
    "Usage: " PROGRAM_NAME
    " --batch FILE --output DIR [--format bmp|png|svg] [--size 1..10]\n"
    "             [--quiet-zone] [--replace] [--jobs N]\n"
    "       " PROGRAM_NAME
    " --help | --version\n"
    "\n"
    "Makes one QR Code picture per row of FILE in the folder DIR, and a manifest\n"
    "codes.csv there listing every row, what it became and why a row was skipped.\n"
    "Started without arguments, " PROGRAM_NAME
    " opens its window.\n"
    "\n"
    "  --batch FILE     the list: a CSV file (name,text; its name ends in .csv),\n"
    "                   else UTF-8 text, one text per line; - reads standard input\n"
    "  --output DIR     the folder for the pictures; made when missing\n"
    "  --format TYPE    bmp (the default: the bytes the window writes), png or svg\n"
    "  --size N         pixels per module, 1 to 10 (default 8)\n"
    "  --quiet-zone     a white border of 4 modules around each code\n"
    "  --replace        replace regular files already there under a row's name;\n"
    "                   without it, such a name is numbered (name-2.bmp); links\n"
    "                   and other files are never replaced nor written through\n"
    "  --jobs N         threads to make pictures with (default: one per core it\n"
    "                   may run on)\n"
    "\n"
    "Exit status: 0 when every row was made, 1 when some were skipped,\n"
    "2 for bad arguments, a list that cannot be read or a folder that cannot be\n"
    "written; 128 + the signal when SIGINT, SIGTERM, SIGHUP or SIGPIPE cancelled\n"
    "the run.\n";

// The values here stand for options not given. jobs stays 0 only without --jobs, as Parse takes 1
// to 1024, and goes to BatchRun as its thread count; list and output have no usable default, so
// Parse insists on both.
struct Arguments {
    QString list;  // "-" for standard input
    QString output;
    PictureType format = PictureType::Bmp;
    int pixelSize = kDefaultPixelSize;
    bool quietZone = false;
    bool replace = false;
    unsigned jobs = 0;
};

// What was asked for: a run, help, the version, or a mistake (with why).
struct Request {
    enum Kind { kRun, kHelp, kVersion, kMistake } kind = kRun;
    Arguments arguments;
    std::string mistake;
};

// Takes digits alone, so "+5", "-1" and " 8" give none, while "08" gives 8. At most six characters
// are accepted, which keeps value at 999999 or less and the sum clear of overflow.
std::optional<int> NumberIn(std::string_view text, int low, int high) {
    int value = 0;
    if (text.empty() || text.size() > 6) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Goes through args once from the left and stops at the first thing that settles the outcome:
// "--help --bogus" asks for help, "--bogus --help" is a mistake. The views need to stay valid only
// during the call, as the Request holds its own copies.
Request Parse(const std::vector<std::string_view>& args) {
    Request request;
    Arguments& a = request.arguments;
    // Marks the request and gives it back in one step. The arguments read so far stay in it, so a
    // caller must look at kind before using them.
    const auto mistake = [&](std::string why) {
        request.kind = Request::kMistake;
        request.mistake = std::move(why);
        return request;
    };
    bool haveList = false;
    bool haveOutput = false;
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view option = args[i];
        std::optional<std::string_view> value;
        // Splits at the first '=', so that a value may hold more of them: "--output=a=b" gives the
        // option "--output" and the value "a=b". An argument without "--" in front stays whole and
        // ends as an unknown one.
        if (const auto equals = option.find('=');
            option.starts_with("--") && equals != option.npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        // A flag written with a value, such as "--replace=yes", fails this test, matches no later
        // branch and is reported as an unknown argument.
        const auto flag = [&]() { return !value; };
        // A value apart from its option is never the next option.
        const auto take = [&]() -> std::optional<std::string_view> {
            // A value joined with '=' comes first, even one that is empty or starts with "--". A
            // separate value moves i on, so that the loop does not read it as an option; a lone
            // "-" passes, which --batch needs for standard input.
            if (value) return value;
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) return args[++i];
            return std::nullopt;
        };
        // The options that may be given once. --help and --version need no place here, since
        // either ends the parse when it is met.
        const bool known = option == "--quiet-zone" || option == "--replace" ||
                           option == "--batch" || option == "--output" || option == "--format" ||
                           option == "--size" || option == "--jobs";
        if (known) {
            if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
                return mistake(std::string(option) + " is given twice");
            }
            seen.push_back(option);
        }
        if (option == "--help" && flag()) {
            request.kind = Request::kHelp;
            return request;
        }
        if (option == "--version" && flag()) {
            request.kind = Request::kVersion;
            return request;
        }
        if (option == "--quiet-zone" && flag()) {
            a.quietZone = true;
        } else if (option == "--replace" && flag()) {
            a.replace = true;
        } else if (option == "--batch" || option == "--output" || option == "--format" ||
                   option == "--size" || option == "--jobs") {
            const auto given = take();
            // "--batch=" gives a value that is there but empty, so both cases are tested. For
            // --size and --jobs it is NumberIn that turns an empty value away.
            if (option == "--batch" && (!given || given->empty())) {
                return mistake("--batch FILE is missing");
            }
            if (option == "--output" && (!given || given->empty())) {
                return mistake("--output DIR is missing");
            }
            if (!given) return mistake(std::string(option) + " needs a value");
            if (option == "--batch") {
                a.list = QString::fromUtf8(given->data(), static_cast<qsizetype>(given->size()));
                haveList = true;
            } else if (option == "--output") {
                a.output = QString::fromUtf8(given->data(), static_cast<qsizetype>(given->size()));
                haveOutput = true;
            } else if (option == "--format") {
                // Lower case only, as the usage gives them.
                const QString extension =
                    QString::fromLocal8Bit(given->data(), static_cast<qsizetype>(given->size()));
                const auto type = PictureType::OfExtension(extension);
                if (!type || type->Extension() != extension) {
                    return mistake("--format is bmp, png or svg, not '" + std::string(*given) +
                                   "'");
                }
                a.format = *type;
            } else if (option == "--size") {
                const auto size = NumberIn(*given, kMinPixelSize, kMaxPixelSize);
                if (!size) return mistake("--size is 1 to 10, not '" + std::string(*given) + "'");
                a.pixelSize = *size;
            } else {
                // 0 is refused, so that a 0 in jobs keeps meaning that no number was given.
                const auto jobs = NumberIn(*given, 1, 1024);
                if (!jobs) return mistake("--jobs is 1 to 1024, not '" + std::string(*given) + "'");
                a.jobs = static_cast<unsigned>(*jobs);
            }
        } else {
            return mistake("unknown argument '" + std::string(args[i]) + "'");
        }
    }
    // Tested after the loop, since the options may come in any order; a wrong value is thus
    // reported before a missing option.
    if (!haveList) return mistake("--batch FILE is missing");
    if (!haveOutput) return mistake("--output DIR is missing");
    return request;
}

// For mistakes in the arguments: the reason is followed by the way to the help, which Failed
// leaves out.
int BadUse(const std::string& why) {
    std::cerr << PROGRAM_NAME ": " << why << "\nTry '" PROGRAM_NAME " --help'.\n";
    return kBadUse;
}

// A failure of the system, with its reason: no usage to try.
int Failed(const std::string& why) {
    std::cerr << PROGRAM_NAME ": " << why << '\n';
    return kBadUse;
}

// Makes the folder `path` and those above it where missing; why not, in the
// system's words, or empty.
std::string MakeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // The calls that take an error code report a system failure through it instead of throwing, so
    // it can come back as text.
    std::error_code code;
    // This test follows links, so a link to a folder will do.
    if (fs::is_directory(folder, code)) return {};
    // symlink_status does not follow links: a plain file, or a link whose target is gone, counts
    // as something in the way and is reported as not being a folder.
    if (fs::exists(fs::symlink_status(folder, code))) return std::strerror(ENOTDIR);
    fs::create_directories(folder, code);
    if (code) return code.message();
    // Looks again, so that the empty answer is given only for a folder that was seen to be there.
    if (!fs::is_directory(folder, code)) return std::strerror(ENOTDIR);
    return {};
}

// Set by a signal: the list stops waiting for input.
std::atomic<bool>& InputCancelled() {
    // Static, so that the flag still exists whenever a signal sets it. ListInput and RunSignals
    // are both given this one object.
    static std::atomic<bool> cancelled{false};
    return cancelled;
}

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

bool IsCommandLine(int argc, char** argv) {
    if (argc < 2) return false;
    const std::string_view first = argv[1];
    // "--batch=list.csv" is cut to "--batch"; without '=' find gives npos and substr keeps the
    // whole argument.
    const std::string_view option = first.substr(0, first.find('='));
    return option == "--batch" || option == "--help" || option == "--version";
}

int RunCommandLine(int argc, char** argv) {
    // No display: a core application, for Qt's files and texts, and for the
    // arguments as the system gives them to Qt: on Windows the wide command
    // line, which holds every character of a file's name, where argv has only
    // those of the ANSI code page.
    // Before Qt opens anything that could take a closed stream's number.
    const bool inputClosed = OpenClosedStandardStreams();
    // Standard error says what became of the rows: Qt's own remarks (that it
    // reads file names as UTF-8 in a C locale, say) are not for it, only its
    // errors.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::cerr << PROGRAM_NAME ": " << message.toLocal8Bit().constData() << '\n';
        }
    });
    // Built once the message handler is in place, so that Qt's remarks while starting are filtered
    // too.
    QCoreApplication application(argc, argv);
    // Owns the bytes that Parse's views point into. The views are taken after the loop, since a
    // push_back that moves the strings could leave earlier views dangling.
    std::vector<std::string> utf8;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        utf8.push_back(argument.toStdString());
    }
    const Request request = Parse(std::vector<std::string_view>(utf8.begin(), utf8.end()));
    switch (request.kind) {
        case Request::kHelp:
            std::cout << kUsage;
            return kAllMade;
        case Request::kVersion:
            std::cout << PROGRAM_NAME " " PROGRAM_VERSION "\n";
            return kAllMade;
        case Request::kMistake:
            return BadUse(request.mistake);
        case Request::kRun:
            break;
    }
    const Arguments& a = request.arguments;

    const std::string shownList = a.list.toLocal8Bit().toStdString();
    const std::string shownFolder = a.output.toLocal8Bit().toStdString();
    // The list is opened before the folder is made, so that one that cannot be read leaves no new
    // folder behind. The path is built from UTF-16, which std::filesystem converts to the system's
    // own form.
    ListInput input(
        a.list == "-" ? std::filesystem::path("-") : std::filesystem::path(a.list.toStdU16String()),
        InputCancelled());
    if (a.list == "-" && inputClosed) {
        return Failed(std::string("cannot read standard input: ") + std::strerror(EBADF));
    }
    if (!input.Error().empty()) {
        return Failed("cannot read " + (a.list == "-" ? "standard input" : shownList) + ": " +
                      input.Error());
    }
    if (const std::string why = MakeFolder(std::filesystem::path(a.output.toStdU16String()));
        !why.empty()) {
        return Failed("cannot make the folder " + shownFolder + ": " + why);
    }
    std::setlocale(LC_ALL, "");  // the text conversion follows the user's locale, as the window's

    const QString folder = QDir::cleanPath(a.output);
    // Standard input has no file name to tell a CSV list by, so it is read as one text per line.
    CodeListReader list(input.Stream(), a.list == "-" ? ListFormat::kLines : ListFormatOf(a.list));
    BatchRun run(folder, {.format = a.format,
                          .pixelSize = a.pixelSize,
                          .quietZone = a.quietZone,
                          .replace = a.replace,
                          .threads = a.jobs});
    // In place before Run and released after it, so that a signal in between cancels the run and
    // also ends a wait for input.
    RunSignals runSignals(run, CancelSignals::Process::kCommandLine, &InputCancelled());
    // Rows made without a replaced character pass in silence; the others are named by their line
    // in the list.
    const BatchSummary summary = run.Run(list, [](const BatchRow& row) {
        if (!row.Made()) {
            std::cerr << PROGRAM_NAME ": line " << row.line << ": skipped: " << Local(row.note)
                      << '\n';
        } else if (row.replaced > 0) {
            std::cerr << PROGRAM_NAME ": line " << row.line << ": " << Local(row.note) << '\n';
        }
    });
    // The number of the signal is kept for the exit status below.
    const int cancellingSignal = runSignals.Release();
    // A run that never started has no counts worth showing, so the error stands alone.
    if (!summary.started) return Failed(Local(summary.error));

    std::cout << summary.made << " made, " << summary.skipped << " skipped";
    if (summary.replaced > 0) {
        std::cout << ", " << summary.replaced << " made with characters replaced by '?'";
    }
    if (summary.cancelled) std::cout << ", cancelled";
    if (!summary.listEnded) std::cout << ", the list not read to its end";
    if (!summary.manifest.isEmpty()) {
        std::cout << "; manifest " << Local(QDir::toNativeSeparators(summary.manifest));
    }
    std::cout << '\n' << std::flush;
    // The order ranks the outcomes: a cancel before an error, an error before skipped rows. SIGINT
    // is 2, so a run it cancelled ends with 130.
    if (summary.cancelled) return 128 + cancellingSignal;
    if (!summary.error.isEmpty()) return Failed(Local(summary.error));
    return summary.skipped == 0 ? kAllMade : kSomeSkipped;
}
