/*
 * Hands out random numbers through whichever source is installed, or the built-in one when none
 * is. Random and RandomRange look the source up on each call, so a replacement takes effect at the
 * next number. Randomize reseeds only the built-in source, even while another is installed.
 */
#include "platform/rtl/Random.h"

#include <atomic>
#include <mutex>
#include <random>

namespace rtl {

struct DefaultRandom::State {
    std::mutex Lock;
    std::mt19937_64 Engine{0};
};

DefaultRandom::DefaultRandom() : FState(std::make_unique<State>()) {}
DefaultRandom::~DefaultRandom() = default;

int32_t DefaultRandom::Next(int32_t range) {
    if (range <= 0)
        return 0;
    std::lock_guard guard(FState->Lock);
    return std::uniform_int_distribution<int32_t>(0, range - 1)(FState->Engine);
}

double DefaultRandom::NextFloat() {
    std::lock_guard guard(FState->Lock);
    return std::uniform_real_distribution<double>(0.0, 1.0)(FState->Engine);
}

void DefaultRandom::Seed(uint64_t seed) {
    std::lock_guard guard(FState->Lock);
    FState->Engine.seed(seed);
}

namespace {

DefaultRandom& TheDefault() {
    static DefaultRandom source;
    return source;
}

std::atomic<RandomSource*> Installed{nullptr};
std::once_flag Seeded;

} // namespace

RandomSource& CurrentRandom() {
    RandomSource* source = Installed.load(std::memory_order_acquire);
    return source ? *source : TheDefault();
}

void SetCurrentRandom(RandomSource* source) {
    Installed.store(source, std::memory_order_release);
}

void Randomize() {
    std::call_once(Seeded, [] {
        std::random_device device;
        // Each draw supplies 32 bits: one fills the upper half of the 64-bit seed, the other the
        // lower half.
        TheDefault().Seed((static_cast<uint64_t>(device()) << 32) ^ device());
    });
}

int32_t Random(int32_t range) {
    return CurrentRandom().Next(range);
}

double Random() {
    return CurrentRandom().NextFloat();
}

int32_t RandomRange(int32_t from, int32_t to) {
    // Bounds in reverse order are swapped: (5, 2) gives 2 + Random(3), so 2 to 4.
    if (from > to)
        return to + Random(from - to);
    return from + Random(to - from);
}

} // namespace rtl
