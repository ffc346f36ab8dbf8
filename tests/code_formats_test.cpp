// The texts of the kinds of code (Wi-Fi, contact, e-mail, ...), composed from
// ordinary and awkward fields, each read back from its QR Code by ZXing; the
// vCards and events read by vobject, a reader of our own; what the locale's
// character set makes of a text; and the kinds recognised in codes read in.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "AnsiText.h"
#include "BmpBytes.h"
#include "CodeFormats.h"
#include "CodeKinds.h"
#include "ComposedText.h"
#include "QrDecode.h"
#include "QrImage.h"

namespace {

// Sets the locale the C library converts in, as the environment gives it at
// start-up, for the test's lifetime.
class Locale {
public:
    // The empty name makes setlocale read the environment, so LC_ALL has to be set first.
    explicit Locale(const char* name) {
        setenv("LC_ALL", name, 1);
        std::setlocale(LC_ALL, "");
    }
    // Ends in a fixed state, LC_ALL unset and the "C" locale, whatever was there before. Lifetimes
    // must therefore not overlap: the end of an inner object would also end the locale of an outer
    // one.
    ~Locale() {
        unsetenv("LC_ALL");
        std::setlocale(LC_ALL, "C");
    }
};

// The text's bytes in the locale, as the window encodes them, drawn as our
// picture and read back by ZXing.
void ExpectReadsBack(const QString& text) {
    // Depends on the locale in force, so the caller must hold a Locale whose character set has the
    // text's characters; otherwise the bytes compared below would hold replacements.
    const std::string bytes = ToAnsiString(text);
    ComposeResult composed = TryComposeQrBitmap(bytes.c_str(), 2);
    // Guards the dereference below. An assertion in a helper returns from the helper only, so the
    // calling test goes on with its next row.
    ASSERT_TRUE(composed.bitmap) << "no symbol";
    const std::optional<std::string> read = DecodeQrBmp(BmpBytes(*composed.bitmap));
    ASSERT_TRUE(read) << "ZXing found no code";
    // Compares bytes, not characters, so a change of encoding on the way would be noticed.
    EXPECT_EQ(*read, bytes);
}

struct Row {
    const char* name;
    ComposedCode code;
    QString text;  // expected; empty when a problem is expected
    bool noted = false;
};

void ExpectRows(std::initializer_list<Row> rows) {
    // The rows are arguments and were composed before this locale was set. It governs the encoding
    // and reading back, not the composing.
    const Locale utf8("C.UTF-8");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.code.text.toStdString(), row.text.toStdString());
        // Text and problem exclude each other: a refused code has an empty text and says why, and
        // a composed one has no problem. A note may accompany a good text, so it is checked by
        // itself.
        EXPECT_EQ(row.code.problem.isEmpty(), !row.text.isEmpty())
            << row.code.problem.toStdString();
        EXPECT_EQ(row.code.note.isEmpty(), !row.noted);
        // A refused row has no text to draw.
        if (!row.text.isEmpty()) ExpectReadsBack(row.code.text);
    }
}

// "Café" takes 5 bytes in UTF-8, the space 1 and the two Hangul 3 each: 12 bytes for 7 characters,
// so counting characters instead of bytes would show.
const QString kCafe = QString::fromUtf8("Café 한국");

TEST(CodeFormats, Wifi) {
    ExpectRows({
        {"ordinary", ComposeWifi({.ssid = "Guest", .password = "letmein1"}),
         "WIFI:T:WPA;S:Guest;P:letmein1;;"},
        {"every escape", ComposeWifi({.ssid = R"(a\b;c,d:e"f)", .password = R"(;,:"\)"}),
         R"(WIFI:T:WPA;S:a\\b\;c\,d\:e\"f;P:\;\,\:\"\\;;)"},
        {"WEP, hidden",
         ComposeWifi(
             {.ssid = "Lab", .security = WifiSecurity::kWep, .password = "12345", .hidden = true}),
         "WIFI:T:WEP;S:Lab;P:12345;H:true;;"},
        {"open: no password",
         ComposeWifi({.ssid = "Café", .security = WifiSecurity::kNone, .password = "ignored"}),
         "WIFI:T:nopass;S:Café;;"},
        {"non-ASCII", ComposeWifi({.ssid = kCafe, .password = kCafe}),
         "WIFI:T:WPA;S:" + kCafe + ";P:" + kCafe + ";;"},
        {"no name", ComposeWifi({.ssid = "", .password = "x"}), ""},
        {"WPA without a password", ComposeWifi({.ssid = "Guest"}), ""},
    });
}

