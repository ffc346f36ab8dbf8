// Lists read, and many codes made from them: names, the manifest, skipped
// rows, the picture types, files already in the folder, and cancelling.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "Bmp.h"
#include "CodeList.h"
#include "FormTest.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload must stay in the global
// namespace, where QString lives. Inside the anonymous namespace below it would not be found, and
// a failed comparison would not show the string in quotes.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

namespace fs = std::filesystem;

// Drains the reader and asks for its error last, because a failure deep in a list is known only
// once Next() has run dry. The rows read before a failure are still returned. A caller with no
// interest in the error passes null.
std::vector<CodeRow> ReadAllRows(const std::string& bytes, ListFormat format, QString* error) {
    std::istringstream in(bytes);
    CodeListReader reader(in, format);
    std::vector<CodeRow> rows;
    while (auto row = reader.Next()) rows.push_back(*row);
    if (error != nullptr) *error = reader.Error();
    return rows;
}

std::string ReadBytes(const fs::path& file) {
    // Opened as binary so that carriage returns and picture bytes arrive unchanged. A file that
    // cannot be opened reads as an empty string, so a missing file shows up as a failed comparison
    // of contents.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder`, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator leaves out only the entries "." and "..", so hidden and temporary files are
    // listed too; tests that compare the whole folder rely on this to notice leftovers. Its order
    // is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The locale a test converts its texts in, for the process and for what it
// reads from the environment; the old one back afterwards.
class InLocale {
public:
    explicit InLocale(const char* name) {
        // The value is copied before setenv runs, since changing the variable may invalidate the
        // pointer getenv gave. An unset variable and an empty one both leave old_ empty, and the
        // destructor then unsets the variable.
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        setenv("LC_ALL", name, 1);
        std::setlocale(LC_ALL, name);
    }
    ~InLocale() {
        if (old_.empty()) {
            unsetenv("LC_ALL");
        } else {
            setenv("LC_ALL", old_.c_str(), 1);
        }
        // An empty name makes the C library take the locale from the environment, so this must
        // come after LC_ALL has been put back.
        std::setlocale(LC_ALL, "");
    }

private:
    std::string old_;
};

struct ListCase {
    const char* name;
    ListFormat format;
    std::string bytes;
    std::vector<std::pair<QString, QString>> rows;  // name, text
    std::vector<std::uint64_t> lines;               // where each row starts
    bool failed = false;                            // the list cannot be read to its end
};

TEST(CodeList, ReadsTextAndCsvListsRowByRow) {
    const std::vector<ListCase> cases = {
        {"lines, CRLF, byte order mark, no last line break",
         ListFormat::kLines,
         "\xEF\xBB\xBF"
         "one\r\ntwo, \"2\"\n\nthree",
         {{"", "one"}, {"", "two, \"2\""}, {"", ""}, {"", "three"}},
         {1, 2, 3, 4}},
        {"csv with a header; quoted commas, quotes and line breaks",
         ListFormat::kCsv,
         "name,text\r\na,\"x, \"\"y\"\"\"\r\nb,\"two\r\nlines\"\r\nc,plain\r\n",
         {{"a", "x, \"y\""}, {"b", "two\r\nlines"}, {"c", "plain"}},
         {2, 3, 5}},
        {"csv without a header; a row of one field has no name",
         ListFormat::kCsv,
         "first,one\nonly text\n\"\"\n,\n",
         {{"first", "one"}, {"", "only text"}, {"", ""}, {"", ""}},
         {1, 2, 3, 4}},
        {"a header only on the first row",
         ListFormat::kCsv,
         "Name , TEXT\nname,text\n",
         {{"name", "text"}},
         {2}},
        {"csv with a quoted field never closed",
         ListFormat::kCsv,
         "a,\"open\nstill open\n",
         {},
         {},
         true},
        {"lines keep commas and quotes as they are",
         ListFormat::kLines,
         "a,\"b\"\n",
         {{"", "a,\"b\""}},
         {1}},
        {"lines ending in a carriage return alone",
         ListFormat::kLines,
         "a\rb\r\nc\r",
         {{"", "a"}, {"", "b"}, {"", "c"}},
         {1, 2, 3}},
        {"csv ending in a carriage return alone, also inside quotes",
         ListFormat::kCsv,
         "x,a\ry,\"two\rlines\"\rz,c",
         {{"x", "a"}, {"y", "two\rlines"}, {"z", "c"}},
         {1, 2, 4}},
        {"empty lines at the end are no rows, those between are",
         ListFormat::kLines,
         "one\n\n\ntwo\n\n\n",
         {{"", "one"}, {"", ""}, {"", ""}, {"", "two"}},
         {1, 2, 3, 4}},
        {"an empty last line of a csv list", ListFormat::kCsv, "a,one\n\n", {{"a", "one"}}, {1}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto rows = ReadAllRows(c.bytes, c.format, &error);
        // An assertion rather than an expectation, because the loop below indexes the expected
        // rows and lines by the position in `rows`.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, c.rows[i].first);
            EXPECT_EQ(rows[i].text, c.rows[i].second);
            EXPECT_EQ(rows[i].line, c.lines[i]);
            EXPECT_EQ(rows[i].problem, QString());
        }
        // Compares only whether there was an error; the wording is checked in
        // SaysWhereAndWhyAListStoppedBeingRead.
        EXPECT_EQ(!error.isEmpty(), c.failed) << error.toStdString();
    }
}

TEST(CodeList, FlagsRowsItCannotUse) {
    // The bytes FF and FE occur nowhere in valid UTF-8, so the second row cannot be decoded. The
    // third row is ordinary and shows that a flagged row does not stop the reading.
    const auto rows = ReadAllRows("a,b,c\nok,\xFF\xFE\n\"x\",good\n", ListFormat::kCsv, nullptr);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_TRUE(rows[0].problem.contains("3 fields")) << rows[0].problem.toStdString();
    EXPECT_TRUE(rows[1].problem.contains("UTF-8")) << rows[1].problem.toStdString();
    EXPECT_EQ(rows[2].problem, QString());
    EXPECT_EQ(rows[2].text, "good");

    // 1 << 20 is 1,048,576, the byte count the expected problem text quotes. The reader has to
    // report this full length although it keeps no more than kMaxListTextBytes of the row.
    const std::string tooLong(1 << 20, 'x');
    const struct {
        const char* name;
        ListFormat format;
        // The cases with a NUL pass their length, 9 and 6 bytes, to the constructor; built from
        // the bare literal, the string would end at the NUL and the case would test nothing.
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"a NUL byte in a line", ListFormat::kLines, std::string("nul\0here\n", 9),
         "holds a NUL byte"},
        {"a NUL byte in a field", ListFormat::kCsv, std::string("A,x\0y\n", 6), "holds a NUL byte"},
        {"text after a closing quote", ListFormat::kCsv, "C,\"x\"y\n", "a quote in the middle"},
        {"a quote inside an unquoted field", ListFormat::kCsv, "C,x\"y\n", "a quote in the middle"},
        {"spaces and a tab", ListFormat::kLines, " \t \n", "blank text (only spaces and tabs)"},
        {"a blank text with a name", ListFormat::kCsv, "a,  \n", "blank text"},
        {"a line longer than any code holds", ListFormat::kLines, tooLong + "\n",
         "too long for a QR Code (1048576 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        std::string bytes = c.bytes;
        bytes.append("next\n");
        const auto flagged = ReadAllRows(bytes, c.format, &error);
        ASSERT_EQ(flagged.size(), 2U);
        // The expected texts are beginnings: "blank text" also matches the longer message that
        // goes on in brackets.
        EXPECT_TRUE(flagged[0].problem.startsWith(QString::fromUtf8(c.problem)))
            << flagged[0].problem.toStdString();
        // Only its first part is kept, and the row after it is read whole.
        EXPECT_LE(flagged[0].text.toUtf8().size(), static_cast<qsizetype>(kMaxListTextBytes));
        EXPECT_EQ(flagged[1].text, "next");
        EXPECT_EQ(flagged[1].line, 2U);
        EXPECT_EQ(error, QString());
    }
}

TEST(CodeList, SaysWhereAndWhyAListStoppedBeingRead) {
    std::string list;
    for (int i = 1; i <= 50; ++i) {
        list += 'n';
        list += std::to_string(i);
        list += ",text\n";
    }
    QString error;
    list.append("late,\"never closed\nmore\n");
    const auto rows = ReadAllRows(list, ListFormat::kCsv, &error);
    EXPECT_EQ(rows.size(), 50U);
    EXPECT_EQ(error, "line 51: unterminated quote; the rest of the list was not read");

    // Reads that fail, as the dialog reads a file: the kernel answers EIO.
    std::ifstream in("/proc/self/mem", std::ios::binary);
    // Opening has to succeed for the reader to be tested at all. The failure comes with the first
    // read, because nothing is mapped at address 0, where the stream begins.
    ASSERT_TRUE(in.is_open());
    CodeListReader reader(in, ListFormat::kCsv);
    EXPECT_EQ(reader.Next(), std::nullopt);
    EXPECT_EQ(reader.Error(),
              "line 1: the list could not be read: Input/output error; the rest of the list "
              "was not read");
}

// A batch into the folder out/ of a fresh home, beside the window that
// says what each picture must be.
class BatchTest : public FormTest {
protected:
    void SetUp() override {
        // The base class goes first, since the output folder is made inside its home_.
        FormTest::SetUp();
        Show();
        out_ = home_ / "out";
        fs::create_directory(out_);
    }

    // Makes a new reader and a new BatchRun for each call but leaves out_ as it is, so a second
    // call meets the files of the first; tests that want an empty folder clear it themselves.
    // `onRow` is handed the run as well as the row, which lets a test cancel from inside the
    // callback.
    BatchSummary Run(const std::string& list, ListFormat format, BatchOptions options,
                     const std::function<void(BatchRun&, const BatchRow&)>& onRow = {}) {
        std::istringstream in(list);
        CodeListReader reader(in, format);
        BatchRun run(QString::fromStdString(out_.string()), options);
        rows_.clear();
        return run.Run(reader, [&](const BatchRow& row) {
            // Stored before `onRow` is called, so a row that triggers a cancel is still in rows_.
            // The vector has no lock: this relies on the run reporting one row at a time, whatever
            // its number of threads.
            rows_.push_back(row);
            if (onRow) onRow(run, row);
        });
    }

    // The BMP the window writes for `text` at `pixelSize`.
    std::string WindowBmp(const QString& text, int pixelSize) {
        // Generate is given one less than the pixel size: for pictures of 3 pixels a module it
        // gets 2.
        Generate(text, pixelSize - 1);
        const auto bytes = ReadOutputFile();
        return {bytes.begin(), bytes.end()};
    }

    fs::path out_;
    std::vector<BatchRow> rows_;
};

TEST_F(BatchTest, MakesTheWindowsBmpPerRowNamedFromTheList) {
    InLocale utf8("C.UTF-8");
    // 1,300 bytes is more than the 1,273 that a code at level H holds, so the row named "long" has
    // to be skipped.
    const std::string tooLong(1300, 'x');
    const std::string list =
        "name,text\n"
        "comma,\"one, \"\"two\"\", three\"\n"
        "break,\"line one\nline two\"\n"
        ",\n"
        "long," +
        tooLong +
        "\n"
        "dup,first\n"
        "dup,second\n"
        ",https://example.org/a b\n"
        "sub/dir,slash\n"
        "한글,\"한국어 텍스트\"\n";
    const BatchSummary summary = Run(list, ListFormat::kCsv, {.pixelSize = 3});
    // Nine rows follow the header: the one with both fields empty and the one too long are
    // skipped, which leaves seven.
    EXPECT_EQ(summary.made, 7U);
    EXPECT_EQ(summary.skipped, 2U);
    EXPECT_EQ(summary.error, QString());
    EXPECT_FALSE(summary.cancelled);

    // Compared as a whole, so a stray or temporary file would fail it. The order is by bytes: '-'
    // is 0x2D and '.' is 0x2E, which puts dup-2.bmp before dup.bmp, and the Hangul name, whose
    // bytes are above 0x7F, comes last.
    EXPECT_EQ(Names(out_), (std::vector<std::string>{
                               "break.bmp", "codes.csv", "comma.bmp", "dup-2.bmp", "dup.bmp",
                               "qr-https-example.org-a-b.bmp", "sub-dir.bmp", "한글.bmp"}));

    ASSERT_EQ(rows_.size(), 9U);
    const std::vector<std::uint64_t> lines = {2, 3, 5, 6, 7, 8, 9, 10, 11};
    std::istringstream manifestIn(ReadBytes(out_ / "codes.csv"));
    std::string header;
    std::getline(manifestIn, header);
    // std::getline removes the line feed only; the carriage return left at the end shows that the
    // manifest's lines end in CRLF.
    EXPECT_EQ(header, "file,text,bytes encoded,version,modules,picture size,line,note\r");
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const BatchRow& row = rows_[i];
        SCOPED_TRACE(row.line);
        EXPECT_EQ(row.line, lines[i]);
        // A skipped row has no picture to compare. Its note is checked after the loop.
        if (!row.Made()) continue;
        const std::string file = ReadBytes(out_ / row.file.toStdString());
        EXPECT_EQ(file, WindowBmp(row.text, 3)) << row.file.toStdString();
        // The locale's character set is UTF-8 here, so the bytes encoded are the text's UTF-8
        // bytes. In a narrower set the two counts can differ, as the next test shows.
        EXPECT_EQ(row.bytes, static_cast<std::size_t>(row.text.toUtf8().size()));
        // No quiet zone was asked for, so the picture is the symbol alone: 21 modules at 3 pixels
        // make 63.
        EXPECT_EQ(row.pictureSide, row.modules * 3);
        // The QR standard's sizes: version 1 has 21 modules a side, and each further version adds
        // 4.
        EXPECT_EQ(row.modules, 17 + 4 * row.version);
        EXPECT_EQ(row.note, QString());
    }
    EXPECT_EQ(rows_[1].text, "line one\nline two");
    EXPECT_EQ(rows_[2].note, "empty text");
    EXPECT_EQ(rows_[3].note, "too long for a QR Code (1300 bytes)");
    EXPECT_EQ(rows_[0].file, "comma.bmp");
    EXPECT_EQ(rows_[4].file, "dup.bmp");
    EXPECT_EQ(rows_[5].file, "dup-2.bmp");

    // The manifest: the rows' fields, quoted where they must be.
    const std::string body = ReadBytes(out_ / "codes.csv");
    // 17 is the length of the text itself, with its own two quotes counted once; the doubling
    // belongs to the CSV and does not reach the code. The text with a line break below also has 17
    // bytes.
    EXPECT_NE(body.find("comma.bmp,\"one, \"\"two\"\", three\",17,"), std::string::npos);
    // Six empty fields, from the file name to the picture size, stand before the line number of a
    // skipped row.
    EXPECT_NE(body.find(",,,,,,5,empty text\r\n"), std::string::npos);
    EXPECT_NE(body.find("break.bmp,\"line one\nline two\",17,"), std::string::npos);
}

