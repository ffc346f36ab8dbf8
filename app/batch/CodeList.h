// Lists of texts to make codes of, read one row at a time so that a list of
// any length takes the same memory: a text file (UTF-8, one text per line), a
// CSV file (RFC 4180: "name,text", with a header row or without, quoted
// fields holding commas, quotes and line breaks), or lines pasted in.
#pragma once

#include <QString>
#include <cstddef>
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

// The most bytes of UTF-8 a text of a list may have and still fit a QR Code
// in some character set: 1273 bytes at level H, and no character takes more
// than four times its UTF-8 bytes' share in another set. Past it a row is
// too long, and the rest of it is skipped as it is read.
inline constexpr std::size_t kMaxListTextBytes = 4 * 1273;

// One row of a list.
struct CodeRow {
    std::uint64_t line = 0;  // the line of the list it starts on, from 1
    QString name;            // the name column; empty when there is none
    QString text;            // of a row too long, its first part only
    // Why the row cannot be made (not UTF-8, blank, ...); empty when it can
    // be, or when its text is empty.
    QString problem;
    bool empty = false;  // an empty line
};

// Reads the rows of a list from a byte stream. A UTF-8 byte order mark at the
// start is skipped; a line break is "\n", "\r\n" or "\r", and the last line
// needs none; empty lines at the end of the list are no rows. In a CSV list,
// a first row of exactly "name,text" (any case) is a header and skipped; a
// row of one field is a text without a name. Rows that cannot be made are
// returned with their problem: more than two fields, not UTF-8, a
// blank text (spaces and tabs), a NUL byte, a text too long for any code, a
// quote in the middle of a field. Memory stays bounded whatever the length
// of a line. Nothing it reads raises: a read error ends the list (see Error).
class CodeListReader {
public:
    CodeListReader(std::istream& in, ListFormat format);

    // The next row; none at the end of the list, or when it cannot be read
    // further (see Error).
    std::optional<CodeRow> Next();

    // Why the list could not be read to its end (a quoted field never
    // closed, a read error), with where: "line 51: unterminated quote; the
    // rest of the list was not read"; empty while it reads well.
    QString Error() const;
    // The line it stopped at, and why, for Error; 0 and empty while it reads well.
    std::uint64_t ErrorLine() const { return errorLine_; }
    const QString& ErrorReason() const { return errorReason_; }

private:
    struct Record;

    int Get();
    int Peek();
    void SkipByteOrderMark();
    bool ReadRecord(Record& record);
    std::optional<CodeRow> ReadRow();
    void Fail(std::uint64_t line, QString reason);

    std::istream& in_;
    ListFormat format_;
    std::uint64_t nextLine_ = 1;
    bool started_ = false;
    bool skipLineFeed_ = false;  // after a "\r": a "\n" next belongs to it
    std::string unread_;         // bytes read ahead at the start, read again first
    std::size_t unreadAt_ = 0;
    // Empty lines read and not yet returned: rows only when a row follows.
    std::uint64_t emptyLines_ = 0;
    std::uint64_t emptyLine_ = 0;
    std::optional<CodeRow> held_;  // the row after them
    std::uint64_t errorLine_ = 0;
    QString errorReason_;
};
