/*
 * The dialog in which a user fills in the fields of one kind of code and sees the resulting text
 * at once. A change in an input runs Update, which has ComposePage compose the current page,
 * checks the text and shows the preview, the summary and the warnings. The results stay in
 * composed_ and check_, and accept puts that same text into the window's field without composing
 * again. OK therefore depends on the last Update, and each input widget has to be connected to it.
 */
#include "ComposeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeZone>

#include "Events.h"
#include "ui_ComposeDialog.h"

namespace {

// At 14:25 this is 15:00. At 23:40 addSecs carries over into the next day and gives 0:00.
QDateTime NextHour() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(3600);
}

}  // namespace

TComposeDialog::TComposeDialog(QWidget* window, QLineEdit* field)
    : QDialog(window), ui_(std::make_unique<Ui::TComposeDialog>()), field_(field) {
    ui_->setupUi(this);
    // The starting values are set before the signals are connected, so they cause no updates of
    // their own. The call at the end of the constructor composes once for all of them.
    ui_->eventStart->setDateTime(NextHour());
    ui_->eventEnd->setDateTime(NextHour().addSecs(3600));
    ui_->eventUtc->setText(
        tr("Times in &UTC (else in %1)").arg(QString::fromLatin1(QTimeZone::systemTimeZoneId())));

    // Every change composes again, inside the event fence.
    const auto update = [this] { Fenced([this] { Update(); }); };
    for (auto* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, update);
    for (auto* edit : findChildren<QPlainTextEdit*>()) {
        // Update writes the preview itself, so connecting it would make each update start another.
        if (edit != ui_->preview) connect(edit, &QPlainTextEdit::textChanged, this, update);
    }
    for (auto* box : findChildren<QComboBox*>()) {
        connect(box, &QComboBox::currentIndexChanged, this, update);
    }
    for (auto* box : findChildren<QCheckBox*>()) connect(box, &QCheckBox::toggled, this, update);
    for (auto* edit : findChildren<QDateTimeEdit*>()) {
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, update);
    }
    connect(ui_->buttons, &QDialogButtonBox::accepted, this,
            [this] { Fenced([this] { accept(); }); });
    Update();
}

TComposeDialog::~TComposeDialog() = default;

QString TComposeDialog::EntryText() { return tr("C&ompose…"); }

QKeySequence TComposeDialog::Shortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O); }

void TComposeDialog::Open(QWidget* window, QLineEdit* field) {
    auto* dialog = window->findChild<TComposeDialog*>(QString(), Qt::FindDirectChildrenOnly);
    // The window owns the dialog and keeps it, so the fields are still filled in when it is opened
    // again. `field` is used only when the dialog is made: later calls from the same window go on
    // writing to the first one, which has to live as long as the dialog is used.
    if (dialog == nullptr) dialog = new TComposeDialog(window, field);
    dialog->ui_->kind->setFocus(Qt::OtherFocusReason);
    // open() returns at once and blocks only the parent window; the result arrives through accept.
    dialog->open();
}