TEST_F(BatchTest, FlagsCharactersTheLocalesSetLacksAndMakesThemAsTheWindowDoes) {
    InLocale ascii("C");
    const BatchSummary summary = Run("naïve\nplain\n", ListFormat::kLines, {.pixelSize = 2});
    EXPECT_EQ(summary.made, 2U);
    ASSERT_EQ(rows_.size(), 2U);
    EXPECT_EQ(rows_[0].bytes, 5U);  // "na?ve"
    // The ï is two bytes in the list but one character, and it is replaced by a single '?', which
    // gives the five bytes above.
    EXPECT_EQ(rows_[0].note, "made with 1 character replaced by '?' (locale C)");
    // The file name keeps its ï; the replacement touches only what is encoded. The window is given
    // the original text and has to arrive at the same picture in this locale.
    EXPECT_EQ(ReadBytes(out_ / rows_[0].file.toStdString()), WindowBmp("naïve", 2));
    EXPECT_EQ(rows_[1].note, QString());
    EXPECT_EQ(summary.replaced, 1U);
    // The manifest says what the code holds.
    EXPECT_NE(ReadBytes(out_ / "codes.csv").find("\r\nqr-naïve.bmp,na?ve,5,"), std::string::npos)
        << ReadBytes(out_ / "codes.csv");
}

