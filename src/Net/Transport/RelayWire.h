#pragma once
// What the link adds to every datagram it trades with the relay (the relay's side of the same
// format is services/Relay.h): a trailer of a counter and a tag under the seat's key, so the
// relay forwards only what the seat's holder sent, once, and the link takes in only what the
// relay sent it.
//     counter[8] (little-endian, strictly increasing per sender)  tag[16]
//     tag = HMAC-SHA-256 under the seat's key, cut to 16 bytes, over direction ('U' toward the
//           relay, 'D' from it), the seat's connection data, the counter and the datagram
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessaron::Net::RelayWire {

using Bytes = std::array<uint8_t, 16>;

constexpr size_t CounterSize = 8, TagSize = 16, TrailerSize = CounterSize + TagSize;
constexpr uint8_t Up = 'U', Down = 'D';
constexpr size_t BindSize = 21 + TrailerSize, AckSize = 21 + TrailerSize;

// Appends the trailer to the n bytes at out, which has room for it; the sealed size.
size_t Seal(const Bytes& key, uint8_t direction, const Bytes& connection, uint64_t counter, uint8_t* out, size_t n);
// The counter of a sealed datagram of n bytes whose tag holds; none when it does not.
std::optional<uint64_t> Open(const Bytes& key, uint8_t direction, const Bytes& connection, const uint8_t* d, size_t n);
// The bind of a seat: "TQRB" 2 connectionData, sealed.
std::vector<uint8_t> Bind(const Bytes& connection, const Bytes& key, uint64_t counter);
// A counter to start from that no earlier run of the link used: microseconds of the wall clock.
uint64_t FreshCounter();

// Counters seen lately: a newer one moves the window on, one already seen or older than the
// window is refused.
class ReplayWindow {
public:
    bool Accept(uint64_t counter);

private:
    static constexpr size_t Width = 1024;
    uint64_t top_ = 0;
    std::bitset<Width> seen_;
};

}  // namespace Tessaron::Net::RelayWire