// Composes the page that is showing, and lists in `typed` the fields whose characters go into the
// code as they are. Update checks these against the system's character set, so a field that is
// percent-encoded or rewritten as plain digits is read without `line` or `plain`.
ComposedCode TComposeDialog::ComposePage(std::vector<NamedField>& typed) const {
    // A line edit's text as typed, and the field under its accessible name.
    const auto line = [&](const QLineEdit* edit) {
        typed.push_back({edit->accessibleName(), edit->text()});
        return edit->text();
    };
    const auto plain = [&](const QPlainTextEdit* edit) {
        typed.push_back({edit->accessibleName(), edit->toPlainText()});
        return edit->toPlainText();
    };
    switch (ui_->kind->currentIndex()) {
        case kWifi: {
            // In the order of the entries in the wifiSecurity box, which Update relies on too when
            // it tests for index 2. An entry added there needs one here. With nothing selected the
            // index is -1, which max turns into WPA.
            static constexpr WifiSecurity kSecurity[] = {WifiSecurity::kWpa, WifiSecurity::kWep,
                                                         WifiSecurity::kNone};
            const WifiSecurity security = kSecurity[std::max(0, ui_->wifiSecurity->currentIndex())];
            WifiFields fields{.ssid = line(ui_->wifiSsid),
                              .security = security,
                              .password = {},
                              .hidden = ui_->wifiHidden->isChecked()};
            // Read only when it is used, so that a password left in the disabled field causes no
            // character set warning.
            if (security != WifiSecurity::kNone) fields.password = line(ui_->wifiPassword);
            return ComposeWifi(fields);
        }
        case kContact:
            return ComposeContact({
                .givenName = line(ui_->contactGiven),
                .familyName = line(ui_->contactFamily),
                .organisation = line(ui_->contactOrganisation),
                .title = line(ui_->contactTitle),
                .phone = line(ui_->contactPhone),
                .email = line(ui_->contactEmail),
                .url = line(ui_->contactUrl),
                .street = line(ui_->contactStreet),
                .city = line(ui_->contactCity),
                .region = line(ui_->contactRegion),
                .postcode = line(ui_->contactPostcode),
                .country = line(ui_->contactCountry),
                .note = plain(ui_->contactNote),
            });
        case kEmail:
            // Percent-encoded as UTF-8: every character set holds the text.
            return ComposeEmail({.to = ui_->emailTo->text(),
                                 .subject = ui_->emailSubject->text(),
                                 .body = ui_->emailBody->toPlainText()});
        case kSms: {
            // Read in a statement of its own, because C++ does not fix the order in which
            // arguments are evaluated, and `typed` should list the number before the message.
            const QString number = line(ui_->smsNumber);
            return ComposeSms(number, plain(ui_->smsMessage));
        }
        case kPhone:
            return ComposePhone(line(ui_->phoneNumber));
        case kPlace:
            // None of the three goes into `typed`: the coordinates are written anew as ASCII, and
            // the label is percent-encoded.
            return ComposePlace(ui_->placeLatitude->text(), ui_->placeLongitude->text(),
                                ui_->placeLabel->text());
        case kEvent: {
            const QTimeZone zone = QTimeZone::systemTimeZone();
            // In the system's zone by its name (the edits give local time,
            // which Qt 6.5 on holds as a zone of its own).
            return ComposeEvent({.summary = line(ui_->eventSummary),
                                 .start = ui_->eventStart->dateTime().toTimeZone(zone),
                                 .end = ui_->eventEnd->dateTime().toTimeZone(zone),
                                 .location = line(ui_->eventLocation),
                                 .utc = ui_->eventUtc->isChecked()});
        }
        case kWeb:
        default:
            return ComposeWebAddress(line(ui_->webAddress));
    }
}

void TComposeDialog::Update() {
    std::vector<NamedField> typed;
    composed_ = ComposePage(typed);
    ui_->wifiPassword->setEnabled(ui_->wifiSecurity->currentIndex() !=
                                  2);  // not for an open network
    // The check is reset when there is no text. The version of an earlier text would otherwise
    // stay and keep OK enabled.
    check_ = composed_.text.isEmpty() ? ComposedTextCheck{} : CheckComposedText(composed_.text);

    QString shown = composed_.text;
    // Works on a copy: the preview shows plain line feeds, while composed_.text keeps the CR LF
    // that the vCard and the event need.
    ui_->preview->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QStringList warnings;
    if (!composed_.problem.isEmpty()) {
        // A missing or wrong field is reported before a refusal by the check, which only runs when
        // there is a text. The last branch reads check_.version without testing it, so a check
        // that refuses nothing has to carry a version.
        ui_->summary->setText(composed_.problem);
    } else if (!check_.refusal.isEmpty()) {
        ui_->summary->setText(check_.refusal);
    } else {
        ui_->summary->setText(tr("%n bytes in this system's character set; a code of version %1 "
                                 "at level H.",
                                 nullptr, static_cast<int>(check_.bytes.size()))
                                  .arg(*check_.version));
    }
    // With a problem there is no code for the characters to be lost from, so only the problem is
    // shown.
    if (!composed_.text.isEmpty()) {
        for (const NamedField& field : FieldsTheLocaleChanges(typed)) {
            warnings << tr("%1 becomes \"%2\": this system's character set lacks some of its "
                           "characters.")
                            .arg(field.name, field.value);
        }
    }
    if (!composed_.note.isEmpty()) warnings << composed_.note;
    ui_->warnings->setText(warnings.join(u'\n'));
    ui_->warnings->setVisible(!warnings.isEmpty());
    // The version is set only for a text that passed the check, so this one test covers empty
    // fields, wrong values and refused texts alike.
    ui_->buttons->button(QDialogButtonBox::Ok)->setEnabled(check_.version.has_value());
}

void TComposeDialog::accept() {
    // The same condition as for the OK button, repeated because accept can also be called without
    // it. The dialog then stays open and the field is untouched.
    if (!check_.version) return;
    // As a paste puts it: Ctrl+Z brings the old text back.
    field_->selectAll();
    // Replaces the selection as one edit. setText would clear the field's undo history.
    field_->insert(composed_.text);
    QDialog::accept();
    // Comes after the dialog has closed, so that closing it cannot move the focus away again.
    field_->setFocus(Qt::OtherFocusReason);
}