TEST_F(BatchTest, TheManifestOpensInASpreadsheetAsText) {
    InLocale utf8("C.UTF-8");
    const std::string tooLong(3000, 'y');
    // A cell that begins with =, +, -, @ or a tab may be run as a formula by a spreadsheet, so the
    // manifest puts an apostrophe before it. "plain" gets none.
    const BatchSummary summary = Run(
        "=HYPERLINK(\"http://example.org\",\"x\")\n+1\n-1\n@SUM(A1)\n\tx\nplain\n" + tooLong + "\n",
        ListFormat::kLines, {.pixelSize = 1});
    EXPECT_EQ(summary.made, 6U);
    const std::string manifest = ReadBytes(out_ / "codes.csv");
    // The number after each text counts what the code holds, without the apostrophe: '+1 is listed
    // with 2 bytes, and the HYPERLINK text with 36, although its quotes are doubled here.
    for (const char* line : {
             "\"'=HYPERLINK(\"\"http://example.org\"\",\"\"x\"\")\",36,",
             ",'+1,2,",
             ",'-1,2,",
             ",'@SUM(A1),8,",
             ",'\tx,2,",
             ",plain,5,",
         }) {
        EXPECT_NE(manifest.find(line), std::string::npos) << line << "\n" << manifest;
    }
    // Of a row skipped as too long, its first part only.
    EXPECT_NE(manifest.find("," + std::string(200, 'y') + "…,,,,,7,"), std::string::npos);
    // The 3,000 characters of the long text would pass this bound by themselves, so it holds only
    // if the text was cut.
    EXPECT_LT(manifest.size(), 1000U);
}

