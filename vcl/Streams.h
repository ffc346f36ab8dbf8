// Byte streams: TStream, the interface readers and writers share, and
// TMemoryStream, a growable buffer in memory.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Copies up to Count bytes from the position into Buffer and advances the
    // position by as many; returns how many were copied (0 at the end).
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    // Writes Count bytes at the position, growing the stream as needed, and
    // advances the position; returns Count.
    virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
    // Moves the position to Offset from Origin; returns the new position.
    // Raises Exception for a position before the start.
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
    virtual std::int64_t Size() const = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
};

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() const override { return bytes_.size(); }
    // How many bytes the stream holds room for, without asking for more memory.
    std::int64_t Capacity() const { return bytes_.capacity(); }

    // Size and position 0. The memory is kept for the next fill, as long as it
    // is not far larger than what the stream held: after a large picture, the
    // second small one in a row no longer keeps the large one's memory. While
    // a Shared() array holds the bytes, the stream fills memory of its own.
    void Clear();
    // The stream's bytes, Size() of them; valid until the next Write or Clear.
    const std::uint8_t* Memory() const {
        return reinterpret_cast<const std::uint8_t*>(bytes_.constData());
    }
    std::span<const std::uint8_t> Bytes() const {
        return {Memory(), static_cast<std::size_t>(bytes_.size())};
    }
    // The stream's bytes without copying them: the array shares the stream's
    // memory and keeps these bytes whatever the stream does next (a Write in
    // place copies them first, a Clear leaves them to the array).
    QByteArray Shared() const { return bytes_; }

private:
    QByteArray bytes_;
    std::int64_t position_ = 0;
};
