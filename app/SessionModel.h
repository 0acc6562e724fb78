#pragma once
// The session: the player's list of actions and its two modes. Standard keeps exactly one action,
// Sequence any number. Main thread only; the executor's workers read their own action.

#include "app/QuelloraProgram.h"

#include <cstdint>
#include <string>

namespace Quellora {

enum class TActionKind : unsigned char { None = 0, Alarm = 1, Timer = 2, Interval = 3, Random = 4 };

struct TActionData {
    TActionKind Kind = TActionKind::None;
    double TAlarmTime = 0;      // time of day as a fraction of a day; Alarm only
    uint32_t TWaitDuration = 0; // seconds; Timer and Interval
    uint32_t Duration = 60;     // seconds the asset is presented; 0 never fires
    std::string AssetId;        // empty when no asset is chosen

    // Kind None, no time, no wait, 60 seconds, no asset.
    void Clear();
};

// The program holds SessionActions, SequenceMode and OnSessionChanged (QuelloraProgram.h); the
// session page binds OnSessionChanged to refresh the add/delete buttons and the list's item count.

// Enforces the mode's invariant (Standard: exactly one action), then refreshes the session page.
void ApplyMode();

// The edits below keep the list as it is and return false while a session runs, so that the list
// never changes under a worker.
bool AddAction();
bool DeleteAction(int index);
// Switches to Sequence (true) or Standard (false); Standard keeps only the first action.
bool SwitchMode(bool sequence);

// After loading: Sequence unless exactly one action was loaded.
void ChooseModeOnLoad();

} // namespace Quellora