// `object` as compact JSON, its keys in order, for a readable comparison.
std::string Json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The fields vobject reads from `text`, as JSON; a failure when it reads none.
std::string ReadByVobject(const QString& text) {
    // The folder is removed when this object goes out of scope, so it has to outlive the Python
    // process that reads the file.
    QTemporaryDir dir;
    const QString file = dir.filePath("code.txt");
    {
        // The inner block closes the stream, so the bytes are on their way to the file system
        // before Python opens it. Binary mode keeps the CRLF line ends, which are part of the
        // format.
        std::ofstream out(file.toStdString(), std::ios::binary);
        const QByteArray bytes = text.toUtf8();
        out.write(bytes.constData(), bytes.size());
    }
    // Debian's vobject is for the system's Python.
    const std::string command =
        "/usr/bin/python3 " QRBMP_READ_CALENDAR_CARD " " + file.toStdString() + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Reads to the end before the pipe is closed; closing it early could break the script off
    // while it still writes. Error output comes through the same pipe, so a Python traceback
    // appears in the failure message.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    // Parsed and written again, so that spacing and the order of keys match what Json() makes of
    // the expected object. Output that is no JSON object becomes {} and fails the comparison.
    return Json(QJsonDocument::fromJson(QByteArray::fromStdString(output)).object());
}

bool HaveVobject() { return std::system("/usr/bin/python3 -c 'import vobject' 2>/dev/null") == 0; }

// A missing module counts as a failure when CI is set to something other than empty, "0" or
// "false", and as a skip elsewhere. A CI run thus cannot pass quietly without these checks.
void NeedVobject() {
    if (HaveVobject()) return;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) != "" && std::string(ci) != "0" &&
        std::string(ci) != "false") {
        FAIL() << "python3-vobject is not installed (CI is set, so not skipped)";
    }
    GTEST_SKIP() << "python3-vobject is not installed";
}

// CRLF has to be replaced first; the other way round, its carriage return alone would become a
// line feed and each break would turn into two.
QString Lf(QString text) { return text.replace("\r\n", "\n").replace('\r', '\n'); }