// An SVG rendered by librsvg, `side` pixels wide and high.
QImage RenderSvg(const fs::path& svg, int side) {
    QProcess rsvg;
    rsvg.start("rsvg-convert", {"--format=png", "--width", QString::number(side), "--height",
                                QString::number(side), QString::fromStdString(svg.string())});
    // A program that is missing, runs past 30 seconds or exits with an error gives a null image.
    // Its width is 0, so the caller's check of the width fails instead of pixels being read from
    // it.
    if (!rsvg.waitForFinished(30'000) || rsvg.exitCode() != 0) return {};
    return QImage::fromData(rsvg.readAllStandardOutput(), "PNG");
}

TEST_F(BatchTest, PngAndSvgReadBackAsTheirRowsText) {
    InLocale utf8("C.UTF-8");
    struct Case {
        PictureType format;
        bool quietZone;
    };
    // BMP is here with its quiet zone only; without one, other tests compare it byte for byte with
    // the window's.
    const std::vector<Case> cases = {
        {PictureType::Png, false}, {PictureType::Png, true}, {PictureType::Svg, false},
        {PictureType::Svg, true},  {PictureType::Bmp, true},
    };
    const std::vector<std::string> texts = {"https://example.org/1", "Zwei, \"zwei\"", "세 번째"};
    constexpr int kPixelSize = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.Extension().toStdString() + (c.quietZone ? " quiet zone" : ""));
        // PNG and SVG each come twice with the same texts, so without emptying the folder the
        // second run would find the first one's names taken.
        fs::remove_all(out_);
        fs::create_directory(out_);
        std::string list;
        for (const auto& text : texts) list += text + "\n";
        const BatchSummary summary =
            Run(list, ListFormat::kLines,
                {.format = c.format, .pixelSize = kPixelSize, .quietZone = c.quietZone});
        ASSERT_EQ(summary.made, texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const BatchRow& row = rows_[i];
            const fs::path file = out_ / row.file.toStdString();
            ASSERT_TRUE(row.file.endsWith(u'.' + c.format.Extension())) << row.file.toStdString();
            // The quiet zone is 4 modules wide on each side, here 16 pixels. A symbol of 21
            // modules then gives a picture of 84 + 32 = 116 pixels.
            const int margin = c.quietZone ? 4 * kPixelSize : 0;
            EXPECT_EQ(row.pictureSide, row.modules * kPixelSize + 2 * margin);
            // The SVG is rendered at the side the row reports, so one module is again kPixelSize
            // pixels and the same decoding serves all three types.
            const QImage image = c.format == PictureType::Svg
                                     ? RenderSvg(file, row.pictureSide)
                                     : QImage(QString::fromStdString(file.string()));
            ASSERT_EQ(image.width(), row.pictureSide);
            // The margin is cut off because the decoder is told the size of the symbol alone.
            const QImage symbol =
                image.copy(margin, margin, image.width() - 2 * margin, image.height() - 2 * margin);
            EXPECT_EQ(DecodeQrPicture([&](int x, int y) { return qGray(symbol.pixel(x, y)); },
                                      symbol.width(), kPixelSize),
                      texts[i]);
            if (margin > 0) {
                // This pixel touches the symbol's top left corner diagonally, and that corner is
                // dark in any QR Code. White here means that the symbol does not start too early.
                EXPECT_EQ(image.pixel(margin - 1, margin - 1), qRgb(255, 255, 255));
            }
        }
    }
}

