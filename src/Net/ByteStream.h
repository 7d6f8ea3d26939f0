#pragma once
// The bytes of one game packet: a growable little-endian writer with a hard ceiling, and a
// reader that checks every read against what is left. Everything received from the other
// machine goes through the reader, so a short, long or lying packet fails where it enters
// (a PacketError thrown inside the receive boundary) instead of reading past its end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tessaron::Net {

// A packet that cannot be read (cut short, a count beyond what is left, a value that no
// sender could mean) or written (past the ceiling).
class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteWriter {
public:
    // The most bytes one packet may hold, kind byte included.
    static constexpr size_t Ceiling = 65536;
    static constexpr size_t InitialRoom = 256;

    ByteWriter() { bytes_.reserve(InitialRoom); }

    void WriteU8(uint8_t v) { Put(&v, 1); }
    void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteFloat(float v);
    // A uint32 count of UTF-16 code units, then the units; the text is UTF-8 (invalid
    // sequences go out as U+FFFD).
    void WriteText(std::string_view utf8);

    std::span<const uint8_t> Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    void Put(const void* data, size_t count);
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint8_t ReadU8();
    int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
    // Any non-zero byte is true.
    bool ReadBool() { return ReadU8() != 0; }
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    // A NaN or an infinity fails the packet: no such value is ever meant for the physics or
    // the camera.
    float ReadFloat();
    // A text of at most maxUnits UTF-16 code units; malformed UTF-16 (an unpaired
    // surrogate) comes back as U+FFFD. A count above maxUnits or above what is left fails.
    std::string ReadText(uint32_t maxUnits);

    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    // What is left to read.
    std::span<const uint8_t> Rest() const { return bytes_.subspan(position_); }

private:
    const uint8_t* Take(size_t count);
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace Tessaron::Net