TEST(CodeFormats, Contact) {
    // The region is left empty to show that its place in the address is kept, and the note mixes
    // CRLF with LF, which must both come out as \n.
    const ContactFields full{.givenName = "Jane",
                             .familyName = "Doe",
                             .organisation = "Doe, Sons; Co.",
                             .title = R"(Head \ Chief)",
                             .phone = "+82 2 123 4567",
                             .email = "jane@example.org",
                             .url = "https://example.org/?a=1,2;b",
                             .street = "1 Main St; Unit 2",
                             .city = "Seoul",
                             .region = "",
                             .postcode = "04524",
                             .country = "Korea",
                             .note = "line one\r\nline two\nthree"};
    const QString crlf = "\r\n";
    // FN is the given and family names joined, or the organisation when there is no name; a phone
    // number alone is refused. N keeps its five parts and ADR its seven even when they are empty,
    // because their meaning lies in their position.
    ExpectRows({
        {"every field, every escape", ComposeContact(full),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nFN:Jane Doe\r\n"
         "ORG:Doe\\, Sons\\; Co.\r\nTITLE:Head \\\\ Chief\r\nTEL:+82 2 123 4567\r\n"
         "EMAIL:jane@example.org\r\nURL:https://example.org/?a=1\\,2\\;b\r\n"
         "ADR:;;1 Main St\\; Unit 2;Seoul;;04524;Korea\r\nNOTE:line one\\nline two\\nthree\r\n"
         "END:VCARD\r\n",
         true},
        {"organisation only", ComposeContact({.organisation = "ACME"}),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:ACME\r\nORG:ACME\r\nEND:VCARD\r\n", true},
        {"family name only, non-ASCII", ComposeContact({.familyName = "홍길동", .city = kCafe}),
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:홍길동;;;;\r\nFN:홍길동\r\nADR:;;;" + kCafe +
             ";;;\r\nEND:VCARD\r\n",
         true},
        {"no name", ComposeContact({.phone = "123"}), ""},
    });
    // The card for ACME has 64 characters, line ends included, and the field typed in has 4. The
    // name appears a second time as FN, and that copy counts among the card's own 60.
    EXPECT_EQ(ComposeContact({.organisation = "ACME"}).note.toStdString(),
              "The card's own lines add 60 characters to the fields.");

    NeedVobject();
    for (const ContactFields& f : {full, ContactFields{.familyName = "홍길동", .city = kCafe}}) {
        SCOPED_TRACE(f.familyName.toStdString());
        // The family name comes first, as in the card's N line. Trimming removes the space that is
        // left when there is no given name.
        QJsonObject expected{{"n", QJsonArray{f.familyName, f.givenName}},
                             {"fn", (f.givenName + " " + f.familyName).trimmed()}};
        // A field left empty has no line in the card, so no key may be expected for it. The breaks
        // become line feeds because the card's \n is read back as one.
        const auto add = [&](const char* key, const QString& value) {
            if (!value.isEmpty()) expected[key] = Lf(value);
        };
        add("title", f.title);
        add("tel", f.phone);
        add("email", f.email);
        add("url", f.url);
        add("note", f.note);
        // One element, although the organisation holds a comma and a semicolon: had the semicolon
        // not been escaped, the reader would split the name there.
        if (!f.organisation.isEmpty()) expected["org"] = QJsonArray{f.organisation};
        // Expected without a condition, since both contacts have at least a city.
        expected["adr"] = QJsonArray{f.street, f.city, f.region, f.postcode, f.country};
        EXPECT_EQ(ReadByVobject(ComposeContact(f).text), Json(expected));
    }
}

TEST(CodeFormats, Email) {
    // Spaces become %20 and not '+', which a mail program would show as a plus sign. A single line
    // feed in the body is sent as %0D%0A, the line break of e-mail. The comma between two
    // addresses stays as it is, because it separates them.
    ExpectRows({
        {"address only", ComposeEmail({.to = " info@example.org "}), "mailto:info@example.org"},
        {"two addresses, subject and body",
         ComposeEmail({.to = "a@example.org,b@example.org",
                       .subject = "Hi & bye = 100% #1?",
                       .body = "Line 1\nLine 2/3"}),
         "mailto:a@example.org,b@example.org?subject=Hi%20%26%20bye%20%3D%20100%25%20%231%3F"
         "&body=Line%201%0D%0ALine%202%2F3"},
        {"non-ASCII, as UTF-8", ComposeEmail({.to = "kim@example.org", .body = "Café 한"}),
         "mailto:kim@example.org?body=Caf%C3%A9%20%ED%95%9C"},
        {"no address", ComposeEmail({.subject = "x"}), ""},
    });
}

TEST(CodeFormats, SmsAndPhone) {
    // Spaces, brackets, hyphens and dots are dropped from a number, and '+' is taken only at its
    // start and with digits after it. The message needs no escaping for its colon: it is whatever
    // follows the second one.
    ExpectRows({
        {"SMS: separators dropped, colons kept", ComposeSms("+1 (555) 123-4567", "Meet at 10:30"),
         "SMSTO:+15551234567:Meet at 10:30"},
        {"SMS: no message", ComposeSms("112", ""), "SMSTO:112:"},
        {"SMS: non-ASCII", ComposeSms("010-1234-5678", "안녕 Café"), "SMSTO:01012345678:안녕 Café"},
        {"SMS: letters in the number", ComposeSms("555-CALL", "x"), ""},
        {"phone: + kept", ComposePhone("+49 30 1234-5678"), "tel:+493012345678"},
        {"phone: local", ComposePhone("(030) 12.34"), "tel:0301234"},
        {"phone: + only", ComposePhone(" + "), ""},
        {"phone: + inside", ComposePhone("12+34"), ""},
    });
}

TEST(CodeFormats, Place) {
    // The limits themselves are allowed. 90.0000001 still differs from 90 at the seventh decimal,
    // so rounding does not bring it back into range. 37.566535999 rounds to 37.5665360, and the
    // last zero is dropped. With a label, the coordinates are repeated in the query.
    ExpectRows({
        {"ordinary", ComposePlace("48.2082", "16.3738", ""), "geo:48.2082,16.3738"},
        {"limits", ComposePlace("-90", "180", ""), "geo:-90,180"},
        {"rounded to 7 decimals, -0", ComposePlace(" 37.566535999 ", "-0.0", ""),
         "geo:37.566536,0"},
        {"label, percent-encoded", ComposePlace("37.5665", "126.978", "Café (서울)"),
         "geo:37.5665,126.978?q=37.5665,126.978(Caf%C3%A9%20%28%EC%84%9C%EC%9A%B8%29)"},
        {"latitude over 90", ComposePlace("90.0000001", "0", ""), ""},
        {"longitude under -180", ComposePlace("0", "-180.5", ""), ""},
        {"a comma for the dot", ComposePlace("48,2", "16", ""), ""},
        {"not a number", ComposePlace("nan", "16", ""), ""},
    });
}

TEST(CodeFormats, Event) {
    const QTimeZone seoul("Asia/Seoul");
    // Seoul is nine hours ahead of UTC, so 19:30 is written as 10:30 with a Z. The end, 5,400
    // seconds or 90 minutes later, is 12:00 in UTC and 21:00 in Seoul.
    const QDateTime start(QDate(2027, 3, 1), QTime(19, 30), seoul);
    const EventFields meeting{.summary = "Review; plans, \\ notes\nday 2",
                              .start = start,
                              .end = start.addSecs(5400),
                              .location = "Room 3, 서울",
                              .utc = true};
    // The same event in its own time zone and without a place, which shows that an empty location
    // leaves out its line altogether.
    EventFields zoned = meeting;
    zoned.utc = false;
    zoned.location.clear();
    ExpectRows({
        {"in UTC, escapes", ComposeEvent(meeting),
         "BEGIN:VEVENT\r\nSUMMARY:Review\\; plans\\, \\\\ notes\\nday 2\r\n"
         "DTSTART:20270301T103000Z\r\nDTEND:20270301T120000Z\r\n"
         "LOCATION:Room 3\\, 서울\r\nEND:VEVENT\r\n"},
        {"in the start's time zone, no place", ComposeEvent(zoned),
         "BEGIN:VEVENT\r\nSUMMARY:Review\\; plans\\, \\\\ notes\\nday 2\r\n"
         "DTSTART;TZID=Asia/Seoul:20270301T193000\r\nDTEND;TZID=Asia/Seoul:20270301T210000\r\n"
         "END:VEVENT\r\n"},
        {"no summary", ComposeEvent({.summary = " ", .start = start, .end = start}), ""},
        {"ends before it starts",
         ComposeEvent({.summary = "x", .start = start, .end = start.addSecs(-1)}), ""},
    });

    NeedVobject();
    for (const EventFields& f : {meeting, zoned}) {
        SCOPED_TRACE(f.utc ? "UTC" : "zoned");
        // Both events are expected in UTC: the zoned one has to name the same instant once vobject
        // has applied its TZID.
        QJsonObject expected{{"summary", Lf(f.summary)},
                             {"dtstart", f.start.toUTC().toString("yyyy-MM-ddTHH:mm:ss+00:00")},
                             {"dtend", f.end.toUTC().toString("yyyy-MM-ddTHH:mm:ss+00:00")}};
        if (!f.location.isEmpty()) expected["location"] = f.location;
        EXPECT_EQ(ReadByVobject(ComposeEvent(f).text), Json(expected));
    }
}

TEST(CodeFormats, WebAddress) {
    // "localhost:8080" and "example.org:8080/x" look like a scheme before a colon, so a port must
    // not be mistaken for one. An added https is mentioned in a note; a scheme already there, such
    // as ftp, is kept without one. The space is encoded, while Hangul stays readable.
    ExpectRows({
        {"no scheme: https added", ComposeWebAddress("www.example.org/a b"),
         "https://www.example.org/a%20b", true},
        {"host and port: https added", ComposeWebAddress("example.org:8080/x"),
         "https://example.org:8080/x", true},
        {"localhost and port", ComposeWebAddress("localhost:8080"), "https://localhost:8080", true},
        {"http kept", ComposeWebAddress(" http://example.org "), "http://example.org"},
        {"another scheme kept", ComposeWebAddress("ftp://example.org/f"), "ftp://example.org/f"},
        {"non-ASCII path", ComposeWebAddress("example.org/카페"), "https://example.org/카페", true},
        {"empty", ComposeWebAddress("  "), ""},
    });
}

TEST(ComposedText, BytesVersionAndRefusal) {
    const Locale utf8("C.UTF-8");
    ComposedTextCheck check = CheckComposedText(kCafe);
    EXPECT_EQ(check.bytes, kCafe.toStdString());
    EXPECT_EQ(check.version, 2);  // 12 bytes: version 1 holds 7 at level H
    EXPECT_TRUE(check.refusal.isEmpty());

    // A Wi-Fi text of exactly the most a code holds, and one byte more.
    const QString frame = "WIFI:T:WPA;S:x;P:;;";
    // The frame has 19 characters, which leaves 1,273 - 19 = 1,254 for the password. 'p' is one
    // byte and needs no escape, so characters and bytes agree here.
    const QString password(static_cast<qsizetype>(kMostBytesAtLevelH) - frame.size(), u'p');
    const QString longest = ComposeWifi({.ssid = "x", .password = password}).text;
    check = CheckComposedText(longest);
    EXPECT_EQ(check.bytes.size(), kMostBytesAtLevelH);
    // 40 is the largest version there is.
    EXPECT_EQ(check.version, 40);
    ExpectReadsBack(longest);
    check = CheckComposedText(ComposeWifi({.ssid = "x", .password = password + u'p'}).text);
    // No version is the sign of a refusal; the message then gives the byte count.
    EXPECT_FALSE(check.version);
    EXPECT_EQ(check.refusal.toStdString(), "1274 bytes: a QR Code at level H holds at most 1,273.");
    // Counted in the set's bytes, not in characters: 425 Hangul are 1,275 bytes.
    check = CheckComposedText(QString(425, QChar(0xD55C)));
    EXPECT_EQ(check.bytes.size(), 1275u);
    EXPECT_FALSE(check.version);
}

// Each kind at the most a code holds, one field filled to the last byte:
// taken, and read back whole; one byte more is refused.
TEST(ComposedText, EachKindAtTheLongest) {
    const Locale utf8("C.UTF-8");
    const QDateTime start(QDate(2027, 3, 1), QTime(19, 30), QTimeZone("Asia/Seoul"));
    const struct {
        const char* name;
        // std::function and not a plain pointer, because the event's lambda captures `start`.
        std::function<ComposedCode(const QString&)> compose;  // of a field of that text
        QChar filler;
    } kinds[] = {
        {"Wi-Fi", [](const QString& f) { return ComposeWifi({.ssid = "x", .password = f}); }, u'p'},
        {"contact", [](const QString& f) { return ComposeContact({.givenName = "A", .note = f}); },
         u'n'},
        {"e-mail",
         [](const QString& f) { return ComposeEmail({.to = "a@example.org", .body = f}); }, u'b'},
        {"text message", [](const QString& f) { return ComposeSms("+1", f); }, u'm'},
        {"phone", [](const QString& f) { return ComposePhone(f); }, u'5'},
        {"place", [](const QString& f) { return ComposePlace("1", "2", f); }, u'l'},
        {"event",
         [&](const QString& f) {
             return ComposeEvent({.summary = f, .start = start, .end = start, .utc = true});
         },
         u's'},
        {"web address", [](const QString& f) { return ComposeWebAddress("https://e.org/" + f); },
         u'w'},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The frame is measured, not written down: compose with one filler and take that one away.
        // With an empty field this would go wrong, since an e-mail leaves out its body key and a
        // phone number is refused. Each filler is one byte and is not escaped, so the text grows
        // by one byte per character; "tel:" takes 4, which leaves 1,269 digits.
        const qsizetype frame = kind.compose(QString(kind.filler)).text.size() - 1;
        const QString longest =
            kind.compose(QString(static_cast<qsizetype>(kMostBytesAtLevelH) - frame, kind.filler))
                .text;
        const ComposedTextCheck check = CheckComposedText(longest);
        EXPECT_EQ(check.bytes.size(), kMostBytesAtLevelH);
        EXPECT_TRUE(check.refusal.isEmpty()) << check.refusal.toStdString();
        ExpectReadsBack(longest);
        const QString over =
            kind.compose(
                    QString(static_cast<qsizetype>(kMostBytesAtLevelH) - frame + 1, kind.filler))
                .text;
        // The bytes are still given in full for a text that is refused, here 1,274.
        EXPECT_EQ(CheckComposedText(over).bytes.size(), kMostBytesAtLevelH + 1);
        EXPECT_FALSE(CheckComposedText(over).version);
    }
}

TEST(ComposedText, FieldsTheLocaleCannotHold) {
    const std::vector<NamedField> fields{{"Network name", kCafe}, {"Password", "plain"}};
    {
        // In a block of its own, so that this locale has ended before the UTF-8 one below begins.
        const Locale c("C");
        const auto changed = FieldsTheLocaleChanges(fields);
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].name, "Network name");
        // One '?' for each character and not for each byte: é gives one, the two Hangul give two,
        // and the space between stays. The plain password is not reported, as it comes through
        // unchanged.
        EXPECT_EQ(changed[0].value, "Caf? ??");
        EXPECT_EQ(CheckComposedText(kCafe).bytes, "Caf? ??");
    }
    const Locale utf8("C.UTF-8");
    EXPECT_TRUE(FieldsTheLocaleChanges(fields).empty());
}

