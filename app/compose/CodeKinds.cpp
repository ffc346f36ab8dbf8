/*
 * Reads a code's text back far enough to name it in a short note. DescribeCodeKind picks the kind
 * by the text's prefix, takes out the one value that identifies it and puts that into a translated
 * phrase. WifiField and Property undo the backslash escapes of their formats, and Decoded the
 * percent-encoding of an address. Nothing is validated: a damaged text still gets the kind its
 * prefix names, with whatever value was found.
 */
#include "CodeKinds.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

struct CodeKinds {
    Q_DECLARE_TR_FUNCTIONS(CodeKinds)
};

constexpr qsizetype kLongestName = 40;

// `name` quoted, cut to kLongestName characters.
QString Quoted(QString name) {
    // The ellipsis counts towards the limit: a name of 50 characters keeps its first 39, and one
    // of exactly 40 is left whole.
    if (name.size() > kLongestName) name = name.left(kLongestName - 1) + QChar(0x2026);
    return u'\'' + name + u'\'';
}

// The value of the Wi-Fi field `key` (S, P, T, H), unescaped: the fields
// after WIFI: end at each ';' no backslash escapes.
QString WifiField(const QString& text, QChar key) {
    QString field;
    for (qsizetype i = 5; i < text.size(); ++i) {  // after WIFI:
        if (text[i] == u';') {
            // For S in WIFI:T:WPA;S:a\;b;; the first field, T:WPA, does not match and is cleared,
            // and the second has become S:a;b and returns a;b. A field with no closing semicolon
            // is not found.
            if (field.size() >= 2 && field[0] == key && field[1] == u':') return field.mid(2);
            field.clear();
            continue;
        }
        // Steps over the backslash and adds the next character at once, so an escaped semicolon is
        // never tested as the end of a field.
        if (text[i] == u'\\' && i + 1 < text.size()) ++i;
        field += text[i];
    }
    return {};
}

// The value of the vCard or iCalendar property `name` (parameters skipped),
// with its text escapes undone; empty when there is none.
QString Property(const QString& text, const QString& name) {
    // Long lines may be folded, a break followed by a space continuing the line before. They are
    // joined before the split, or a long value would be cut at its first fold.
    QString unfolded = text;
    unfolded.replace(QLatin1String("\r\n "), QString()).replace(QLatin1String("\n "), QString());
    for (QStringView line : QStringView(unfolded).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        const QStringView head = line.left(colon);
        // Parameters end the name at a semicolon, so FN;CHARSET=UTF-8:Jane matches FN. Without
        // one, indexOf gives -1, and left(-1) keeps the whole head.
        if (head.left(head.indexOf(u';')).compare(name, Qt::CaseInsensitive) != 0) continue;
        QString value;
        const QStringView raw = line.mid(colon + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                ++i;
                // An escaped line break becomes a space, which keeps the description on one line.
                // Any other escaped character stands for itself.
                value += (raw[i] == u'n' || raw[i] == u'N') ? QChar(u' ') : raw[i];
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return {};
}

QString Decoded(QStringView text) { return QUrl::fromPercentEncoding(text.toString().toUtf8()); }

}  // namespace

QString DescribeCodeKind(const QString& text) {
    const auto starts = [&](const char* prefix) {
        return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    if (starts("WIFI:"))
        return CodeKinds::tr("Wi-Fi network %1").arg(Quoted(WifiField(text, u'S')));
    if (starts("BEGIN:VCARD")) {
        const QString name = Property(text, QStringLiteral("FN"));
        return name.isEmpty() ? CodeKinds::tr("Contact")
                              : CodeKinds::tr("Contact %1").arg(Quoted(name));
    }
    if (starts("BEGIN:VEVENT") ||
        (starts("BEGIN:VCALENDAR") && text.contains(QLatin1String("BEGIN:VEVENT")))) {
        const QString summary = Property(text, QStringLiteral("SUMMARY"));
        return summary.isEmpty() ? CodeKinds::tr("Event")
                                 : CodeKinds::tr("Event %1").arg(Quoted(summary));
    }
    if (starts("mailto:")) {
        const QStringView rest = QStringView(text).mid(7);
        // Without a ? the index is -1 and left returns all of the rest, so a bare address needs no
        // case of its own. The cuts at the colon and semicolon further down rely on the same.
        return CodeKinds::tr("E-mail to %1").arg(Quoted(Decoded(rest.left(rest.indexOf(u'?')))));
    }
    if (starts("SMSTO:")) {
        const QStringView rest = QStringView(text).mid(6);
        return CodeKinds::tr("Text message to %1")
            .arg(Quoted(rest.left(rest.indexOf(u':')).toString()));
    }
    if (starts("tel:")) return CodeKinds::tr("Phone number %1").arg(Quoted(text.mid(4)));
    if (starts("geo:")) {
        const QStringView rest = QStringView(text).mid(4);
        // Two cuts leave only the coordinates: geo:1,2;u=5?q=x gives 1,2;u=5 and then 1,2.
        const QStringView point = rest.left(rest.indexOf(u'?'));
        return CodeKinds::tr("Place %1").arg(point.left(point.indexOf(u';')).toString());
    }
    if (starts("https://") || starts("http://")) {
        return CodeKinds::tr("Web address %1").arg(Quoted(text));
    }
    return {};
}
