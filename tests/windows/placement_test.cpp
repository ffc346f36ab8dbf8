// Placing files on Windows, by the contract the Linux build keeps: a file
// replaced whole, a name that is held numbered and never replaced, and no
// temporary file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileReplacement.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps Windows from translating line endings, so the comparison is byte for byte. A
// file that cannot be opened reads as an empty string, which fails against the non-empty texts
// expected below.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Subfolders are listed as well as files. Sorted because directory_iterator promises no order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Placement, NumbersWhatHoldsTheNameAndReplacesAFile) {
    const fs::path folder = fs::temp_directory_path() / "qrbmp-placement-test";
    // A label.bmp left by an interrupted run would make the first placement come back numbered.
    fs::remove_all(folder);
    // Must precede OutputFolder, which reports a failure for a folder that does not exist, as the
    // last check shows.
    fs::create_directories(folder);
    OutputFolder out(folder.string());
    ASSERT_EQ(out.Failure(), "");
    // Checks every placement for failure, so the calls below need compare only the name.
    const auto place = [&](const std::string& name, const std::string& bytes, Placing how) {
        const Placement placed = out.Place(name, std::span(bytes.data(), bytes.size()), how);
        EXPECT_EQ(placed.failure, "") << name;
        return placed;
    };

    EXPECT_EQ(place("label.bmp", "one", Placing::Number).name, "label.bmp");
    EXPECT_EQ(place("label.bmp", "two", Placing::Number).name, "label-2.bmp");
    EXPECT_EQ(place("label.bmp", "three", Placing::Replace).failure, "");
    // A folder holds a name just as a file does, so the picture goes to held-2.bmp.
    fs::create_directory(folder / "held.bmp");
    EXPECT_EQ(place("held.bmp", "four", Placing::Number).name, "held-2.bmp");
    const std::string picture = "picture";
    EXPECT_EQ(ReplaceFile((folder / "whole.png").string(), std::span(picture.data(), 7)), "");

    EXPECT_EQ(ReadFile(folder / "label.bmp"), "three");
    EXPECT_EQ(ReadFile(folder / "label-2.bmp"), "two");
    EXPECT_EQ(ReadFile(folder / "held-2.bmp"), "four");
    EXPECT_EQ(ReadFile(folder / "whole.png"), "picture");
    // '-' sorts before '.', hence held-2.bmp ahead of held.bmp, which is the folder.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"held-2.bmp", "held.bmp", "label-2.bmp",
                                                       "label.bmp", "whole.png"}))
        << "no temporary file left";
    EXPECT_NE(OutputFolder((folder / "missing").string()).Failure(), "");
    fs::remove_all(folder);
}

}  // namespace
