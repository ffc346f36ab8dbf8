// Reading QR Codes out of pictures: codes drawn here with libqrencode the way
// other tools draw them (a quiet zone or none, transparent, turned, in a
// large photo, beside other codes), in the file types a user drops.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTransform>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>

#include "ChildProcess.h"
#include "CodeReading.h"
#include "GifBytes.h"

namespace {

using QrCodePtr = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

// `bytes` as a QR Code at level M, optionally after an ECI header.
QrCodePtr Encode(const std::string& bytes, unsigned eci = 0) {
    using InputPtr = std::unique_ptr<QRinput, decltype(&QRinput_free)>;
    const InputPtr input(QRinput_new2(0, QR_ECLEVEL_M), &QRinput_free);
    if (eci != 0) QRinput_appendECIheader(input.get(), eci);
    QRinput_append(input.get(), QR_MODE_8, static_cast<int>(bytes.size()),
                   reinterpret_cast<const unsigned char*>(bytes.data()));
    return {QRcode_encodeInput(input.get()), &QRcode_free};
}

// `code` drawn with `module` pixels a module and `margin` white modules
// around it, dark modules in `dark` on `light`.
QImage Drawn(const QRcode& code, int module, int margin, QColor dark = Qt::black,
             QColor light = Qt::white, QImage::Format format = QImage::Format_RGB32) {
    const int side = (code.width + 2 * margin) * module;
    QImage image(side, side, format);
    image.fill(light);
    QPainter painter(&image);
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if (code.data[y * code.width + x] & 1) {
                painter.fillRect((x + margin) * module, (y + margin) * module, module, module,
                                 dark);
            }
        }
    }
    return image;
}

// The same for the code of `text`.
QImage Drawn(const std::string& text, int module, int margin, QColor dark = Qt::black,
             QColor light = Qt::white, QImage::Format format = QImage::Format_RGB32) {
    return Drawn(*Encode(text), module, margin, dark, light, format);
}

