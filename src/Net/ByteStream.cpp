/*
 * Encodes and decodes packet fields byte by byte, so the little-endian layout does not depend on
 * the machine. Writes funnel through Put, which guards the ceiling, and reads through Take, which
 * guards the end; both throw before changing anything.
 */
#include "Net/ByteStream.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Engine/Platform/Text.h"

namespace Tessaron::Net {

void ByteWriter::Put(const void* data, size_t count) {
    // Put keeps the size at or below Ceiling, so this subtraction cannot wrap, whereas adding
    // count to the size could.
    if (count > Ceiling - bytes_.size()) throw PacketError("packet would pass 65536 bytes");
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
}

void ByteWriter::WriteU16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Put(b, 2);
}

void ByteWriter::WriteU32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    Put(b, 4);
}

void ByteWriter::WriteFloat(float v) { WriteU32(std::bit_cast<uint32_t>(v)); }

void ByteWriter::WriteText(std::string_view utf8) {
    const std::u16string units = Engine::Text::Utf8ToUtf16(utf8);
    // Checked for the whole text up front, so a refused text leaves no count or partial units
    // behind. "abc" needs 3 * 2 + 4 = 10 bytes.
    if (units.size() * 2 + 4 > Ceiling - bytes_.size()) throw PacketError("text would pass 65536 bytes");
    WriteU32(static_cast<uint32_t>(units.size()));
    for (char16_t u : units) WriteU16(static_cast<uint16_t>(u));
}

const uint8_t* ByteReader::Take(size_t count) {
    if (count > Remaining()) throw PacketError("read past the end of the packet");
    const uint8_t* p = bytes_.data() + position_;
    // Moves on only after the check, so a failed read leaves the position where it was.
    position_ += count;
    return p;
}

uint8_t ByteReader::ReadU8() { return *Take(1); }

uint16_t ByteReader::ReadU16() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ByteReader::ReadU32() {
    const uint8_t* p = Take(4);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

float ByteReader::ReadFloat() {
    const float v = std::bit_cast<float>(ReadU32());
    if (!std::isfinite(v)) throw PacketError("a number in the packet is not finite");
    return v;
}

std::string ByteReader::ReadText(uint32_t maxUnits) {
    const uint32_t count = ReadU32();
    // In 64 bits: a count near 2^31 would wrap a 32-bit product and pass the check.
    if (count > maxUnits || uint64_t{count} * 2 > Remaining()) throw PacketError("text longer than the packet allows");
    // Allocated after the check, so a false count cannot ask for more memory than the packet's own
    // size justifies.
    std::u16string units(count, u'\0');
    for (uint32_t i = 0; i < count; ++i) units[i] = static_cast<char16_t>(ReadU16());
    return Engine::Text::Utf16ToUtf8(units);
}

}  // namespace Tessaron::Net