TEST_F(BatchTest, NeverWritesOverFilesThereUnlessToldAndNeverThroughALink) {
    InLocale utf8("C.UTF-8");
    const fs::path outside = home_ / "outside.bmp";
    // The target has contents, so a write through the link would be noticed. The stream is a
    // temporary: it is flushed and closed at the end of the statement, before the batch runs.
    std::ofstream(outside) << "keep";
    std::ofstream(out_ / "a.bmp") << "old a";
    fs::create_symlink(outside, out_ / "b.bmp");
    const std::string list = "a,first\nb,second\n";

    Run(list, ListFormat::kCsv, {.pixelSize = 1});
    ASSERT_EQ(rows_.size(), 2U);
    EXPECT_EQ(rows_[0].file, "a-2.bmp");
    EXPECT_EQ(rows_[1].file, "b-2.bmp");
    EXPECT_EQ(ReadBytes(out_ / "a.bmp"), "old a");

    // The folder now also holds a-2.bmp and b-2.bmp from the first run. The second row passes over
    // the link b.bmp and replaces b-2.bmp, a regular file, instead of moving on to b-3.bmp.
    Run(list, ListFormat::kCsv, {.pixelSize = 1, .replace = true});
    ASSERT_EQ(rows_.size(), 2U);
    EXPECT_EQ(rows_[0].file, "a.bmp");  // a regular file: replaced
    EXPECT_EQ(ReadBytes(out_ / "a.bmp"), WindowBmp("first", 1));
    EXPECT_EQ(rows_[1].file, "b-2.bmp");  // a link: left alone, as is what it points to
    EXPECT_TRUE(fs::is_symlink(out_ / "b.bmp"));
    EXPECT_EQ(ReadBytes(outside), "keep");
    // The first run's manifest stays; this one's replaced nothing but its own name.
    EXPECT_TRUE(fs::exists(out_ / "codes.csv"));
}

