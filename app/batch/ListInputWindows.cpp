/*
 * Attaches the stream to the C++ library's own buffers, std::cin's or a std::filebuf's, or leaves
 * the reason in error_.
 */
#include "ListInput.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

ListInput::ListInput(const std::filesystem::path& path, const std::atomic<bool>& /*cancelled*/) {
    if (path == "-") {
        if (std::cin.rdbuf() == nullptr) {
            error_ = std::strerror(EBADF);
            return;
        }
        // Borrowed from std::cin, so buffer_ stays empty and nothing is freed here.
        stream_.rdbuf(std::cin.rdbuf());
        return;
    }
    std::error_code code;
    // A failed check counts as no folder; open then gives the reason.
    if (std::filesystem::is_directory(path, code)) {
        error_ = std::strerror(EISDIR);
        return;
    }
    auto file = std::make_unique<std::filebuf>();
    if (file->open(path, std::ios::in | std::ios::binary) == nullptr) {
        error_ = std::strerror(errno);
        return;
    }
    buffer_ = std::move(file);
    stream_.rdbuf(buffer_.get());
}

ListInput::~ListInput() = default;
