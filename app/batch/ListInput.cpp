/*
 * Feeds a std::istream from a file descriptor through a buffer that polls before it reads, so that
 * a set flag ends the input even while nothing arrives. The constructor either attaches such a
 * buffer to the stream or leaves a reason in error_ and the stream without a buffer.
 */
#include "ListInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>

namespace {

constexpr int kStandardInput = 0;
constexpr int kWaitMilliseconds = 100;

// Reads a file descriptor, owned or not.
class DescriptorBuffer : public std::streambuf {
public:
    // The flag is kept by reference and has to outlive the buffer.
    DescriptorBuffer(int fd, bool owned, const std::atomic<bool>& cancelled)
        : fd_(fd), owned_(owned), cancelled_(cancelled) {}
    ~DescriptorBuffer() override {
        if (owned_) close(fd_);
    }

protected:
    int_type underflow() override {
        for (;;) {
            if (cancelled_.load()) return traits_type::eof();
            pollfd wait{.fd = fd_, .events = POLLIN, .revents = 0};
            const int ready = poll(&wait, 1, kWaitMilliseconds);
            // A timeout or a signal only leads back to the flag. Other poll errors go on to read,
            // whose errno is then reported.
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
            if (got > 0) {
                setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
                // Through to_int_type, so that a byte 0xFF is not mistaken for the end.
                return traits_type::to_int_type(buffer_[0]);
            }
            if (got == 0) return traits_type::eof();
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::ios_base::failure("read", std::error_code(errno, std::system_category()));
        }
    }

private:
    int fd_;
    bool owned_;
    const std::atomic<bool>& cancelled_;
    std::array<char, 65536> buffer_{};
};

}  // namespace

ListInput::ListInput(const std::filesystem::path& path, const std::atomic<bool>& cancelled) {
    if (path == "-") {
        // A closed standard input, before anything else takes its number.
        if (fcntl(kStandardInput, F_GETFD) < 0) {
            error_ = std::strerror(errno);
            return;
        }
        buffer_ = std::make_unique<DescriptorBuffer>(kStandardInput, false, cancelled);
    } else {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error_ = std::strerror(errno);
            return;
        }
        struct stat status = {};
        // A folder opens for reading without error and would fail only at the first read. No
        // buffer owns fd yet, so it is closed here.
        if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            error_ = std::strerror(EISDIR);
            close(fd);
            return;
        }
        buffer_ = std::make_unique<DescriptorBuffer>(fd, true, cancelled);
    }
    // Also clears the bad state the stream has had since it was made without a buffer.
    stream_.rdbuf(buffer_.get());
}

ListInput::~ListInput() = default;