TEST_F(BatchTest, ANameOfManyRowsIsNumberedInListOrder) {
    InLocale utf8("C.UTF-8");
    std::string list;
    for (int i = 0; i < 300; ++i) list += "same,row " + std::to_string(i) + "\n";
    // One thread makes the rows without workers.
    for (const unsigned threads : {8U, 1U}) {
        SCOPED_TRACE(threads);
        fs::remove_all(out_);
        fs::create_directory(out_);
        const BatchSummary summary =
            Run(list, ListFormat::kCsv, {.pixelSize = 1, .threads = threads});
        EXPECT_EQ(summary.made, 300U);
        ASSERT_EQ(rows_.size(), 300U);
        // The first row gets the bare name and row i the number i + 1: row 1 is same-2.bmp and row
        // 299 is same-300.bmp.
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(rows_[i].file.toStdString(),
                      i == 0 ? std::string("same.bmp") : "same-" + std::to_string(i + 1) + ".bmp");
        }
        // The names alone would not show that workers kept pictures and rows together, so a few
        // files are compared with the picture of their own row's text.
        for (const int i : {0, 1, 150, 299}) {
            EXPECT_EQ(ReadBytes(out_ / rows_[i].file.toStdString()),
                      WindowBmp(QString::fromStdString("row " + std::to_string(i)), 1));
        }
    }
}

