// A main window in a fresh home (see TempHome), and the requests a user
// makes of it, for the tests of the window and of what sits beside it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "ErrorBox.h"
#include "Main.h"
#include "QrDecode.h"
#include "TempHome.h"

class FormTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        form_.reset(new TForm1(nullptr));
    }
    void TearDown() override {
        form_.reset();
        TempHome::TearDown();
    }

    // Shows the window, which makes the first picture, and waits until it is active.
    void Show() {
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    void PressEnter() { QTest::keyClick(form_->Edit1, Qt::Key_Return); }
    // Enter with `text` in the edit box and item `itemIndex` chosen.
    void Generate(const QString& text, int itemIndex) {
        form_->ComboBox_PixelSize->SetItemIndex(itemIndex);
        form_->Edit1->SetText(text);
        PressEnter();
    }
    // Backspace at the end of the size field, which asks for a picture of size
    // 0; answers the error box that follows and returns its text.
    QString BackspaceInTheSizeField() {
        TComboBox* const size = form_->ComboBox_PixelSize;
        size->lineEdit()->end(false);
        return AnswerErrorBox([&] { QTest::keyClick(size, Qt::Key_Backspace); });
    }

    // The entry of the picture's menu with that text, its mnemonic's '&' left
    // out; null, and a failure, when there is none.
    QAction* Entry(const QString& entry) const {
        for (QAction* const action : form_->findChildren<QAction*>()) {
            if (QString(action->text()).remove('&') == entry) return action;
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
        return nullptr;
    }
    void Trigger(const QString& entry) {
        if (QAction* const action = Entry(entry)) action->trigger();
    }
    // Opens the picture's menu as the menu key does; null when none opens.
    QMenu* OpenMenu() {
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, form_->Image1->mapToGlobal(at));
        QApplication::sendEvent(form_->Image1, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // The text and the side of the picture in the output file.
    struct Picture {
        std::optional<std::string> text;
        std::int32_t side = 0;
    };
    Picture Written() const {
        const auto file = ReadOutputFile();
        Picture picture;
        if (file.size() < 54) return picture;
        std::memcpy(&picture.side, file.data() + 18, sizeof picture.side);
        picture.text = DecodeQrBmp(file);
        return picture;
    }

    TFormPtr<TForm1> form_;
};
