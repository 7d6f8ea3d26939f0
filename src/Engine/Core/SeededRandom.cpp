#include "Engine/Core/SeededRandom.h"

#include <cmath>

namespace Tessaron::Engine {

namespace {
// The table arithmetic may pass the int32 range on the way (the seed base minus a large
// seed is negative, and the first passes subtract from it); it wraps, like the 32-bit
// machine words the method was written for. Signed overflow is undefined in C++, so the
// wrap is done on unsigned words and read back as two's complement.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

SeededRandom::SeededRandom(int32_t seed) {
    const int32_t magnitude = seed == INT32_MIN ? Modulus : (seed < 0 ? -seed : seed);
    int32_t mj = SeedBase - magnitude;  // never overflows: both lie in [0, 2^31)
    table_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        const int ii = (21 * i) % 55;
        table_[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk = static_cast<int32_t>(static_cast<uint32_t>(mk) + static_cast<uint32_t>(Modulus));
        mj = table_[ii];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            int32_t v = WrapSub(table_[i], table_[1 + (i + 30) % 55]);
            if (v < 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(Modulus));
            table_[i] = v;
        }
    }
    inext_ = 0;
    inextp_ = 21;
}

int32_t SeededRandom::NextRaw() {
    if (++inext_ >= 56) inext_ = 1;
    if (++inextp_ >= 56) inextp_ = 1;
    int32_t v = WrapSub(table_[inext_], table_[inextp_]);
    if (v == Modulus) --v;
    if (v < 0) v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(Modulus));
    table_[inext_] = v;
    return v;
}

double SeededRandom::Sample() { return NextRaw() * (1.0 / Modulus); }

int32_t SeededRandom::Next(int32_t n) {
    const double s = Sample();
    if (n <= 0) return 0;
    return static_cast<int32_t>(s * n);
}

int32_t SeededRandom::Next(int32_t a, int32_t b) {
    const double s = Sample();
    if (b <= a) return a;
    const int64_t range = static_cast<int64_t>(b) - a;
    return static_cast<int32_t>(static_cast<int64_t>(s * static_cast<double>(range)) + a);
}

}  // namespace Tessaron::Engine
