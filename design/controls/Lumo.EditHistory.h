#pragma once
// The undo history of a one-line edit. Each step keeps only what changed (where, the text that
// went and the text that came), not the whole text, and the history keeps its newest steps within
// a bound of steps and of stored characters: typing thousands of keys costs a few bytes a key.

#include <cstddef>
#include <deque>
#include <string>

namespace Lumo {

class FXEditHistory {
public:
    static constexpr size_t MaxSteps = 1000;
    static constexpr size_t MaxUnits = size_t(1) << 20;

    // Adds the step from Old to New; equal texts add nothing.
    void Record(const std::u16string& Old, const std::u16string& New);
    // Turns Text back by the newest step and drops it. False (Text untouched, history emptied)
    // when there is none or when Text is not the text the step left.
    bool Undo(std::u16string& Text);
    void Clear();
    bool Empty() const { return FSteps.empty(); }
    int Count() const { return int(FSteps.size()); }
    // The characters the steps hold.
    size_t Units() const { return FUnits; }

private:
    struct TStep {
        size_t Start = 0;
        std::u16string Removed, Inserted;
    };
    std::deque<TStep> FSteps;
    size_t FUnits = 0;
};

} // namespace Lumo
