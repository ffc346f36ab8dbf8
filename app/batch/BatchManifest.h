// The manifest of a run, "codes.csv" in its folder: one line per row, in
// list order, saying what became of it. Its lines are kept aside as rows are
// named (in a file of its own that has no name, where the system gives one,
// so that the memory stays bounded), and it is placed in the folder at the
// end as every file of the run is, numbered ("codes-2.csv") when the name is
// taken, never replacing an older manifest.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <memory>

struct BatchRow;
class BatchNamer;

class BatchManifest {
public:
    BatchManifest();
    ~BatchManifest();
    BatchManifest(const BatchManifest&) = delete;
    BatchManifest& operator=(const BatchManifest&) = delete;

    void Add(const BatchRow& row);
    // A last line saying where and why the list stopped being read.
    void AddStop(std::uint64_t line, const QString& why);

    // Places the manifest through `namer`: its name in the folder, or empty
    // with `error` set to why it was not written.
    QString Finish(BatchNamer& namer, QString& error);

private:
    void Write(const QByteArray& line);

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> spill_;  // none: the lines are kept in memory
    QByteArray lines_;
    QString error_;
};

// The manifest's line for `row`, with its line break. The text is the one the
// code holds (its '?' where the locale's set lacks a character); of a
// skipped row's text only the first kMaxManifestText characters are kept, and
// "…". A text that a spreadsheet would take for a formula (=, +, -, @) or
// that starts with a tab or a carriage return gets a leading "'"; the byte
// count stays the code's own.
inline constexpr qsizetype kMaxManifestText = 200;
QString ManifestLine(const BatchRow& row);