QImage Turned(const QImage& image, double degrees) {
    QImage turned = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage white(turned.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter(&white).drawImage(0, 0, turned);
    return white;
}

// A photo-sized picture of grey noise with `code` drawn into it at (x, y).
QImage Photo(int width, int height, const QImage& code, int x, int y) {
    QImage photo(width, height, QImage::Format_RGB32);
    QRandomGenerator random(23);
    for (int row = 0; row < height; ++row) {
        auto* const line = reinterpret_cast<QRgb*>(photo.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int grey = 96 + static_cast<int>(random.bounded(64));
            line[column] = qRgb(grey, grey, grey);
        }
    }
    QPainter(&photo).drawImage(x, y, code);
    return photo;
}

struct PictureCase {
    const char* name;
    QImage picture;
    int found;
    std::string bytes;  // of the largest code
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

class CodePictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(CodePictureTest, FindsTheCodesAndReadsTheLargest) {
    const PictureCase& c = GetParam();
    const CodeReading reading = ReadQrCodes(c.picture);
    EXPECT_TRUE(reading.loaded);
    EXPECT_EQ(reading.found, c.found);
    EXPECT_EQ(reading.bytes, c.bytes);
}

QImage TwoCodes() {
    QImage both(900, 500, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(10, 10, Drawn("the small one", 4, 4));
    painter.drawImage(400, 10, Drawn("the large one", 12, 4));
    return both;
}

QImage ThreeCodes() {
    QImage three(1200, 500, QImage::Format_RGB32);
    three.fill(Qt::white);
    QPainter painter(&three);
    painter.drawImage(10, 10, Drawn("one", 5, 4));
    painter.drawImage(300, 10, Drawn("the largest of three", 10, 4));
    painter.drawImage(800, 10, Drawn("three", 6, 4));
    return three;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CodePictureTest,
    testing::Values(
        PictureCase{"QuietZone", Drawn("https://example.org/", 4, 4), 1, "https://example.org/"},
        // Ours: no margin at all, 1 pixel a module.
        PictureCase{"NoMarginOnePixel", Drawn("no margin", 1, 0), 1, "no margin"},
        PictureCase{"NoMarginEightPixels", Drawn("no margin, 8 px", 8, 0), 1, "no margin, 8 px"},
        PictureCase{"Transparent",
                    Drawn("on nothing", 6, 4, Qt::black, Qt::transparent, QImage::Format_ARGB32), 1,
                    "on nothing"},
        PictureCase{"DarkBlueOnYellow", Drawn("colours", 6, 4, QColor(0, 0, 96), Qt::yellow), 1,
                    "colours"},
        PictureCase{"TurnedAQuarter", Turned(Drawn("turned", 6, 4), 90), 1, "turned"},
        PictureCase{"Tilted", Turned(Drawn("tilted", 8, 4), 20), 1, "tilted"},
        PictureCase{"Bytes", Drawn(std::string("\x00\xff\x80 binary", 10), 6, 4), 1,
                    std::string("\x00\xff\x80 binary", 10)},
        PictureCase{"TwoCodes", TwoCodes(), 2, "the large one"},
        PictureCase{"ThreeCodes", ThreeCodes(), 3, "the largest of three"},
        PictureCase{"LargePhoto", Photo(4000, 3000, Drawn("in a photo", 8, 4), 2500, 1700), 1,
                    "in a photo"},
        PictureCase{"NoCode", Photo(640, 480, QImage(), 0, 0), 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The file types a user drops, read from files; what is not a picture does
// not load.
TEST(CodeFileTest, ReadsEachTypeAndRefusesWhatIsNoPicture) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage code = Drawn("from a file", 5, 4);
    for (const char* type : {"png", "jpg", "bmp", "gif"}) {
        SCOPED_TRACE(type);
        const QString file = folder.filePath(QString("code.") + type);
        if (QString(type) == "gif") {
            QFile gif(file);
            ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
            gif.write(Gif(code));
        } else {
            ASSERT_TRUE(code.save(file));
        }
        const CodeReading reading = ReadQrCodeFile(file);
        EXPECT_TRUE(reading.loaded);
        EXPECT_EQ(reading.bytes, "from a file");
    }

    const QString notPicture = folder.filePath("notes.png");
    {
        FILE* const out = std::fopen(notPicture.toLocal8Bit().constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("not a picture at all", out);
        std::fclose(out);
    }
    EXPECT_FALSE(ReadQrCodeFile(notPicture).loaded);
    EXPECT_FALSE(ReadQrCodeFile(folder.filePath("missing.png")).loaded);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(code.save(&buffer, "PNG"));
    EXPECT_EQ(ReadQrCodeData(png).bytes, "from a file");
    EXPECT_FALSE(ReadQrCodeData("GIF89a broken").loaded);
}

// The text given to the field, in the user's character set: the same bytes
// come back when the picture is made again wherever the set allows.
struct TextCase {
    const char* name;
    const char* locale;  // LC_ALL
    std::string bytes;
    unsigned eci;       // 0 for none
    std::string field;  // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReadingTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ReadingTextTest, TheFieldGetsTheCodesText) {
    const TextCase& c = GetParam();
    const QrCodePtr code = Encode(c.bytes, c.eci);
    ASSERT_NE(code, nullptr);
    const QImage image = Drawn(*code, 4, 4);
    const ChildOutcome outcome = RunInChild([&] {
        setenv("LC_ALL", c.locale, 1);
        std::setlocale(LC_ALL, "C");  // stays so where the locale is not installed
        std::setlocale(LC_ALL, "");
        std::fputs(ReadingText(ReadQrCodes(image)).toStdString().c_str(), stdout);
    });
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardOutput, c.field);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingTextTest,
    testing::Values(TextCase{"Utf8", "C.UTF-8", "한국어 text", 0, "한국어 text"},
                    // Another tool's UTF-8 in a Latin-1 session: read as Latin-1, so that
                    // Enter writes the same bytes again.
                    TextCase{"Utf8InLatin1", "de_DE.ISO-8859-1", "한", 0,
                             "\xc3\xad\xc2\x95\xc2\x9c"},
                    TextCase{"EucKr", "ko_KR.EUC-KR", "\xc7\xd1\xb1\xb9", 0, "한국"},
                    // A code that says its bytes are UTF-8 is read as UTF-8 in any session.
                    TextCase{"Utf8DeclaredInLatin1", "de_DE.ISO-8859-1", "한국어", 26, "한국어"},
                    // Bytes the C locale cannot give back: ZXing's reading.
                    TextCase{"Utf8InC", "C", "é", 0, "é"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
