/*
 * Builds the text of a QR Code from the fields a user typed, one composer for each kind of code. A
 * composer first checks what it needs and returns through Problem at the first thing that fails,
 * or else assembles the text and returns it through Text, at times with a note. The helpers at the
 * top hold the rules the formats differ in: which characters take a backslash, which are
 * percent-encoded, and how numbers, times and line breaks are written. Nothing is kept between
 * calls, so the composers can be called in any order.
 */
#include "CodeFormats.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace {

// Gives the free functions of this file a tr() with a translation context of its own.
struct CodeFormats {
    Q_DECLARE_TR_FUNCTIONS(CodeFormats)
};

ComposedCode Problem(const QString& problem) {
    return {.text = {}, .problem = problem, .note = {}};
}
ComposedCode Text(const QString& text, const QString& note = {}) {
    return {.text = text, .problem = {}, .note = note};
}

// Every line break (CR LF, LF or CR) as one `lineBreak`.
QString WithLineBreaks(QString text, const QString& lineBreak) {
    // CR LF has to go first: replaced on its own, its CR would become a second LF, and one break
    // would come out as two. An empty lineBreak removes the breaks and joins the lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), lineBreak);
    return text;
}

// Puts a backslash before each character that has a meaning in the WIFI: syntax, so that the
// network name a;b is written a\;b and does not end its field early.
QString EscapeWifi(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\' || c == u';' || c == u',' || c == u':' || c == u'"') escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// A TEXT value of a vCard or iCalendar: \ ; , escaped, line breaks as \n.
QString EscapeText(const QString& value) {
    QString escaped;
    // With the breaks made a single LF first, a CR LF gives one \n and not two. The value "a,b",
    // CR LF, "c" comes out as a\,b\nc, where \n is a backslash and a letter, so the property stays
    // on one line.
    for (const QChar c : WithLineBreaks(value, QStringLiteral("\n"))) {
        if (c == u'\n') {
            escaped += QLatin1String("\\n");
            continue;
        }
        if (c == u'\\' || c == u';' || c == u',') escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Percent-encodes `value` as UTF-8, keeping the unreserved characters of
// RFC 3986 and those in `keep`.
QString PercentEncoded(const QString& value, const QByteArray& keep) {
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(keep));
}

// The number with its visual separators dropped; none when something other
// than digits is left after an optional leading +.
std::optional<QString> PhoneNumber(const QString& typed) {
    // "+49 30-12.34" gives "+49301234". The + counts only in front: "49+30" is refused, as are an
    // empty text and a lone "+".
    QString number;
    for (const QChar c : typed) {
        if (c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c.isSpace()) continue;
        number += c;
    }
    const qsizetype digitsFrom = number.startsWith(u'+') ? 1 : 0;
    if (number.size() == digitsFrom) return std::nullopt;
    for (qsizetype i = digitsFrom; i < number.size(); ++i) {
        // Compared with the ASCII digits, because QChar::isDigit would also let digits of other
        // scripts through.
        if (number[i] < u'0' || number[i] > u'9') return std::nullopt;
    }
    return number;
}

// A coordinate typed with a dot, within [-limit, limit], written with at most
// 7 decimals (about a centimetre) and no trailing zeros.
std::optional<QString> Coordinate(const QString& typed, double limit) {
    bool ok = false;
    // The C locale reads the dot as the decimal point whatever the user's own locale does.
    const double value = QLocale::c().toDouble(typed.trimmed(), &ok);
    // The isfinite test is needed for NaN, which compares false with both limits and would
    // otherwise count as in range.
    if (!ok || !std::isfinite(value) || value < -limit || value > limit) return std::nullopt;
    // Fixed notation puts a dot in every number, and the zeros are only chopped back to it: 10
    // becomes "10.0000000", then "10." and "10", never "1". 52.5 ends as "52.5".
    QString written = QString::number(value, 'f', 7);
    while (written.endsWith(u'0')) written.chop(1);
    if (written.endsWith(u'.')) written.chop(1);
    // A tiny negative such as -0.00000001 rounds to "-0.0000000" and is trimmed to "-0".
    if (written == QLatin1String("-0")) written = QStringLiteral("0");
    return written;
}

// Gives either DTSTART:20300102T090000Z or, for the same instant in a zone one hour ahead,
// DTSTART;TZID=<zone id>:20300102T100000. The second form takes the clock time and the zone from
// `time` itself, so the caller has to bring it into the zone it wants named.
QString EventTime(const QString& property, const QDateTime& time, bool utc) {
    if (utc) {
        return property + u':' + time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    }
    return property + QLatin1String(";TZID=") + QString::fromLatin1(time.timeZone().id()) + u':' +
           time.toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

}  // namespace

ComposedCode ComposeWifi(const WifiFields& fields) {
    if (fields.ssid.isEmpty()) return Problem(CodeFormats::tr("The network needs a name (SSID)."));
    if (fields.security != WifiSecurity::kNone && fields.password.isEmpty()) {
        return Problem(CodeFormats::tr("A network with WPA or WEP needs its password."));
    }
    QString text = QStringLiteral("WIFI:T:");
    switch (fields.security) {
        case WifiSecurity::kWpa:
            text += QLatin1String("WPA");
            break;
        case WifiSecurity::kWep:
            text += QLatin1String("WEP");
            break;
        case WifiSecurity::kNone:
            text += QLatin1String("nopass");
            break;
    }
    text += QLatin1String(";S:") + EscapeWifi(fields.ssid) + u';';
    // A password left over from a secured network is not written for an open one.
    if (fields.security != WifiSecurity::kNone) {
        text += QLatin1String("P:") + EscapeWifi(fields.password) + u';';
    }
    if (fields.hidden) text += QLatin1String("H:true;");
    // Each field ends with its own semicolon, and the one added here closes the whole code:
    // WIFI:T:WPA;S:Home;P:a\;b;; for the password a;b.
    return Text(text + u';');
}

ComposedCode ComposeContact(const ContactFields& f) {
    QString formatted = f.givenName;
    // The space goes in only between two names, so that a single name has none before or after it.
    if (!f.givenName.isEmpty() && !f.familyName.isEmpty()) formatted += u' ';
    formatted += f.familyName;
    // The organisation stands in for the displayed name only. The N line then holds nothing but
    // its separators.
    if (formatted.isEmpty()) formatted = f.organisation;
    if (formatted.isEmpty()) {
        return Problem(CodeFormats::tr("A contact needs a name or an organisation."));
    }
    const QString crlf = QStringLiteral("\r\n");
    QString card = QLatin1String("BEGIN:VCARD") + crlf + QLatin1String("VERSION:3.0") + crlf;
    // Counts the characters as typed, before escaping. The backslashes that EscapeText adds
    // therefore fall into the number the note gives at the end.
    qsizetype fieldsLength = 0;
    const auto line = [&](const char* name, const QString& value) {
        card += QLatin1String(name) + u':' + value + crlf;
    };
    // Writes an optional property, and leaves out the whole line when its value is empty.
    const auto text = [&](const char* name, const QString& value) {
        if (value.isEmpty()) return;
        fieldsLength += value.size();
        line(name, EscapeText(value));
    };
    // Written even when both names are empty, since vCard 3.0 requires N as well as FN. The three
    // semicolons at the end stand for the empty additional names, prefixes and suffixes.
    line("N", EscapeText(f.familyName) + u';' + EscapeText(f.givenName) + QLatin1String(";;;"));
    fieldsLength += f.givenName.size() + f.familyName.size();
    line("FN", EscapeText(formatted));
    text("ORG", f.organisation);
    text("TITLE", f.title);
    text("TEL", f.phone);
    text("EMAIL", f.email);
    // A URI, on one line, escaped as text: readers undo the escapes in
    // every value, and an unescaped comma would end the address for some.
    text("URL", WithLineBreaks(f.url, {}).trimmed());
    const QString address[] = {f.street, f.city, f.region, f.postcode, f.country};
    QString adr = QStringLiteral(";;");  // post office box, extended address
    bool anyAddress = false;
    for (const QString& part : address) {
        // Compares addresses, not texts, to find the first element, so `part` has to stay a
        // reference. Empty parts keep their separator, because readers go by position: a city Ulm
        // and a country Germany alone give ;;;Ulm;;;Germany.
        if (&part != &address[0]) adr += u';';
        adr += EscapeText(part);
        fieldsLength += part.size();
        anyAddress = anyAddress || !part.isEmpty();
    }
    if (anyAddress) line("ADR", adr);
    text("NOTE", f.note);
    card += QLatin1String("END:VCARD") + crlf;
    return Text(card, CodeFormats::tr("The card's own lines add %n characters to the fields.",
                                      nullptr, static_cast<int>(card.size() - fieldsLength)));
}

ComposedCode ComposeEmail(const EmailFields& fields) {
    const QString to = fields.to.trimmed();
    if (to.isEmpty()) return Problem(CodeFormats::tr("An e-mail needs an address."));
    // An address keeps @ and the delimiters RFC 6068 lets it hold as they are.
    QString text = QLatin1String("mailto:") + PercentEncoded(to, "@!$'()*+,;:");
    // Collected first, so that the ? comes before whichever field is the first and & only between
    // two: the subject "Hi there" and the body "ok" give ?subject=Hi%20there&body=ok, and a body
    // alone gives ?body=ok.
    QStringList headers;
    // In a header field, & = ? # and / would end or change it.
    const QByteArray keep = "!$'()*+,;:@";
    if (!fields.subject.isEmpty()) {
        // A subject is a single header line, so its breaks become spaces, while the body keeps its
        // own as CR LF.
        headers << QLatin1String("subject=") +
                       PercentEncoded(WithLineBreaks(fields.subject, QStringLiteral(" ")), keep);
    }
    if (!fields.body.isEmpty()) {
        headers << QLatin1String("body=") +
                       PercentEncoded(WithLineBreaks(fields.body, QStringLiteral("\r\n")), keep);
    }
    if (!headers.isEmpty()) text += u'?' + headers.join(u'&');
    return Text(text);
}

ComposedCode ComposeSms(const QString& number, const QString& message) {
    const std::optional<QString> written = PhoneNumber(number);
    if (!written) {
        return Problem(CodeFormats::tr("A phone number is digits, with an optional + in front."));
    }
    // The message comes last and goes in as typed, without escapes. A colon in it does no harm to
    // a reader that ends the number at the first colon after the prefix.
    return Text(QLatin1String("SMSTO:") + *written + u':' + message);
}

ComposedCode ComposePhone(const QString& number) {
    const std::optional<QString> written = PhoneNumber(number);
    if (!written) {
        return Problem(CodeFormats::tr("A phone number is digits, with an optional + in front."));
    }
    return Text(QLatin1String("tel:") + *written);
}

ComposedCode ComposePlace(const QString& latitude, const QString& longitude, const QString& label) {
    const std::optional<QString> lat = Coordinate(latitude, 90);
    if (!lat) {
        return Problem(CodeFormats::tr("The latitude must be a number from -90 to 90."));
    }
    const std::optional<QString> lon = Coordinate(longitude, 180);
    if (!lon) {
        return Problem(CodeFormats::tr("The longitude must be a number from -180 to 180."));
    }
    // Built from the rewritten numbers, so that the point and the query below name the same place
    // to the last digit.
    const QString point = *lat + u',' + *lon;
    QString text = QLatin1String("geo:") + point;
    const QString name = WithLineBreaks(label, QStringLiteral(" ")).trimmed();
    if (!name.isEmpty()) {
        // The brackets are missing from the kept characters because they delimit the label here:
        // "Mill (old)" becomes (Mill%20%28old%29).
        text += QLatin1String("?q=") + point + u'(' + PercentEncoded(name, "!$'*+,;:@") + u')';
    }
    return Text(text);
}

ComposedCode ComposeEvent(const EventFields& f) {
    if (f.summary.trimmed().isEmpty()) return Problem(CodeFormats::tr("An event needs a summary."));
    if (!f.start.isValid() || !f.end.isValid()) {
        return Problem(CodeFormats::tr("An event needs a start and an end."));
    }
    // QDateTime compares instants, so the order holds even when the two times are in different
    // zones. An event may end at the moment it starts.
    if (f.end < f.start) return Problem(CodeFormats::tr("The event ends before it starts."));
    const QString crlf = QStringLiteral("\r\n");
    QString text = QLatin1String("BEGIN:VEVENT") + crlf;
    text += QLatin1String("SUMMARY:") + EscapeText(f.summary) + crlf;
    text += EventTime(QStringLiteral("DTSTART"), f.start, f.utc) + crlf;
    // The end is moved into the start's zone, so that both lines name the same TZID. With utc set
    // this changes nothing, as EventTime converts to UTC anyway.
    text += EventTime(QStringLiteral("DTEND"), f.end.toTimeZone(f.start.timeZone()), f.utc) + crlf;
    if (!f.location.isEmpty()) text += QLatin1String("LOCATION:") + EscapeText(f.location) + crlf;
    return Text(text + QLatin1String("END:VEVENT") + crlf);
}

ComposedCode ComposeWebAddress(const QString& address) {
    // Breaks are removed and not turned into spaces, so an address pasted over two lines grows
    // together again.
    QString text = WithLineBreaks(address, {}).trimmed();
    if (text.isEmpty()) return Problem(CodeFormats::tr("A web address is needed."));
    text.replace(QLatin1Char(' '), QLatin1String("%20"));
    // A scheme is letters, digits, + - . after a letter, then a colon; and
    // "example.org:8080" names a host and a port, not a scheme.
    const qsizetype colon = text.indexOf(u':');
    // indexOf gives -1 when there is no colon, which leaves `scheme` false and skips both checks
    // below.
    bool scheme = colon > 0 && text[0].isLetter() && text[0].unicode() < 0x80;
    for (qsizetype i = 1; scheme && i < colon; ++i) {
        const QChar c = text[i];
        scheme =
            c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
    }
    if (scheme && !text.mid(colon + 1).startsWith(QLatin1String("//"))) {
        scheme = !text.left(colon).contains(u'.') &&
                 !(colon + 1 < text.size() && text[colon + 1].isDigit());
    }
    if (scheme) return Text(text);
    return Text(QLatin1String("https://") + text,
                CodeFormats::tr("https:// was added in front: the address named no scheme."));
}
