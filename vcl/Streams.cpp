#include "Streams.h"

#include <algorithm>
#include <cstring>

#include "Exception.h"

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
    const std::int64_t available = std::max<std::int64_t>(Size() - position_, 0);
    const std::int64_t n = std::clamp<std::int64_t>(Count, 0, available);
    if (n > 0) std::memcpy(Buffer, bytes_.constData() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
    if (Count <= 0) return 0;
    const auto* const bytes = static_cast<const char*>(Buffer);
    try {
        const qsizetype end = bytes_.size();
        if (position_ > end) {  // a gap after a seek past the end, zero-filled
            bytes_.resize(position_);
            std::memset(bytes_.data() + end, 0, static_cast<std::size_t>(position_ - end));
        }
        // Overwrite what lies at the position, append the rest: no byte is written twice.
        const qsizetype overwritten = std::min<qsizetype>(Count, bytes_.size() - position_);
        if (overwritten > 0) {
            std::memcpy(bytes_.data() + position_, bytes, static_cast<std::size_t>(overwritten));
        }
        // Room for the whole write at once. A run of small writes gets half as
        // much again, so that it asks for memory now and then rather than at
        // every write; a write of half the room or more gets just what it
        // needs, so that a picture's pixels after a smaller picture's get no
        // room they will not use (9.4 MB rather than 11.4 after 7.6). Never
        // the power of two an append would round up to, which for a picture
        // of 9 MB would be 16.
        const qsizetype needed = position_ + Count;
        const qsizetype capacity = bytes_.capacity();
        if (needed > capacity) {
            bytes_.reserve(2 * Count >= capacity ? needed : std::max(needed, capacity * 3 / 2));
        }
        bytes_.append(bytes + overwritten, Count - overwritten);
    } catch (const std::bad_alloc&) {
        throw Exception("Out of memory while expanding memory stream");
    }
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
    constexpr qsizetype kFarLarger = 4;
    if (bytes_.capacity() > kFarLarger * bytes_.size()) {
        bytes_ = QByteArray();
    } else if (!bytes_.isDetached()) {
        // Another array holds these bytes: leave them to it, with room as large.
        QByteArray room;
        room.reserve(bytes_.capacity());
        bytes_.swap(room);
    } else {
        bytes_.resize(0);  // keeps the memory
    }
    position_ = 0;
}