// Rows whose numbers something in the folder already holds are numbered
// past it, and the rows after them too, as far as the rows already on
// their way allow: every file is kept under a name of its own, the numbers
// taken are those from 1 on with none skipped, and the last rows are in
// list order again.
TEST_F(BatchTest, NumbersAlreadyHeldAreNumberedPastAndLeftAlone) {
    InLocale utf8("C.UTF-8");
    constexpr int kRows = 200;
    std::string list;
    for (int i = 0; i < kRows; ++i) list += "same,row " + std::to_string(i) + "\n";
    // One thread makes the rows without workers.
    for (const unsigned threads : {8U, 1U}) {
        SCOPED_TRACE(threads);
        fs::remove_all(out_);
        fs::create_directory(out_);
        std::ofstream(out_ / "same-3.bmp") << "kept";
        // The link's target does not exist. A check that follows links would call this number
        // free, so the batch has to look at the link itself.
        fs::create_symlink(home_ / "nowhere.bmp", out_ / "same-5.bmp");
        const BatchSummary summary =
            Run(list, ListFormat::kCsv, {.pixelSize = 1, .threads = threads});
        EXPECT_EQ(summary.made, std::size_t{kRows});
        ASSERT_EQ(rows_.size(), std::size_t{kRows});
        const auto numbered = [](int number) {
            return number == 1 ? std::string("same.bmp")
                               : "same-" + std::to_string(number) + ".bmp";
        };
        std::set<std::string> names, expected;
        // 200 rows need 200 numbers, and 3 and 5 are held, so the numbers run up to 202.
        for (int number = 1; number <= kRows + 2; ++number) {
            if (number != 3 && number != 5) expected.insert(numbered(number));
        }
        for (int i = 0; i < kRows; ++i) {
            names.insert(rows_[i].file.toStdString());
            // Before the first number held, and well past it: numbered in list order.
            if (i < 2) {
                EXPECT_EQ(rows_[i].file.toStdString(), numbered(i + 1));
            } else if (i >= kRows / 2) {
                // Both held numbers lie behind these rows, so they are two further on than usual:
                // row 100 is number 103 and row 199 is number 202.
                EXPECT_EQ(rows_[i].file.toStdString(), numbered(i + 3));
            }
        }
        // A set drops duplicates, so equality also means that no two rows report the same name.
        EXPECT_EQ(names, expected);
        // Rows 2 and 4 are those that plain counting would have sent to the held numbers 3 and 5.
        for (const int i : {0, 1, 2, 4, kRows - 1}) {
            EXPECT_EQ(ReadBytes(out_ / rows_[i].file.toStdString()),
                      WindowBmp(QString::fromStdString("row " + std::to_string(i)), 1));
        }
        EXPECT_EQ(ReadBytes(out_ / "same-3.bmp"), "kept");
        EXPECT_TRUE(fs::is_symlink(out_ / "same-5.bmp"));
        // Writing through the link would have created this file.
        EXPECT_FALSE(fs::exists(home_ / "nowhere.bmp"));
    }
}

