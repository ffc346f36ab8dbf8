// Converting the window's text to the locale's 8-bit character set and back,
// under hostile locale names and sets that are not ASCII.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <QString>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AnsiText.h"
#include "ChildProcess.h"

// Every iconv handle the code under test opens and closes passes through
// here, so that a test can see each one closed once and nothing else closed.
namespace {
int openHandles = 0;
int closesOfNoHandle = 0;
}  // namespace

extern "C" iconv_t iconv_open(const char* to, const char* from) {
    using Open = iconv_t (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
    const iconv_t cd = next(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) ++openHandles;
    return cd;
}

extern "C" int iconv_close(iconv_t cd) {
    using Close = int (*)(iconv_t);
    static const auto next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "iconv_close"));
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ++closesOfNoHandle;
    } else {
        --openHandles;
    }
    return next(cd);
}

namespace {

// Runs `convert` in a child whose locale comes from LANG=`locale`, as the
// program sets it at start-up; returns what it printed. A conversion that
// does not end within 10 s, or that mishandles an iconv handle, fails.
std::string InLocale(const char* locale, const std::function<std::string()>& convert) {
    const ChildOutcome outcome = RunInChild([&] {
        alarm(10);
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(variable);
        setenv("LANG", locale, 1);
        std::setlocale(LC_ALL, "C");
        std::setlocale(LC_ALL, "");
        const std::string result = convert();
        std::fwrite(result.data(), 1, result.size(), stdout);
        if (openHandles != 0 || closesOfNoHandle != 0) {
            std::fprintf(stderr, "iconv: %d handles left open, %d closes of no handle\n",
                         openHandles, closesOfNoHandle);
            std::fflush(stdout);
            _exit(1);
        }
    });
    EXPECT_EQ(outcome.exitStatus, 0) << "the conversion hung, crashed or mishandled iconv";
    return outcome.standardOutput;
}

std::string Encoded(const char* locale, const char* text) {
    return InLocale(locale, [text] { return ToAnsiString(QString::fromUtf8(text)); });
}

TEST(AnsiTextTest, ConvertsToTheSetTheLocaleNames) {
    const struct {
        const char* locale;
        const char* text;  // UTF-8
        std::string bytes;
    } cases[] = {
        {"de_DE.ISO-8859-1", "Aé한😀", "A\xE9??"},
        {"ko_KR.EUC-KR@x", "한글 QR", "\xC7\xD1\xB1\xDB QR"},
        {"en_US.UTF-8", "Aé한", "A\xC3\xA9\xED\x95\x9C"},
        // An iconv option after the name is not passed on.
        {"en_US.ASCII//IGNORE", "AéB", "A?B"},
        {"ja_JP.SJIS//IGNORE", "AéB", "A?B"},
        {"en_US.UTF-8//TRANSLIT", "Aé", "A\xC3\xA9"},
        // The set's own '?', written from the initial shift state.
        {"ja_JP.ISO-2022-JP", "漢é字", "\x1B$B4A\x1B(B?\x1B$B;z\x1B(B"},
        {"en_US.IBM037", "A한B", "\xC1\x6F\xC2"},
        // The designation of ISO-2022-KR comes once, at the start of the line,
        // however many characters are replaced.
        {"ko_KR.ISO-2022-KR", "A😀B😀", "\x1B$)CA?B?"},
        {"ko_KR.ISO-2022-KR", "한😀글😀", "\x1B$)C\x0E\x47\x51\x0F?\x0E\x31\x5B\x0F?"},
        {"ko_KR.ISO-2022-KR", "QR", "\x1B$)CQR"},
        // ASCII for a set iconv does not know.
        {"xx_XX.NO-SUCH-SET", "AéB", "A?B"},
        {"C", "AéB", "A?B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
        EXPECT_EQ(Encoded(c.locale, c.text), c.bytes);
    }
}

// Text in these sets holds zero bytes, so it cannot be a C string: they are
// treated as sets the system does not know.
TEST(AnsiTextTest, SetsWithZeroBytesGiveAscii) {
    for (const char* set :
         {"UTF-16", "UTF-16LE", "UTF-16BE", "UCS-2", "UCS-2LE", "UCS-2BE", "UTF-32", "UTF-32LE",
          "UTF-32BE", "UCS-4", "UCS-4LE", "UCS-4BE", "UNICODE", "WCHAR_T"}) {
        SCOPED_TRACE(set);
        EXPECT_EQ(Encoded((std::string("en_US.") + set).c_str(), "héllo"), "h?llo");
    }
}

// What the picture encodes, read back as text: what Copy Text gives.
TEST(AnsiTextTest, ReadsTheBytesBackInTheSameSet) {
    const struct {
        const char* locale;
        const char* text;      // UTF-8
        const char* readBack;  // UTF-8
    } cases[] = {
        {"de_DE.ISO-8859-1", "Aé한😀", "Aé??"},
        {"C.UTF-8", "Aé한😀", "Aé한😀"},
        {"en_US.UTF-8", "Aé한😀", "Aé한😀"},
        {"ko_KR.EUC-KR", "한글 QR 😀", "한글 QR ?"},
        {"ja_JP.ISO-2022-JP", "漢é字", "漢?字"},
        {"en_US.IBM037", "Aé한", "Aé?"},
        {"en_US.UTF-16", "Aé", "A?"},
        {"C", "café", "caf?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
        const std::string readBack = InLocale(c.locale, [&c] {
            return FromAnsiString(ToAnsiString(QString::fromUtf8(c.text))).toStdString();
        });
        EXPECT_EQ(readBack, c.readBack);
    }
}

// Text of ASCII alone, both ways, in sets where it is not its own bytes and
// in sets where it is, each after a conversion in UTF-8 in the same thread:
// the shortcut for ASCII may be taken only where the set agrees, and is
// asked again when the locale changes.
TEST(AnsiTextTest, AsciiTextIsConvertedAsTheSetSpellsIt) {
    const struct {
        const char* locale;
        const char* text;
        std::string bytes;
    } cases[] = {
        {"en_US.IBM037", "AB!.", "\xC1\xC2\x5A\x4B"},
        {"ko_KR.ISO-2022-KR", "AB", "\x1B$)CAB"},
        {"en_US.UTF-7", "A+B", "A+-B"},
        {"de_DE.ISO-8859-1", "AB!.", "AB!."},
        {"C", "AB!.", "AB!."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
        const std::string both = InLocale("C.UTF-8", [&c] {
            const std::string before = ToAnsiString(QStringLiteral("AB"));
            setenv("LANG", c.locale, 1);
            std::setlocale(LC_ALL, "C");
            std::setlocale(LC_ALL, "");
            return before + '|' + ToAnsiString(QString::fromUtf8(c.text)) + '|' +
                   FromAnsiString(c.bytes).toStdString();
        });
        EXPECT_EQ(both, "AB|" + c.bytes + '|' + c.text);
    }
}

TEST(AnsiTextTest, BytesThatStartNoCharacterReadAsReplacement) {
    const struct {
        const char* locale;
        std::string bytes;
        const char* text;  // UTF-8
    } cases[] = {
        {"C.UTF-8", "A\xFF!", "A\uFFFD!"},
        {"C.UTF-8", "A\xC3", "A\uFFFD"},
        {"en_US.UTF-8", "A\xFF!", "A\uFFFD!"},
        {"en_US.UTF-8", "A\xC3", "A\uFFFD"},
        {"ko_KR.EUC-KR", "\xC7\xD1\xFF", "한\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ": " + c.text);
        EXPECT_EQ(InLocale(c.locale, [&c] { return FromAnsiString(c.bytes).toStdString(); }),
                  c.text);
    }
}

}  // namespace
