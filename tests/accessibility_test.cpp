// What a screen reader learns of the window, through Qt's accessibility
// interfaces (the AT-SPI end-to-end case reads the same over D-Bus).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "FormTest.h"
#include "SampleTexts.h"

namespace {

using AccessibilityTest = FormTest;

QAccessibleInterface* Accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}
std::string Description(QWidget* widget) {
    return Accessible(widget)->text(QAccessible::Description).toStdString();
}

TEST_F(AccessibilityTest, WindowAndFieldsAreNamedAndKeepTheirTexts) {
    EXPECT_EQ(Accessible(form_.get())->role(), QAccessible::Window);
    EXPECT_EQ(Accessible(form_.get())->text(QAccessible::Name), "QR Code");
    const struct {
        QWidget* field;
        const char* name;
        const char* value;
    } cases[] = {
        {form_->Edit1, "Text to encode", kWebAddress.c_str()},
        {form_->ComboBox_PixelSize, "Pixel size", "8"},
        {form_->Button1, "Generate QR Code", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* const field = Accessible(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(QAccessible::Name).toStdString(), c.name);
        if (c.value != nullptr) {
            EXPECT_EQ(field->text(QAccessible::Value).toStdString(), c.value);
        }
    }
}

// The picture is an image named "QR Code" whose description says what it
// holds: nothing before the first picture and after one of size 0.
TEST_F(AccessibilityTest, PictureIsAnImageDescribedByWhatItHolds) {
    QAccessibleInterface* const picture = Accessible(form_->Image1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), "QR Code");
    EXPECT_TRUE(picture->state().focusable);
    EXPECT_TRUE(picture->state().hasPopup);
    QAccessibleImageInterface* const image = picture->imageInterface();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Description(form_->Image1), "");
    EXPECT_EQ(image->imageSize(), QSize());

    Show();
    const std::string initial =
        "QR Code of \"" + kWebAddress + "\", 49 × 49 modules at 8 pixels";
    EXPECT_EQ(Description(form_->Image1), initial);
    EXPECT_EQ(image->imageDescription().toStdString(), initial);
    EXPECT_EQ(image->imageSize(), QSize(392, 392));
    EXPECT_EQ(image->imagePosition(), form_->Image1->mapToGlobal(QPoint(0, 0)));

    const struct {
        const char* text;
        int itemIndex;
        const char* description;
    } cases[] = {
        {"A", 0, "QR Code of \"A\", 21 × 21 modules at 1 pixel"},
        {"say \"hi\"", 9, "QR Code of \"say \"hi\"\", 25 × 25 modules at 10 pixels"},
        {"%2%1", 1, "QR Code of \"%2%1\", 21 × 21 modules at 2 pixels"},
    };
    for (const auto& c : cases) {
        Generate(QString::fromUtf8(c.text), c.itemIndex);
        EXPECT_EQ(Description(form_->Image1), c.description);
    }

    form_->Edit1->SetText("typed, not yet encoded");
    EXPECT_EQ(Description(form_->Image1), std::end(cases)[-1].description);
    BackspaceInTheSizeField();
    EXPECT_EQ(Description(form_->Image1), "");
    EXPECT_EQ(image->imageDescription(), "");
}

