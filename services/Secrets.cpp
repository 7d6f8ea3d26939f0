/*
 * Draws random bytes from the kernel and turns them into hex ids, 16-byte keys and join codes; the
 * makers all go through Fill, which throws rather than hand out a partly filled buffer.
 */
#include "Secrets.h"

#include <sys/random.h>

#include <stdexcept>

namespace Tessaron::Services::Secrets {

void Fill(void* out, size_t count) {
    auto* p = static_cast<uint8_t*>(out);
    while (count > 0) {
        // getrandom may give fewer bytes than asked for, so the loop goes on from where it
        // stopped.
        const ssize_t got = getrandom(p, count, 0);
        if (got < 0) throw std::runtime_error("no random bytes from the kernel");
        p += got;
        count -= static_cast<size_t>(got);
    }
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

std::string RandomHex(size_t count) {
    std::string raw(count, '\0');
    Fill(raw.data(), count);
    return Hex(reinterpret_cast<const uint8_t*>(raw.data()), count);
}

Bytes16 Random16() {
    Bytes16 b;
    Fill(b.data(), b.size());
    return b;
}

std::string JoinCode() {
    static const char* alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    uint8_t raw[10];
    Fill(raw, sizeof raw);
    std::string code(10, 'A');
    // 256 is a multiple of 32, so the low five bits pick each letter equally often: 0xE5 gives 5,
    // an F.
    for (int i = 0; i < 10; ++i) code[i] = alphabet[raw[i] & 31];
    return code;
}

bool ConstantTimeEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    // Differences are gathered without leaving early; only unequal lengths return at once.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

}  // namespace Tessaron::Services::Secrets
