// A fresh home directory per test, with the output folder temp/ in it, so the
// output file lands there and nowhere else.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class TempHome : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qrbmp-home-XXXXXX").string();
        // mkdtemp() overwrites the six X in place, so `pattern` has to be a writable string and
        // names the real folder only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        std::filesystem::create_directory(home_ / "temp");
        // The old value is copied before setenv(), which may invalidate the pointer that getenv()
        // returned.
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        if (oldHome_) setenv("HOME", oldHome_->c_str(), 1);
        std::filesystem::remove_all(home_);
    }

    std::filesystem::path OutputFile() const { return home_ / "temp" / "test.bmp"; }
    // A missing file gives an empty vector, because a stream that failed to open yields no
    // characters.
    std::vector<std::uint8_t> ReadOutputFile() const {
        std::ifstream in(OutputFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path home_;

private:
    std::optional<std::string> oldHome_;
};
