#pragma once
// Unpredictable identifiers from the kernel's generator: tokens, keys, room ids, join codes.
#include <cstddef>
#include <string>

#include "ServicesStore.h"

namespace Tessaron::Services::Secrets {

void Fill(void* out, size_t count);
std::string Hex(const uint8_t* bytes, size_t count);
// count random bytes as 2 x count hex digits.
std::string RandomHex(size_t count);
Bytes16 Random16();
// A join code: 10 characters from a 32-letter alphabet without 0/O and 1/I (50 bits).
std::string JoinCode();
// Equal in time independent of where the first difference lies.
bool ConstantTimeEqual(const std::string& a, const std::string& b);

}  // namespace Tessaron::Services::Secrets
