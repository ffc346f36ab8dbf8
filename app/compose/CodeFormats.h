// The texts phone cameras recognise in a QR Code: a Wi-Fi network, a contact
// (vCard 3.0), an e-mail (mailto:), a text message (SMSTO:), a phone number
// (tel:), a place (geo:), an event (iCalendar VEVENT) and a web address. Each
// is made by one function of the fields a user fills in; none needs a widget.
//
// A composer either returns the text, or says why there is none (a latitude
// out of range, a required field left empty) in `problem`. Texts are Unicode:
// they go through the locale's character set as every text of the window
// does (ComposedText.h tells what that makes of them). Line breaks inside the
// vCard and the event are CR LF.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

struct ComposedCode {
    QString text{};     // empty when there is a problem
    QString problem{};  // why nothing was composed; empty when `text` is set
    QString note{};     // what the user should know about the text (a scheme added)
};

enum class WifiSecurity { kWpa, kWep, kNone };

struct WifiFields {
    QString ssid{};
    WifiSecurity security = WifiSecurity::kWpa;
    QString password{};  // ignored without security
    bool hidden = false;
};
// WIFI:T:WPA;S:<ssid>;P:<password>;H:true;; with \ ; , : and " escaped by a
// backslash; T:nopass and no P for an open network, no H for a visible one.
// Needs a name, and a password unless the network is open.
ComposedCode ComposeWifi(const WifiFields& fields);

struct ContactFields {
    QString givenName{};
    QString familyName{};
    QString organisation{};
    QString title{};
    QString phone{};
    QString email{};
    QString url{};
    QString street{};
    QString city{};
    QString region{};
    QString postcode{};
    QString country{};
    QString note{};
};
// A vCard 3.0 (RFC 2426): BEGIN, VERSION, N, FN, then ORG, TITLE, TEL, EMAIL,
// URL, ADR and NOTE for the fields filled in, END; text values with , ; \ and
// line breaks escaped; lines not folded. FN is the given and family names, or
// the organisation without them; needs one of the three. The note says how
// many characters the card's own lines add to the fields.
ComposedCode ComposeContact(const ContactFields& fields);

struct EmailFields {
    QString to{};  // one address, or several separated by commas
    QString subject{};
    QString body{};
};
// mailto:<to>?subject=…&body=… (RFC 6068), every character outside the
// unreserved ones (and the delimiters an address may hold) percent-encoded as
// UTF-8, line breaks in the body as %0D%0A; empty fields are left out. Needs
// an address.
ComposedCode ComposeEmail(const EmailFields& fields);

// SMSTO:<number>:<message>, the number as ComposePhone takes it.
ComposedCode ComposeSms(const QString& number, const QString& message);

// tel:<number> (RFC 3966): spaces, dashes, dots and brackets dropped, a
// leading + kept; the rest must be digits.
ComposedCode ComposePhone(const QString& number);

// geo:<lat>,<lon> (RFC 5870), the two numbers written with a dot and at most
// 7 decimals; latitude -90…90, longitude -180…180, as typed with a dot. A
// label is added as the query most map apps read: ?q=<lat>,<lon>(<label>),
// percent-encoded as UTF-8.
ComposedCode ComposePlace(const QString& latitude, const QString& longitude, const QString& label);

struct EventFields {
    QString summary{};
    QDateTime start{};  // with its time zone
    QDateTime end{};    // the same or later
    QString location{};
    bool utc = true;  // written in UTC; else in the start's time zone (TZID)
};
// BEGIN:VEVENT, SUMMARY, DTSTART, DTEND, LOCATION (when given), END:VEVENT,
// as calendars read it from a QR Code; text escaped as in the vCard. Needs a
// summary and valid times.
ComposedCode ComposeEvent(const EventFields& fields);

// The address as typed, with https:// in front (and a note saying so) when it
// names no scheme; spaces inside become %20.
ComposedCode ComposeWebAddress(const QString& address);
