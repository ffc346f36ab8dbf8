// The compose dialog in the window: opened by its key, a page filled, OK
// puts the text into the field as a paste does, and only Enter makes the
// picture; what it shows before OK; Cancel; the last kind kept.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "AnsiText.h"
#include "ComposeDialog.h"
#include "FormTest.h"

namespace {

// The dialog's control of that name (as ComposeDialog.ui names it).
template <class T>
T* Find(const TComposeDialog* dialog, const char* name) {
    T* const control = dialog->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << "no control " << name;
    return control;
}

// Runs each test with the form shown and a UTF-8 locale, so that byte counts and the bytes in
// pictures are the same on every machine. A test that needs another locale sets it before it calls
// Open().
class ComposeDialogTest : public FormTest {
protected:
    void SetUp() override {
        // The variable has to be set first: setlocale with an empty name takes the locale from the
        // environment. Both come before the base SetUp, so the form starts under this locale.
        setenv("LC_ALL", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "");
        FormTest::SetUp();
        Show();
        // Read after Show(), so a later comparison covers only what the test itself did.
        before_ = ReadOutputFile();
    }
    void TearDown() override {
        FormTest::TearDown();
        unsetenv("LC_ALL");
        // "C" is the locale every program starts in, so the next test inherits neither this one
        // nor one that a test set for itself.
        std::setlocale(LC_ALL, "C");
    }

    // Opens the dialog with its key, as a user does from the text field.
    TComposeDialog* Open() {
        // keyClick delivers the key before it returns, so the dialog must already be visible on
        // the next line. It is looked up as a descendant of the form.
        QTest::keyClick(form_->Edit1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        auto* const dialog = form_->findChild<TComposeDialog*>();
        EXPECT_TRUE(dialog != nullptr && dialog->isVisible()) << "the key opened no dialog";
        return dialog;
    }
    QPushButton* Ok(TComposeDialog* dialog) {
        return Find<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok);
    }

    std::vector<std::uint8_t> before_;
};

TEST_F(ComposeDialogTest, OkFillsTheFieldAsAPasteAndEnterMakesThePicture) {
    ASSERT_NE(Entry("Compose…"), nullptr);
    // Open() types Ctrl+Shift+O literally; this ties the menu entry to the shortcut the dialog
    // class declares.
    EXPECT_EQ(Entry("Compose…")->shortcut(), TComposeDialog::Shortcut());
    const QString typed = form_->Edit1->text();
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QLineEdit>(dialog, "wifiSsid")->setText("Café; Guest");
    QTest::keyClicks(Find<QLineEdit>(dialog, "wifiPassword"), "p:w\"d");
    // Inside a value the characters ; : and " get a backslash, so that they are not taken for the
    // format's own separators: p:w"d becomes p\:w\"d.
    const QString wifi = R"(WIFI:T:WPA;S:Café\; Guest;P:p\:w\"d;;)";
    EXPECT_EQ(Find<QPlainTextEdit>(dialog, "preview")->toPlainText(), wifi);
    // The text has 37 characters, and é takes two bytes in UTF-8, hence 38. Level H holds 34 bytes
    // in version 4 and 44 in version 5, so version 5 is the smallest that fits.
    EXPECT_EQ(Find<QLabel>(dialog, "summary")->text().toStdString(),
              "38 bytes in this system's character set; a code of version 5 at level H.");
    QTest::keyClick(dialog, Qt::Key_Return);  // OK, the default button
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form_->Edit1->text(), wifi);
    EXPECT_EQ(ReadOutputFile(), before_) << "composing made a picture";

    // A single undo must restore the whole old text, so OK has to replace it in one undoable step.
    QTest::keyClick(form_->Edit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Edit1->text(), typed) << "Ctrl+Z did not bring the old text back";
    // Puts the composed text back, so that Enter encodes it and not the restored one.
    form_->Edit1->redo();
    PressEnter();
    EXPECT_EQ(Written().text, ToAnsiString(wifi));
}

