// The text as the encoder gets it on Windows: in the system's ANSI code page,
// by Windows' own best-fit conversion. Run once per code page, with the page
// the system is expected to use as its argument.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "AnsiText.h"

namespace {

UINT g_expectedPage = 0;

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (const unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", c);
        out += digits;
    }
    return out;
}

struct Case {
    const char16_t* text;
    std::string bytes;  // in the code page
    const char16_t* readBack;
};

TEST(AnsiText, ConvertsToTheSystemCodePage) {
    ASSERT_EQ(GetACP(), g_expectedPage) << "the system runs another code page";
    // 'é' lacking becomes its best fit 'e'; a character past U+FFFF, two
    // UTF-16 units, becomes two '?'.
    const Case western[] = {
        {u"Aé한😀", "\x41\xE9\x3F\x3F\x3F", u"Aé???"},
        {u"€ – “quoted”", "\x80\x20\x96\x20\x93quoted\x94", u"€ – “quoted”"},
        {u"Ā ł", "A l", u"A l"},
    };
    const Case korean[] = {
        {u"Aé한😀", "\x41\x65\xC7\xD1\x3F\x3F", u"Ae한??"},
        {u"QR Code 생성", "QR Code \xBB\xFD\xBC\xBA", u"QR Code 생성"},
    };
    const auto& cases = g_expectedPage == 949 ? std::span<const Case>(korean)
                                              : std::span<const Case>(western);
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const std::string bytes = ToAnsiString(text);
        EXPECT_EQ(Hex(bytes), Hex(c.bytes));
        EXPECT_EQ(FromAnsiString(bytes), QString::fromUtf16(c.readBack));
    }
    EXPECT_EQ(ToAnsiString(QString()), "");
    EXPECT_EQ(FromAnsiString(""), QString());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ansi_text_test CODE-PAGE\n");
        return 2;
    }
    g_expectedPage = static_cast<UINT>(std::stoul(argv[1]));
    return RUN_ALL_TESTS();
}