TEST(CodeKinds, Recognised) {
    const QTimeZone seoul("Asia/Seoul");
    const QDateTime start(QDate(2027, 3, 1), QTime(19, 30), seoul);
    // Many texts come from the composers, so a change in how they write a kind shows up here. The
    // others are written by hand for forms the composers do not make: lower case, line feeds
    // alone, folded lines, parameters and an event inside a calendar. In the folded card the break
    // and one space go, and the second space remains, hence "Kim Lee". A name of 50 characters is
    // cut to 39 and an ellipsis, 40 together.
    const struct {
        const char* name;
        QString text;
        QString kind;
    } cases[] = {
        {"Wi-Fi, escaped", ComposeWifi({.ssid = "Café;1", .password = "x"}).text,
         "Wi-Fi network 'Café;1'"},
        {"Wi-Fi, name after an escaped ;S:", R"(WIFI:T:WPA;P:a\;S:b;S:Real;;)",
         "Wi-Fi network 'Real'"},
        {"Wi-Fi, lower case", "wifi:S:home;;", "Wi-Fi network 'home'"},
        {"contact", ComposeContact({.givenName = "Jane", .familyName = "Doe, Jr."}).text,
         "Contact 'Jane Doe, Jr.'"},
        {"contact, folded, LF", "BEGIN:VCARD\nVERSION:3.0\nFN;CHARSET=UTF-8:Kim\n  Lee\nEND:VCARD",
         "Contact 'Kim Lee'"},
        {"contact without FN", "BEGIN:VCARD\r\nEND:VCARD", "Contact"},
        {"e-mail", ComposeEmail({.to = "a@example.org", .subject = "x"}).text,
         "E-mail to 'a@example.org'"},
        {"text message", ComposeSms("+123", "hi:there").text, "Text message to '+123'"},
        {"phone", ComposePhone("+1 555").text, "Phone number '+1555'"},
        {"place with a label", ComposePlace("1.5", "-2", "x").text, "Place 1.5,-2"},
        {"place with parameters", "geo:1,2;u=35", "Place 1,2"},
        {"event", ComposeEvent({.summary = "Launch", .start = start, .end = start}).text,
         "Event 'Launch'"},
        {"event in a calendar", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Party\r\nEND:VEVENT",
         "Event 'Party'"},
        {"web address", "https://example.org", "Web address 'https://example.org'"},
        {"a long name, cut", ComposeWifi({.ssid = QString(50, u'n'), .password = "x"}).text,
         "Wi-Fi network '" + QString(39, u'n') + QChar(0x2026) + "'"},
        {"free text", "Hello, world", ""},
        {"a word that begins like one", "telephone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty description means that no kind was recognised. "telephone" gives one, because
        // "tel" without its colon is just the start of a word.
        EXPECT_EQ(DescribeCodeKind(c.text).toStdString(), c.kind.toStdString());
    }
}

}  // namespace