TEST_F(ComposeDialogTest, ContactLineBreaksReachThePicture) {
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(dialog, "kind")->setCurrentIndex(TComposeDialog::kContact);
    Find<QLineEdit>(dialog, "contactGiven")->setText("Jane");
    Find<QPlainTextEdit>(dialog, "contactNote")->setPlainText("two\nlines");
    const QString card = dialog->Composed().text;
    // Two kinds of line break meet here: the card's own lines end in CR LF, while the break typed
    // in the note becomes a backslash and the letter n.
    ASSERT_TRUE(card.contains("\r\nNOTE:two\\nlines\r\n"));
    EXPECT_TRUE(Find<QLabel>(dialog, "warnings")->text().contains("add 62 characters"));
    Ok(dialog)->click();
    PressEnter();
    // The card went through Edit1 on its way to the picture, so this fails if the field drops or
    // changes a CR LF. toStdString gives UTF-8, which is also the fixture's character set.
    EXPECT_EQ(Written().text, card.toStdString());
}

TEST_F(ComposeDialogTest, CancelLeavesTheFieldAndTheKindIsKept) {
    const QString typed = form_->Edit1->text();
    TComposeDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(dialog, "kind")->setCurrentIndex(TComposeDialog::kPlace);
    Find<QLineEdit>(dialog, "placeLatitude")->setText("48.2");
    Find<QLineEdit>(dialog, "placeLongitude")->setText("16.37");
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form_->Edit1->text(), typed);
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Find<QComboBox>(dialog, "kind")->currentIndex(), TComposeDialog::kPlace);
    // The visible page has to follow the restored kind, not just the combo box.
    EXPECT_EQ(Find<QStackedWidget>(dialog, "pages")->currentWidget(),
              Find<QWidget>(dialog, "placePage"));
    // The coordinates are not typed again, so the fields must have survived Cancel along with the
    // kind.
    EXPECT_EQ(dialog->Composed().text, "geo:48.2,16.37");
}

TEST_F(ComposeDialogTest, ProblemsAndTooLongTextsKeepOkDisabled) {
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(dialog, "kind")->setCurrentIndex(TComposeDialog::kPlace);
    // 91 is just past the limit and 0 is a valid longitude, so the latitude is the only problem to
    // report.
    Find<QLineEdit>(dialog, "placeLatitude")->setText("91");
    Find<QLineEdit>(dialog, "placeLongitude")->setText("0");
    EXPECT_FALSE(Ok(dialog)->isEnabled());
    EXPECT_EQ(Find<QLabel>(dialog, "summary")->text().toStdString(),
              "The latitude must be a number from -90 to 90.");

    Find<QComboBox>(dialog, "kind")->setCurrentIndex(TComposeDialog::kWeb);
    // The address is 20 characters and the filler 1,253, together exactly the 1,273 bytes that
    // fit; the next step adds one more.
    Find<QLineEdit>(dialog, "webAddress")->setText("https://example.org/" + QString(1253, u'x'));
    EXPECT_TRUE(Ok(dialog)->isEnabled()) << "1,273 bytes fit";
    Find<QLineEdit>(dialog, "webAddress")
        ->setText(Find<QLineEdit>(dialog, "webAddress")->text() + u'x');
    EXPECT_FALSE(Ok(dialog)->isEnabled());
    EXPECT_EQ(Find<QLabel>(dialog, "summary")->text().toStdString(),
              "1274 bytes: a QR Code at level H holds at most 1,273.");
    const QString typed = form_->Edit1->text();
    // Calling accept() directly goes round the disabled button, so the dialog itself has to refuse
    // the text.
    dialog->accept();
    EXPECT_EQ(form_->Edit1->text(), typed) << "a refused text reached the field";
}

