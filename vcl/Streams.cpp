/*
 * Keeps a growable byte buffer and one position shared by reads, writes and seeks, so bytes just
 * written are read back only after seeking to where they start. A seek may pass the end: reads
 * there return 0, and the next non-empty write fills the gap with zeros.
 */
#include "Streams.h"

#include <algorithm>
#include <cstring>

#include "Exception.h"

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    const std::int64_t available = std::max<std::int64_t>(Size() - position_, 0);
    const std::int64_t n = std::clamp<std::int64_t>(Count, 0, available);
    if (n > 0) std::memcpy(Buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return 0;
    const auto* const bytes = static_cast<const std::uint8_t*>(Buffer);
    const auto position = static_cast<std::size_t>(position_);
    const auto count = static_cast<std::size_t>(Count);
    try {
        if (position > bytes_.size()) bytes_.resize(position);  // a gap after a seek past the end
        // Overwrite what lies at the position, append the rest: no byte is written twice.
        const std::size_t overwritten = std::min(count, bytes_.size() - position);
        // With 10 bytes held, position 8 and Count 5, 2 bytes are overwritten and 3 appended.
        if (overwritten > 0) std::memcpy(bytes_.data() + position, bytes, overwritten);
        bytes_.insert(bytes_.end(), bytes + overwritten, bytes + count);
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory while expanding memory stream");
    }
    // Reached only once the bytes are stored, so a failed write leaves the position unmoved.
    position_ += Count;
    return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
    const std::int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                              : Origin == TSeekOrigin::soCurrent ? position_
                                                                 : Size();
    if (base + Offset < 0) throw Exception("Stream seek before the beginning");
    position_ = base + Offset;
    return position_;
}

void TMemoryStream::Clear() {
    constexpr std::size_t kFarLarger = 4;
    // For an empty stream the right side is 0, so a second Clear in a row releases any capacity
    // the first one kept.
    if (bytes_.capacity() > kFarLarger * bytes_.size()) {
        std::vector<std::uint8_t>().swap(bytes_);
    } else {
        bytes_.clear();
    }
    position_ = 0;
}
