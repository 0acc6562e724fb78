/*
 * Tracks the monitors and the forms, and finds the monitor, form or control at a point on the
 * screen. Access by index goes through MonitorCount, which rebuilds the monitor list once the
 * backend's generation number has changed, so it has to run before FMonitors is read.
 * FormActivated keeps the form activated last at the front of FForms. FindDragTarget builds on
 * FormFromPoint, and WindowFromPoint on FindDragTarget.
 */
#include "platform/vcl/Forms.h"

#include "platform/vcl/FormInternals.h"
#include "platform/vcl/graphics/FontMapping.h"

#include <algorithm>

namespace vcl {

TScreen* Screen = nullptr;

TScreen::TScreen() = default;

const std::vector<std::string>& TScreen::Fonts() {
    return MappedFontNames();
}
TScreen::~TScreen() = default;

// The generation is read before the monitors: if they change in between, the older number is
// stored and the next MonitorCount updates again.
void TScreen::UpdateMonitors() {
    FMonitorsGeneration = backend::MonitorsGeneration();
    std::vector<backend::TMonitorInfo> infos = backend::CurrentBackend().Monitors();
    if (infos.empty())
        infos.push_back({Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1080), true});
    // Index 0 is the primary monitor, as PrimaryMonitor expects; the others keep their order. A, B
    // (primary), C becomes B, A, C.
    std::stable_partition(infos.begin(), infos.end(),
                          [](const backend::TMonitorInfo& m) { return m.Primary; });
    infos[0].Primary = true;
    // Updated in place: a monitor someone holds stays valid while the screen still has it.
    FMonitors.resize(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        if (!FMonitors[i])
            FMonitors[i] = std::make_unique<TMonitor>();
        // A TMonitor stands for a place in the list: after a reordering, a held pointer describes
        // the monitor that now has that index.
        FMonitors[i]->FInfo = infos[i];
        FMonitors[i]->FNum = static_cast<int>(i);
    }
}

int TScreen::MonitorCount() {
    if (FMonitors.empty() || FMonitorsGeneration != backend::MonitorsGeneration())
        UpdateMonitors();
    return static_cast<int>(FMonitors.size());
}

TMonitor* TScreen::Monitors(int index) {
    if (index < 0 || index >= MonitorCount())
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
    return FMonitors[static_cast<size_t>(index)].get();
}

TMonitor* TScreen::PrimaryMonitor() {
    return Monitors(0);
}

TMonitor* TScreen::MonitorFromPoint(TPoint p) {
    for (int i = 0; i < MonitorCount(); ++i)
        if (FMonitors[static_cast<size_t>(i)]->BoundsRect().Contains(p))
            return FMonitors[static_cast<size_t>(i)].get();
    return PrimaryMonitor();
}

// Picks the monitor with the largest overlap; on a tie the lower index wins, and without overlap
// the primary one does. A 100 x 10 rectangle with 30 columns on monitor 0 and 70 on monitor 1
// compares 300 with 700 and yields monitor 1.
TMonitor* TScreen::MonitorFromRect(const TRect& r) {
    TMonitor* best = PrimaryMonitor();
    int bestArea = 0;
    for (int i = 0; i < MonitorCount(); ++i) {
        const TRect common = IntersectRect(FMonitors[static_cast<size_t>(i)]->BoundsRect(), r);
        const int area = common.Width() * common.Height();
        if (area > bestArea) {
            bestArea = area;
            best = FMonitors[static_cast<size_t>(i)].get();
        }
    }
    return best;
}

TRect TScreen::DesktopRect() {
    TRect r = PrimaryMonitor()->BoundsRect();
    for (int i = 1; i < MonitorCount(); ++i)
        r = detail::UnionRect(r, FMonitors[static_cast<size_t>(i)]->BoundsRect());
    return r;
}

TRect TScreen::WorkAreaRect() {
    return PrimaryMonitor()->WorkareaRect();
}

TWinControl* TScreen::ActiveControl() const {
    return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

TPoint TScreen::CursorPos() const {
    return backend::CurrentBackend().CursorPos();
}

void TScreen::AddForm(TCustomForm* form) {
    FForms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    // Otherwise ActiveControl would follow a pointer to a form that has left the list.
    if (FActiveForm == form)
        FActiveForm = nullptr;
}

void TScreen::FormActivated(TCustomForm* form, bool active) {
    if (active) {
        FActiveForm = form;
        FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
        FForms.insert(FForms.begin(), form);
    } else if (FActiveForm == form) {
        // Only the form still recorded as active is cleared, so a deactivation that arrives after
        // another form's activation does no harm.
        FActiveForm = nullptr;
    }
}

TCustomForm* FormFromPoint(TPoint screenPos) {
    if (!Screen)
        return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        // Such forms are passed over, so the point falls through to the next form in the list.
        if (f->IsChildForm() || !f->Showing() || !f->Enabled() || (f->ExStyle() & WS_EX_TRANSPARENT))
            continue;
        if (f->BoundsRect().Contains(screenPos))
            return f;
    }
    return nullptr;
}

TControl* FindDragTarget(TPoint screenPos, bool allowDisabled) {
    TCustomForm* form = FormFromPoint(screenPos);
    if (!form)
        return nullptr;
    return form->DeepControlAtPos(form->ScreenToClient(screenPos), allowDisabled);
}

TWinControl* WindowFromPoint(TPoint screenPos) {
    TControl* control = FindDragTarget(screenPos, false);
    // Climbs to the nearest windowed ancestor; the cast below relies on IsWindowed holding only
    // for a TWinControl.
    while (control && !control->IsWindowed())
        control = control->Parent();
    return static_cast<TWinControl*>(control);
}

TPoint TMouse::CursorPos() const {
    return backend::CurrentBackend().CursorPos();
}

void TMouse::SetCursorPos(TPoint p) const {
    backend::CurrentBackend().SetCursorPos(p);
}

} // namespace vcl
