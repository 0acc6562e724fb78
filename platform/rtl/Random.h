#pragma once
// Random numbers from one process-wide source that tests can replace.

#include <cstdint>
#include <memory>

namespace rtl {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number in [0, range); 0 when range <= 0.
    virtual int32_t Next(int32_t range) = 0;
    // A number in [0, 1).
    virtual double NextFloat() = 0;
};

// A Mersenne twister behind a lock, safe to call from any thread. Seeded with 0 until Randomize.
class DefaultRandom final : public RandomSource {
public:
    DefaultRandom();
    ~DefaultRandom() override;
    int32_t Next(int32_t range) override;
    double NextFloat() override;
    void Seed(uint64_t seed);

private:
    struct State;
    std::unique_ptr<State> FState;
};

RandomSource& CurrentRandom();
// Installs a source for the whole process (nullptr restores the default one); the caller keeps it.
void SetCurrentRandom(RandomSource* source);

// Seeds the default source from the system's entropy; later calls do nothing.
void Randomize();
int32_t Random(int32_t range);
double Random();
// A number in [from, to): the upper bound is excluded, as the run-time library's RandomRange does.
int32_t RandomRange(int32_t from, int32_t to);

} // namespace rtl
