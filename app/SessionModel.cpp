/*
 * Adding, deleting and switching mode refuse while a worker is alive; otherwise they change the
 * shared list and end in ApplyMode, which restores the mode's action count and notifies.
 */
#include "app/SessionModel.h"

namespace Quellora {

void TActionData::Clear() {
    *this = TActionData{};
}

void ApplyMode() {
    if (!SequenceMode) {
        if (SessionActions.empty())
            SessionActions.emplace_back();
        else
            SessionActions.resize(1);
    }
    if (OnSessionChanged)
        OnSessionChanged();
}

bool AddAction() {
    if (Program().SessionRunning())
        return false;
    SessionActions.emplace_back();
    ApplyMode();
    return true;
}

bool DeleteAction(int index) {
    if (Program().SessionRunning() || index < 0 || index >= static_cast<int>(SessionActions.size()))
        return false;
    SessionActions.erase(SessionActions.begin() + index);
    // Deleting Standard's only action leaves a blank one, since ApplyMode refills an empty list.
    ApplyMode();
    return true;
}

bool SwitchMode(bool sequence) {
    if (Program().SessionRunning())
        return false;
    if (!sequence && SessionActions.size() > 1)
        SessionActions.resize(1);
    SequenceMode = sequence;
    ApplyMode();
    return true;
}

void ChooseModeOnLoad() {
    // Zero loaded actions give Sequence with an empty list.
    SequenceMode = SessionActions.size() != 1;
    ApplyMode();
}

} // namespace Quellora
