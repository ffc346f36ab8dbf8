// Reading QR Codes in on Windows: a code drawn with libqrencode, saved in each
// file type a user drops (Qt's PNG and BMP readers are built in; JPEG and GIF
// are image format plugins, which a Qt built without them lacks), and read
// back through the program's loader and ZXing.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <string>

#include "CodeReading.h"
#include "GifBytes.h"

namespace {

// The code of `text` at level M, `module` pixels a module, with a quiet zone
// of four modules, black on white.
QImage Drawn(const std::string& text, int module) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) return {};
    const int margin = 4;
    const int side = (code->width + 2 * margin) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + margin) * module, (y + margin) * module, module, module,
                                 Qt::black);
            }
        }
    }
    return image;
}

TEST(CodeReadingTest, ReadsACodeFromEachFileType) {
    const std::string text = "Read in on Windows: https://example.org/?q=1";
    const QImage picture = Drawn(text, 6);
    ASSERT_FALSE(picture.isNull());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* type : {"png", "jpg", "bmp", "gif"}) {
        SCOPED_TRACE(type);
        const QString file = folder.filePath(QString("code.") + type);
        if (QString(type) == "gif") {
            QFile gif(file);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(Gif(picture));
        } else {
            ASSERT_TRUE(picture.save(file, nullptr, 90)) << "Qt cannot write " << type;
        }
        // What the window looks at before it reads a dropped file.
        EXPECT_TRUE(QImageReader(file).canRead());
        const CodeReading reading = ReadQrCodeFile(file);
        EXPECT_TRUE(reading.available);
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.found, 1);
        EXPECT_EQ(reading.bytes, text);
        EXPECT_EQ(reading.text.toStdString(), text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Image format plugins are found through the application's library paths.
    QCoreApplication application(argc, argv);
    // --write TEXT FILE: the code of TEXT as a picture file of the type its
    // name says, for the end-to-end cases to read in.
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        return Drawn(argv[2], 6).save(QString::fromLocal8Bit(argv[3]), nullptr, 90) ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
