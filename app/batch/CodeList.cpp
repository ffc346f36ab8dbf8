#include "CodeList.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <string_view>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

QString Tr(const char* text) { return QCoreApplication::translate("CodeList", text); }

// `bytes` as UTF-8; none when they are not.
std::optional<QString> FromUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

ListFormat ListFormatOf(const QString& file) {
    return file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? ListFormat::kCsv
                                                                      : ListFormat::kLines;
}

CodeListReader::CodeListReader(std::istream& in, ListFormat format) : in_(in), format_(format) {}

bool CodeListReader::ReadLine(std::string& bytes) {
    if (!std::getline(in_, bytes)) return false;
    ++nextLine_;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    return true;
}

// One record of RFC 4180, with its fields unquoted. Lenient where the RFC
// leaves no doubt what was meant: a quote inside an unquoted field, or text
// after a closing quote, is kept as it stands.
bool CodeListReader::ReadCsvRecord(std::vector<std::string>& fields) {
    std::streambuf& in = *in_.rdbuf();
    using Traits = std::streambuf::traits_type;
    fields.assign(1, std::string());
    if (Traits::eq_int_type(in.sgetc(), Traits::eof())) return false;

    bool quoted = false;          // inside a quoted field
    std::uint64_t quoteLine = 0;  // where it opened
    for (;;) {
        const Traits::int_type next = in.sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            if (quoted) {
                error_ = Tr(QT_TRANSLATE_NOOP("CodeList", "line %1: a quoted field is not closed"))
                             .arg(quoteLine);
                return false;
            }
            return true;
        }
        const char c = Traits::to_char_type(next);
        std::string& field = fields.back();
        if (quoted) {
            if (c == '"') {
                if (Traits::eq_int_type(in.sgetc(), Traits::to_int_type('"'))) {
                    in.sbumpc();
                    field += '"';
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++nextLine_;
                field += c;
            }
            continue;
        }
        switch (c) {
            case ',':
                fields.emplace_back();
                break;
            case '\n':
                ++nextLine_;
                if (!field.empty() && field.back() == '\r') field.pop_back();
                return true;
            case '"':
                if (field.empty()) {
                    quoted = true;
                    quoteLine = nextLine_;
                } else {
                    field += c;
                }
                break;
            default:
                field += c;
        }
    }
}

std::optional<CodeRow> CodeListReader::Next() {
    if (!error_.isEmpty()) return std::nullopt;
    const bool first = !started_;
    started_ = true;
    if (first && in_.rdbuf() != nullptr) {
        // Skips a byte order mark, and only a whole one.
        std::string start;
        for (const char c : kByteOrderMark) {
            if (in_.peek() != static_cast<unsigned char>(c)) break;
            start += static_cast<char>(in_.get());
        }
        if (start.size() != kByteOrderMark.size()) {
            for (auto it = start.rbegin(); it != start.rend(); ++it) in_.putback(*it);
        }
    }

    CodeRow row;
    row.line = nextLine_;
    std::vector<std::string> fields;
    if (format_ == ListFormat::kLines) {
        std::string bytes;
        if (!ReadLine(bytes)) {
            if (in_.bad()) error_ = Tr(QT_TRANSLATE_NOOP("CodeList", "the list could not be read"));
            return std::nullopt;
        }
        fields.push_back(std::move(bytes));
    } else {
        if (!ReadCsvRecord(fields)) {
            if (in_.bad()) error_ = Tr(QT_TRANSLATE_NOOP("CodeList", "the list could not be read"));
            return std::nullopt;
        }
        const auto is = [](const std::string& field, std::string_view word) {
            return QString::fromUtf8(field).trimmed().compare(
                       QLatin1StringView(word.data(), static_cast<qsizetype>(word.size())),
                       Qt::CaseInsensitive) == 0;
        };
        if (first && fields.size() == 2 && is(fields[0], "name") && is(fields[1], "text")) {
            return Next();
        }
    }

    if (fields.size() > 2) {
        row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "%1 fields; a row holds a name and a text"))
                          .arg(fields.size());
        return row;
    }
    const std::optional<QString> text = FromUtf8(fields.back());
    const std::optional<QString> name =
        fields.size() == 2 ? FromUtf8(fields.front()) : std::optional<QString>(QString());
    if (!text || !name) {
        row.problem = Tr(QT_TRANSLATE_NOOP("CodeList", "not UTF-8 text"));
        return row;
    }
    row.text = *text;
    row.name = *name;
    return row;
}