// The description quotes the text as the picture holds it, in the character
// set of the locale: without LANG, ASCII with '?' for every other character.
TEST_F(AccessibilityTest, DescriptionQuotesTheTextInTheLocaleCharacterSet) {
    Show();
    const struct {
        const char* lang;  // null: none set
        const char* description;
    } cases[] = {
        {"C.UTF-8", "QR Code of \"한글\", 21 × 21 modules at 3 pixels"},
        {"ko_KR.EUC-KR", "QR Code of \"한글\", 21 × 21 modules at 3 pixels"},
        {nullptr, "QR Code of \"??\", 21 × 21 modules at 3 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang != nullptr ? c.lang : "no LANG");
        const ChildOutcome outcome = RunInChild([&] {
            for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(variable);
            if (c.lang != nullptr) setenv("LANG", c.lang, 1);
            std::setlocale(LC_ALL, "C");  // as a program starts
            std::setlocale(LC_ALL, "");   // and as it then sets it
            Generate(QString::fromUtf8("한글"), 2);
            std::fputs(Description(form_->Image1).c_str(), stdout);
        });
        EXPECT_EQ(outcome.exitStatus, 0);
        EXPECT_EQ(outcome.standardOutput, c.description);
    }
}

// The size box as a screen reader reads it: a combo box, editable, whose one
// child is the list of sizes 1 to 10, collapsed until "Show Menu" opens it,
// and whose value follows the size chosen.
TEST_F(AccessibilityTest, SizeBoxIsAComboBoxWithItsListOfSizes) {
    Show();
    QAccessibleInterface* const box = Accessible(form_->ComboBox_PixelSize);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    EXPECT_TRUE(box->state().editable);
    EXPECT_TRUE(box->state().expandable);
    EXPECT_FALSE(box->state().expanded);

    ASSERT_EQ(box->childCount(), 2) << "the list and the text field";
    QAccessibleInterface* const list = box->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(box->indexOfChild(list), 0);
    EXPECT_EQ(list->role(), QAccessible::List);
    QStringList sizes;
    for (int i = 0; i < list->childCount(); ++i) sizes << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(sizes, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    QAccessibleInterface* const field = box->child(1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(box->indexOfChild(field), 1);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    ASSERT_NE(field->textInterface(), nullptr);

    // The value, the item marked selected and the field's text follow the
    // size, typed or chosen; with no size there is no value and no item.
    const auto selected = [&] {
        QStringList marked;
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->state().selected) marked << list->child(i)->text(QAccessible::Name);
            // The hidden list's items never claim the focus the text has.
            EXPECT_FALSE(list->child(i)->state().focused) << i + 1;
        }
        return marked;
    };
    QAccessibleValueInterface* const value = box->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue(), 1);
    EXPECT_EQ(value->maximumValue(), 10);
    const struct {
        std::function<void()> act;
        QVariant value;
        QStringList marked;
        const char* text;
    } steps[] = {
        {[] {}, 8, {"8"}, "8"},
        {[&] { form_->ComboBox_PixelSize->SetItemIndex(2); }, 3, {"3"}, "3"},
        {[&] { value->setCurrentValue(5); }, 5, {"5"}, "5"},
        {[&] { BackspaceInTheSizeField(); }, QVariant(), {}, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        step.act();
        EXPECT_EQ(value->currentValue(), step.value);
        EXPECT_EQ(selected(), step.marked);
        QAccessibleTextInterface* const text = field->textInterface();
        EXPECT_EQ(text->text(0, text->characterCount()), step.text);
    }
    EXPECT_EQ(form_->ComboBox_PixelSize->ItemIndex(), -1);
    form_->ComboBox_PixelSize->SetItemIndex(7);

    QAccessibleActionInterface* const actions = box->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString showMenu = QAccessibleActionInterface::showMenuAction();
    ASSERT_TRUE(actions->actionNames().contains(showMenu));
    actions->doAction(showMenu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->state().expanded; }, 5000));
    actions->doAction(showMenu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->state().expanded; }, 5000));

    form_->ComboBox_PixelSize->SetItemIndex(2);
    EXPECT_EQ(box->text(QAccessible::Value), "3");
    EXPECT_EQ(box->text(QAccessible::Name), "Pixel size");
}

// Tab goes from the text to the button, the size and then the picture, which
// shows a frame around itself and not over its own pixels; its "Show Menu"
// action opens the menu a screen reader announces it has.
TEST_F(AccessibilityTest, PictureIsTheLastTabStopWithAFrameBesideItsPixels) {
    Show();
    QWidget* const order[] = {form_->Edit1, form_->Button1, form_->ComboBox_PixelSize,
                              form_->Image1, form_->Edit1};
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after Tab " << i;
    }

    const QRect image = form_->Image1->geometry();
    const QImage unfocused = form_->grab().toImage();
    form_->Image1->setFocus(Qt::TabFocusReason);
    const QImage focused = form_->grab().toImage();
    EXPECT_EQ(focused.copy(image), unfocused.copy(image)) << "the frame covers the picture";
    const QColor highlight = form_->palette().color(QPalette::Highlight);
    for (const QPoint outside :
         {image.topLeft() - QPoint(1, 1), image.bottomRight() + QPoint(1, 1)}) {
        EXPECT_EQ(focused.pixelColor(outside), highlight) << "no frame at " << outside.x();
        EXPECT_NE(unfocused.pixelColor(outside), highlight);
    }
    form_->Edit1->setFocus();
    EXPECT_NE(form_->grab().toImage().pixelColor(image.topLeft() - QPoint(1, 1)), highlight)
        << "the frame stays after the focus left";

    QAccessibleInterface* const picture = Accessible(form_->Image1);
    ASSERT_TRUE(picture->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    picture->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The six entries of the picture, a separator, Compose and Make Codes
    // from a List.
    EXPECT_EQ(menu->actions().size(), 9);
    menu->close();
}

}  // namespace