TEST_F(ComposeDialogTest, AFieldTheLocaleCannotHoldIsNamed) {
    // Replaces the fixture's UTF-8 locale before the dialog opens; TearDown puts things back.
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "");
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(dialog, "wifiSecurity")->setCurrentIndex(2);  // open network
    Find<QLineEdit>(dialog, "wifiSsid")->setText(QString::fromUtf8("카페 Café"));
    EXPECT_FALSE(Find<QLineEdit>(dialog, "wifiPassword")->isEnabled());
    // Each character that is lost becomes one question mark, whatever its length in UTF-8: 카페
    // gives two and é gives one.
    EXPECT_EQ(Find<QLabel>(dialog, "warnings")->text().toStdString(),
              "Network name becomes \"?? Caf?\": this system's character set lacks some of its "
              "characters.");
    EXPECT_EQ(dialog->Check().bytes, "WIFI:T:nopass;S:?? Caf?;;");
    // A lossy text is only warned about; it does not block OK as a problem or an excess length
    // does.
    EXPECT_TRUE(Ok(dialog)->isEnabled());
}

// The event's times, as typed in local time: in UTC, or named by the
// system's zone.
TEST_F(ComposeDialogTest, EventTimesInUtcOrTheSystemsZone) {
    // tzset makes the C library read TZ again, and this is done before the dialog opens.
    setenv("TZ", "Asia/Seoul", 1);
    tzset();
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Find<QComboBox>(dialog, "kind")->setCurrentIndex(TComposeDialog::kEvent);
    Find<QLineEdit>(dialog, "eventSummary")->setText("Launch");
    Find<QDateTimeEdit>(dialog, "eventStart")->setDateTime({QDate(2027, 3, 1), QTime(19, 30)});
    Find<QDateTimeEdit>(dialog, "eventEnd")->setDateTime({QDate(2027, 3, 1), QTime(21, 0)});
    const QString text = dialog->Composed().text;
    // The box is never ticked here, so the first text also shows that UTC is the default.
    Find<QCheckBox>(dialog, "eventUtc")->setChecked(false);
    const QString zoned = dialog->Composed().text;
    unsetenv("TZ");
    tzset();
    // Seoul is nine hours ahead of UTC: 19:30 becomes 10:30 and 21:00 becomes 12:00, with a Z at
    // the end.
    EXPECT_TRUE(text.contains("\r\nDTSTART:20270301T103000Z\r\nDTEND:20270301T120000Z\r\n"))
        << text.toStdString();
    EXPECT_TRUE(
        zoned.contains("\r\nDTSTART;TZID=Asia/Seoul:20270301T193000\r\n"
                       "DTEND;TZID=Asia/Seoul:20270301T210000\r\n"))
        << zoned.toStdString();
}

// Every field has a name a screen reader reads and a label whose letter
// reaches it from the keyboard.
TEST_F(ComposeDialogTest, EveryFieldIsNamedAndHasAKey) {
    TComposeDialog* const dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The widgets that a label with an & in its text names as its buddy, which is what makes the
    // label's letter move the focus there.
    QSet<QWidget*> labelled;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() != nullptr && label->text().contains(u'&')) labelled << label->buddy();
    }
    for (QWidget* const field : dialog->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(field) ||
                           qobject_cast<QPlainTextEdit*>(field) ||
                           qobject_cast<QComboBox*>(field) || qobject_cast<QDateTimeEdit*>(field);
        // A check box carries its own text, so it needs an accessible name but no separate label.
        if (!input && !qobject_cast<QCheckBox*>(field)) continue;
        if (field->parentWidget() != nullptr && qobject_cast<QComboBox*>(field->parentWidget())) {
            continue;  // a combo box's own line edit
        }
        // A date field's inner line edit is skipped for the same reason as a combo box's.
        // qobject_cast gives null for a null parent.
        if (qobject_cast<QDateTimeEdit*>(field->parentWidget())) continue;
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty());
        if (input) {
            EXPECT_TRUE(labelled.contains(field)) << "no label with a key";
        }
    }
}

}  // namespace
