/*
 * Builds and checks the sealed form of the link's datagrams. Seal and Open both go through Tag,
 * which hashes direction, connection data, counter and body in that order, so the two ends agree
 * only when every input matches. Open proves the tag but not freshness; its caller passes the
 * returned counter to ReplayWindow::Accept for that.
 */
#include "Net/Transport/RelayWire.h"

#include <sodium.h>

#include <chrono>
#include <cstring>
#include <mutex>

namespace Tessaron::Net::RelayWire {

namespace {

void Tag(const Bytes& key, uint8_t direction, const Bytes& connection, const uint8_t* counter, const uint8_t* d, size_t n,
         uint8_t* out) {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only HMAC is used, which needs no state; a failed initialisation leaves it working.
        if (sodium_init() < 0) return;
    });
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, &direction, 1);
    crypto_auth_hmacsha256_update(&state, connection.data(), connection.size());
    crypto_auth_hmacsha256_update(&state, counter, CounterSize);
    crypto_auth_hmacsha256_update(&state, d, n);
    uint8_t full[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, full);
    std::memcpy(out, full, TagSize);
}

}  // namespace

size_t Seal(const Bytes& key, uint8_t direction, const Bytes& connection, uint64_t counter, uint8_t* out, size_t n) {
    for (size_t b = 0; b < CounterSize; ++b) out[n + b] = static_cast<uint8_t>(counter >> (8 * b));
    // The counter must already stand at out + n, as Tag reads it from there.
    Tag(key, direction, connection, out + n, out, n, out + n + CounterSize);
    return n + TrailerSize;
}

std::optional<uint64_t> Open(const Bytes& key, uint8_t direction, const Bytes& connection, const uint8_t* d, size_t n) {
    if (n < TrailerSize) return std::nullopt;
    const size_t body = n - TrailerSize;
    uint8_t expected[TagSize];
    Tag(key, direction, connection, d + body, d, body, expected);
    // Compared in constant time, so the timing does not tell how many tag bytes matched.
    if (sodium_memcmp(expected, d + body + CounterSize, TagSize) != 0) return std::nullopt;
    uint64_t counter = 0;
    for (size_t b = 0; b < CounterSize; ++b) counter |= uint64_t{d[body + b]} << (8 * b);
    return counter;
}

std::vector<uint8_t> Bind(const Bytes& connection, const Bytes& key, uint64_t counter) {
    std::vector<uint8_t> d(BindSize);
    const uint8_t head[5] = {'T', 'Q', 'R', 'B', 2};
    std::memcpy(d.data(), head, 5);
    std::memcpy(d.data() + 5, connection.data(), 16);
    // 5 head bytes and 16 of connection data make the 21 sealed; the vector's BindSize leaves room
    // for the trailer.
    Seal(key, Up, connection, counter, d.data(), 21);
    return d;
}

uint64_t FreshCounter() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// Bit b of seen_ stands for counter top_ - b. With top_ 10, accepting 13 shifts by 3, so 10 moves
// to bit 3 and 13 takes bit 0; 11 is then still accepted once, at bit 2.
bool ReplayWindow::Accept(uint64_t counter) {
    if (counter > top_) {
        const uint64_t shift = counter - top_;
        seen_ = shift >= Width ? std::bitset<Width>() : seen_ << shift;
        seen_.set(0);
        top_ = counter;
        return true;
    }
    const uint64_t back = top_ - counter;
    if (back >= Width || seen_.test(back)) return false;
    seen_.set(back);
    return true;
}

}  // namespace Tessaron::Net::RelayWire
