// Lists of texts to make codes of, read one row at a time so that a list of
// any length takes the same memory: a text file (UTF-8, one text per line), a
// CSV file (RFC 4180: "name,text", with a header row or without, quoted
// fields holding commas, quotes and line breaks), or lines pasted in.
#pragma once

#include <QString>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

enum class ListFormat {
    kLines,  // one text per line
    kCsv,    // name,text
};

// kCsv for a file name ending in ".csv" (any case), kLines otherwise.
ListFormat ListFormatOf(const QString& file);

// One row of a list.
struct CodeRow {
    std::uint64_t line = 0;  // the line of the list it starts on, from 1
    QString name;            // the name column; empty when there is none
    QString text;
    QString problem;  // why the row cannot be used as read (not UTF-8, ...); empty when it can
};

// Reads the rows of a list from a byte stream. A UTF-8 byte order mark at the
// start is skipped; a line break is "\n" or "\r\n", and the last line needs
// none. In a CSV list, a first row of exactly "name,text" (any case) is a
// header and skipped; a row of one field is a text without a name; a row of
// more than two fields is returned with a problem.
class CodeListReader {
public:
    CodeListReader(std::istream& in, ListFormat format);

    // The next row; none at the end of the list, or when it cannot be read
    // further (see Error).
    std::optional<CodeRow> Next();

    // Why the list could not be read to its end (a quoted field never
    // closed, a read error); empty while it reads well.
    const QString& Error() const { return error_; }

private:
    bool ReadLine(std::string& bytes);
    bool ReadCsvRecord(std::vector<std::string>& fields);

    std::istream& in_;
    ListFormat format_;
    std::uint64_t nextLine_ = 1;
    bool started_ = false;
    QString error_;
};
