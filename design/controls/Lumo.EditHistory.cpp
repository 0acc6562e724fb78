/*
 * Stores each edit as one replaced range: Record trims what the old and new text share at both
 * ends and appends the rest, and Undo swaps the newest step's removed text back in. FUnits follows
 * the stored code units through every push and pop.
 */
#include "design/controls/Lumo.EditHistory.h"

#include <algorithm>

namespace Lumo {

void FXEditHistory::Record(const std::u16string& Old, const std::u16string& New) {
    if (Old == New)
        return;
    // What lies between the common start and the common end is the change.
    const size_t shorter = std::min(Old.size(), New.size());
    size_t start = 0;
    while (start < shorter && Old[start] == New[start])
        ++start;
    // The tail stops at the common start, so no unit counts twice: "aa" to "aaa" gives start 2,
    // tail 0 and "a" inserted.
    size_t tail = 0;
    while (tail < shorter - start && Old[Old.size() - 1 - tail] == New[New.size() - 1 - tail])
        ++tail;
    TStep step{start, Old.substr(start, Old.size() - start - tail),
               New.substr(start, New.size() - start - tail)};
    FUnits += step.Removed.size() + step.Inserted.size();
    FSteps.push_back(std::move(step));
    // A step larger than MaxUnits by itself empties the whole history.
    while (!FSteps.empty() && (FSteps.size() > MaxSteps || FUnits > MaxUnits)) {
        FUnits -= FSteps.front().Removed.size() + FSteps.front().Inserted.size();
        FSteps.pop_front();
    }
}

bool FXEditHistory::Undo(std::u16string& Text) {
    if (FSteps.empty())
        return false;
    const TStep& step = FSteps.back();
    // The size test comes first because compare throws when Start lies past the end.
    if (step.Start + step.Inserted.size() > Text.size() ||
        Text.compare(step.Start, step.Inserted.size(), step.Inserted) != 0) {
        Clear();
        return false;
    }
    Text.replace(step.Start, step.Inserted.size(), step.Removed);
    FUnits -= step.Removed.size() + step.Inserted.size();
    FSteps.pop_back();
    return true;
}

void FXEditHistory::Clear() {
    FSteps.clear();
    FUnits = 0;
}

} // namespace Lumo