TEST_F(BatchTest, NeverWritesThroughADanglingLinkAndKeepsAReplacedFilesMode) {
    InLocale utf8("C.UTF-8");
    const fs::path planted = home_ / "planted";
    fs::create_directory(planted);
    fs::create_symlink(planted / "planted.bmp", out_ / "label.bmp");
    fs::create_symlink(planted / "planted.csv", out_ / "codes.csv");
    const std::string list = "label,hello\n";

    BatchSummary summary = Run(list, ListFormat::kCsv, {.pixelSize = 1});
    ASSERT_EQ(rows_.size(), 1U);
    EXPECT_EQ(rows_[0].file, "label-2.bmp");
    EXPECT_EQ(summary.manifest.toStdString(), (out_ / "codes-2.csv").string());
    // Read and write for the owner alone, a mode that a newly made file does not get under the
    // usual umask. Finding it again after the second run shows that it was carried over from the
    // file replaced.
    fs::permissions(out_ / "label-2.bmp", fs::perms::owner_read | fs::perms::owner_write);

    summary = Run(list, ListFormat::kCsv, {.pixelSize = 1, .replace = true});
    ASSERT_EQ(rows_.size(), 1U);
    EXPECT_EQ(rows_[0].file, "label-2.bmp");  // the link numbered past, the file replaced
    EXPECT_EQ(fs::status(out_ / "label-2.bmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // An older manifest is never replaced.
    EXPECT_EQ(summary.manifest.toStdString(), (out_ / "codes-3.csv").string());

    // Checked after both runs: neither a picture nor a manifest went through its link, with or
    // without `replace`.
    EXPECT_TRUE(fs::is_empty(planted));
    EXPECT_TRUE(fs::is_symlink(out_ / "label.bmp"));
    EXPECT_TRUE(fs::is_symlink(out_ / "codes.csv"));
}

TEST_F(BatchTest, CancelKeepsOnlyWholeFilesAndListsThem) {
    InLocale utf8("C.UTF-8");
    std::string list;
    // Many rows at a large pixel size, so that work is still left when the cancel comes at row 40;
    // the check below that fewer than all were made depends on it.
    constexpr int kRows = 3000;
    for (int i = 0; i < kRows; ++i) list += "row " + std::to_string(i) + "\n";
    // One per core, and one without workers.
    for (const unsigned threads : {0U, 1U}) {
        SCOPED_TRACE(threads);
        fs::remove_all(out_);
        fs::create_directory(out_);
        const BatchSummary summary =
            Run(list, ListFormat::kLines, {.pixelSize = 10, .threads = threads},
                [](BatchRun& run, const BatchRow& row) {
                    // Each text takes one line and there is no header, so the line number is also
                    // the count of rows up to this one.
                    if (row.line == 40) run.Cancel();
                });
        EXPECT_TRUE(summary.cancelled);
        // Rows already under way may still be finished after the cancel, so the count has bounds
        // and no exact value.
        EXPECT_GE(summary.made, 40U);
        EXPECT_LT(summary.made, static_cast<std::uint64_t>(kRows));
        EXPECT_EQ(summary.made, rows_.size());

        // No temporary file is left, and every picture is listed and whole.
        std::vector<std::string> expected = {"codes.csv"};
        for (const BatchRow& row : rows_) expected.push_back(row.file.toStdString());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(out_), expected);
        // Only the first and the last picture are compared in full with the window's; for the
        // others the size has to do.
        for (const BatchRow& row : {rows_.front(), rows_.back()}) {
            EXPECT_EQ(ReadBytes(out_ / row.file.toStdString()), WindowBmp(row.text, 10));
        }
        for (const BatchRow& row : rows_) {
            // The 54 bytes are the BMP's file header of 14 and info header of 40; the rows of
            // pixels follow. A picture cut short would be smaller than this.
            EXPECT_EQ(fs::file_size(out_ / row.file.toStdString()),
                      54 + BmpRowBytes(row.pictureSide) * row.pictureSide);
        }
    }
}

TEST(BatchName, ComesFromTheNameColumnElseFromTheText) {
    struct Case {
        QString name, text, expected;
    };
    // In a name, each character that file systems refuse becomes a hyphen, and dots and spaces at
    // the ends are dropped. ".." leaves nothing, so the text is used behind "qr-", where a run
    // such as "://" or ", " shrinks to one hyphen. An extension already there is not doubled, and
    // a name of 300 characters is cut to 200 before the extension is added.
    const std::vector<Case> cases = {
        {"label 7", "x", "label 7.bmp"},
        {"already.bmp", "x", "already.bmp"},
        {"a/b\\c:d*e?f\"g<h>i|j", "x", "a-b-c-d-e-f-g-h-i-j.bmp"},
        {"..", "Hello, world", "qr-Hello-world.bmp"},
        {" .hidden. ", "x", "hidden.bmp"},
        {"", "https://www.example.org/products/catalog",
         "qr-https-www.example.org-products-catalog.bmp"},
        {QString(300, u'n'), "x", QString(200, u'n') + ".bmp"},
    };
    for (const Case& c : cases) {
        // The call knows nothing of a folder, so it cannot number a name that is taken; that is
        // left to the run.
        EXPECT_EQ(BaseFileName(c.name, c.text, PictureType::Bmp), c.expected)
            << c.name.toStdString();
    }
}

}  // namespace
