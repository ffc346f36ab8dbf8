// Reading a code into the window where the decoder module is missing (this
// test is built into a folder of its own, where none is found): the note
// says that reading is not available, not that the picture holds no code.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "CodeIntake.h"
#include "FormTest.h"
#include "Notice.h"
#include "SampleTexts.h"

namespace {

class NoDecoderTest : public FormTest {};

TEST_F(NoDecoderTest, APictureWithACodeSaysReadingIsNotAvailable) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString("a code", 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    const int module = 6, side = (code->width + 8) * module;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + 4) * module, (y + 4) * module, module, module, Qt::black);
            }
        }
    }
    painter.end();

    Show();
    form_->Edit1->SetText(QString::fromStdString(kWebAddress));
    QApplication::clipboard()->setImage(picture);
    auto* const intake = form_->Edit1->findChild<TCodeIntake*>();
    QSignalSpy done(intake, &TCodeIntake::ReadingDone);
    QTest::keyClick(form_->Edit1, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(NoticeShown().toStdString(), "Reading QR Codes in is not available in this build");
    EXPECT_EQ(form_->Edit1->Text().toStdString(), kWebAddress);
}

}  // namespace
