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

    void Add(const BatchRow& row);

    // Puts the manifest in place through `namer`: its path, or empty with
    // `error` set to why it was not written.
    QString Finish(BatchNamer& namer, QString& error);

private:
    QString folder_;
    QFile file_;
    QString error_;
    bool placed_ = false;
};

// The manifest's line for `row`, with its line break.
QString ManifestLine(const BatchRow& row);
