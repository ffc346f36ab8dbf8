// The manifest of a run, "codes.csv" in its folder: one line per row, in
// list order, saying what became of it. Written as rows are named under a
// hidden temporary name, and put in place under its own name (numbered when
// taken) at the end.
#pragma once

#include <QFile>
#include <QString>

struct BatchRow;
class BatchNamer;

class BatchManifest {
public:
    // Starts the manifest in `folder`; a failure shows in Finish.
    explicit BatchManifest(const QString& folder);
    ~BatchManifest();

    // Why the manifest cannot be written; empty while it can.
    const QString& Error() const { return error_; }

    void Add(const BatchRow& row);
    // A last line saying where and why the list stopped being read.
    void AddStop(std::uint64_t line, const QString& why);

    // Puts the manifest in place through `namer`: its path, or empty with
    // `error` set to why it was not written.
    QString Finish(BatchNamer& namer, QString& error);

private:
    QString folder_;
    QFile file_;
    QString error_;
    bool placed_ = false;
};

// The manifest's line for `row`, with its line break. The text is the one the
// code holds (its '?' where the locale's set lacks a character); of a
// skipped row's text only the first kMaxManifestText characters are kept, and
// "…". A text that a spreadsheet would take for a formula (=, +, -, @) or
// that starts with a tab or a carriage return gets a leading "'"; the byte
// count stays the code's own.
inline constexpr qsizetype kMaxManifestText = 200;
QString ManifestLine(const BatchRow& row);
