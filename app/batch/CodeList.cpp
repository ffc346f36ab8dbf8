/*
 * Turns a byte stream into rows in three layers: ReadRecord splits bytes into at most two kept
 * fields, ReadRow decodes and judges them, and Next decides which empty lines count as rows. Bytes
 * come through Get and Peek, which give back those read ahead in search of the byte order mark
 * before going to the stream. A fault in one row travels in that row's problem and reading goes
 * on; an error of the list itself goes through Fail, after which Next returns nothing more.
 */
#include "CodeList.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <exception>
#include <ios>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kEnd = std::char_traits<char>::eof();

QString Tr(const char* text) { return QCoreApplication::translate("CodeList", text); }

// `bytes` as UTF-8; none when they are not.
std::optional<QString> FromUtf8(std::string_view bytes) {
    // Stateless makes a sequence cut short at the end an error, instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// `bytes` without a character cut short at their end.
std::string_view WholeCharacters(std::string_view bytes) {
    // Walks back over the continuation bytes to the lead byte, which tells how long the character
    // should be. For "E2 82", back is 1 and the lead asks for 3 bytes: 1 + 1 < 3, so both bytes
    // go. With "AC" after them back is 2, and the text is returned whole.
    std::size_t end = bytes.size();
    std::size_t back = 0;
    while (end > 0 && back < 4 && (static_cast<unsigned char>(bytes[end - 1]) & 0xC0) == 0x80) {
        --end;
        ++back;
    }
    if (end > 0 && static_cast<unsigned char>(bytes[end - 1]) >= 0xC0) {
        const auto lead = static_cast<unsigned char>(bytes[end - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (back + 1 < length) return bytes.substr(0, end - 1);
    }
    return bytes;
}

bool IsBlank(const QString& text) {
    // An empty text is not blank: a CSV row with a name and nothing after the comma gets no
    // problem here.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Why an exception from the stream was raised, in the system's words where
// it carries them.
QString ReasonOf(const std::exception& exception) {
    if (const auto* failure = dynamic_cast<const std::ios_base::failure*>(&exception)) {
        // The code io_errc::stream only says that some stream failed, so what() is used then;
        // other codes carry the system's own message.
        const std::error_code code = failure->code();
        if (code && code != std::io_errc::stream) return QString::fromStdString(code.message());
    }
    return QString::fromLocal8Bit(exception.what());
}

}  // namespace

// One record as read: at most two fields kept, each at most
// kMaxListTextBytes long, with what was seen beyond.
struct CodeListReader::Record {
    std::array<std::string, 2> fields;
    std::array<std::uint64_t, 2> sizes{};  // bytes each field had, kept or not
    std::size_t count = 1;                 // fields read
    std::uint64_t line = 0;
    bool any = false;         // a byte read, the line break aside
    bool nul = false;         // a NUL byte in a field
    bool strayQuote = false;  // a quote in the middle of an unquoted field

    // Counts each byte of the first two fields but stores no more than kMaxListTextBytes: a text
    // of 6000 bytes keeps 5092 and has a size of 6000, which is how ReadRow knows that it was cut.
    // Bytes of further fields leave only the flags behind.
    void Add(char c) {
        any = true;
        nul = nul || c == '\0';
        if (count > fields.size()) return;
        std::string& field = fields[count - 1];
        ++sizes[count - 1];
        if (field.size() < kMaxListTextBytes) field += c;
    }
    void NextField() {
        // A comma alone makes the record a row of two empty fields, not an empty line.
        any = true;
        ++count;
    }
};

ListFormat ListFormatOf(const QString& file) {
    return file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? ListFormat::kCsv
                                                                      : ListFormat::kLines;
}

// The stream is held by reference and must outlive the reader.
CodeListReader::CodeListReader(std::istream& in, ListFormat format) : in_(in), format_(format) {}

QString CodeListReader::Error() const {
    // The reason is the mark of failure, here and in Next, so Fail must be given one that is not
    // empty.
    if (errorReason_.isEmpty()) return {};
    return Tr(QT_TRANSLATE_NOOP("CodeList", "line %1: %2; the rest of the list was not read"))
        .arg(errorLine_)
        .arg(errorReason_);
}

void CodeListReader::Fail(std::uint64_t line, QString reason) {
    errorLine_ = line;
    errorReason_ = std::move(reason);
}

// Reads the buffer directly, so an exception it raises reaches the catch in ReadRow; the stream's
// own functions would by default swallow it and set a flag. Bytes are returned as 0 to 255, which
// keeps the byte 0xFF apart from kEnd.
int CodeListReader::Get() {
    if (unreadAt_ < unread_.size()) return static_cast<unsigned char>(unread_[unreadAt_++]);
    return in_.rdbuf()->sbumpc();
}

int CodeListReader::Peek() {
    if (unreadAt_ < unread_.size()) return static_cast<unsigned char>(unread_[unreadAt_]);
    return in_.rdbuf()->sgetc();
}

// One record, with its fields unquoted (RFC 4180 in a CSV list); false at
// the end of the list, or when it cannot be read further.
bool CodeListReader::ReadRecord(Record& record) {
    // Taken before reading, since line breaks inside quotes move nextLine_ on: a record is known
    // by the line it starts on.
    record.line = nextLine_;
    bool quoted = false;          // inside a quoted field
    bool closed = false;          // after the closing quote of a field
    bool carriageReturn = false;  // the last byte in a quoted field was "\r"
    for (;;) {
        int next = Get();
        // The "\n" of a "\r\n" is dropped when the next record is read, so a row ended by "\r" is
        // returned without waiting for another byte.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (next == '\n') next = Get();
        }
        if (next == kEnd) {
            // A quote left open swallows the rest of the list, so the error names the line where
            // the record began, not the last one.
            if (quoted) {
                Fail(record.line, Tr(QT_TRANSLATE_NOOP("CodeList", "unterminated quote")));
                return false;
            }
            // A last line without a break is still a row; after a final break no byte was read,
            // and the list is over.
            return record.any;
        }
        const char c = static_cast<char>(next);
        if (quoted) {
            if (c == '"') {
                // Only the byte after it tells a doubled quote from a closing one: "a""b" in
                // quotes on both ends gives a"b.
                if (Peek() == '"') {
                    Get();
                    record.Add(c);
                } else {
                    quoted = false;
                    closed = true;
                }
            } else {
                // A "\r\n" inside quotes is one line: the "\r" counts and the "\n" after it does
                // not. Both bytes stay in the text.
                if (c == '\r' || (c == '\n' && !carriageReturn)) ++nextLine_;
                carriageReturn = c == '\r';
                record.Add(c);
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            ++nextLine_;
            skipLineFeed_ = c == '\r';
            return true;
        }
        // In a plain list commas and quotes are ordinary text.
        if (format_ == ListFormat::kCsv) {
            if (c == ',') {
                record.NextField();
                closed = false;
                continue;
            }
            // A quote opens a field only as its first byte. The count is tested before the size is
            // looked up, because sizes has no entry past the second field.
            const bool fieldStart = !closed && record.count <= record.fields.size() &&
                                    record.sizes[record.count - 1] == 0;
            if (c == '"' && fieldStart) {
                quoted = true;
                // Without this, a line holding just an empty quoted field would pass for an empty
                // line.
                record.any = true;
                continue;
            }
            // Catches both 5"x, a quote after the field has begun, and "a"b, text after the
            // closing quote. The byte is kept and reading goes on, so only this row is lost.
            if (c == '"' || closed) record.strayQuote = true;
        }
        record.Add(c);
    }
}

// Skips a byte order mark, and only a whole one.
void CodeListReader::SkipByteOrderMark() {
    // Each byte read goes into unread_, the one that does not match included, so that Get hands
    // them all out again. A list starting "EF BB 41" loses nothing; only the full three bytes are
    // cleared.
    for (const char c : kByteOrderMark) {
        const int next = Get();
        if (next == kEnd) break;
        unread_ += static_cast<char>(next);
        if (next != static_cast<unsigned char>(c)) break;
    }
    if (unread_ == kByteOrderMark) unread_.clear();
}

std::optional<CodeRow> CodeListReader::ReadRow() {
    for (;;) {
        // True for the first record alone, so a second "name,text" row further down is data, not a
        // header.
        const bool first = !started_;
        started_ = true;
        Record record;
        try {
            if (first) SkipByteOrderMark();
            if (!ReadRecord(record)) return std::nullopt;
        } catch (const std::exception& exception) {
            Fail(nextLine_, Tr(QT_TRANSLATE_NOOP("CodeList", "the list could not be read: %1"))
                                .arg(ReasonOf(exception)));
            return std::nullopt;
        }

        CodeRow row;
        row.line = record.line;
        row.empty = !record.any;
        // An empty line leaves before the field checks, and Next decides whether it is a row.
        if (row.empty) return row;
        const auto is = [](const std::string& field, std::string_view word) {
            // Trimmed as well as compared without case, so " Name , TEXT" is a header too.
            return QString::fromUtf8(field).trimmed().compare(
                       QLatin1StringView(word.data(), static_cast<qsizetype>(word.size())),
                       Qt::CaseInsensitive) == 0;
        };
        if (first && format_ == ListFormat::kCsv && record.count == 2 &&
            is(record.fields[0], "name") && is(record.fields[1], "text")) {
            continue;
        }
        // One field is the text. With three or more the first stands in as the text, but the row
        // has a problem in any case.
        const std::size_t textField = record.count == 2 ? 1 : 0;
        // A field cut at the limit may end inside a character. Without dropping that piece the
        // decoding would fail, and a row too long would have no text to show.
        const std::optional<QString> text = FromUtf8(WholeCharacters(record.fields[textField]));
        const std::optional<QString> name = record.count == 2
                                                ? FromUtf8(WholeCharacters(record.fields[0]))
                                                : std::optional<QString>(QString());
        if (text) row.text = *text;
        if (name) row.name = *name;
        // A row reports one problem, the first that applies. The size is tested before the
        // decoding result, so an overlong text is called too long whatever its bytes are.
        if (record.count > 2) {
            row.problem =
                Tr(QT_TRANSLATE_NOOP("CodeList", "%1 fields; a row holds a name and a text"))
                    .arg(record.count);
        } else if (record.nul) {
            row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "holds a NUL byte"));
        } else if (record.sizes[textField] > kMaxListTextBytes) {
            row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "too long for a QR Code (%1 bytes)"))
                              .arg(record.sizes[textField]);
        } else if (!text || !name) {
            row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "not UTF-8 text"));
        } else if (record.strayQuote) {
            row.problem = Tr(QT_TRANSLATE_NOOP(
                "CodeList",
                "a quote in the middle of a field (quote the whole field, doubling its quotes)"));
        } else if (IsBlank(row.text)) {
            row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "blank text (only spaces and tabs)"));
        }
        return row;
    }
}

std::optional<CodeRow> CodeListReader::Next() {
    if (emptyLines_ == 0 && held_) {
        std::optional<CodeRow> row = std::move(held_);
        held_.reset();
        return row;
    }
    while (emptyLines_ == 0 || !held_) {
        if (!errorReason_.isEmpty()) return std::nullopt;
        std::optional<CodeRow> row = ReadRow();
        if (!row) return std::nullopt;  // empty lines at the end are no rows
        if (!row->empty) {
            if (emptyLines_ == 0) return row;
            held_ = std::move(row);
            break;
        }
        if (emptyLines_++ == 0) emptyLine_ = row->line;
    }
    CodeRow empty;
    empty.line = emptyLine_++;
    --emptyLines_;
    return empty;
}
