#pragma once
// What the slider and the scroll bar share: a 64-bit range Min..Max with a position inside it and
// a step for the keys. Each control sets its position its own way (events and clamping differ).

#include "design/core/Lumo.Controls.h"

#include <cstdint>

namespace Lumo {

class FXRangeControl : public FXWindowsControl {
public:
    explicit FXRangeControl(vcl::TComponent* AOwner) : FXWindowsControl(AOwner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // (Position - Min) / (Max - Min); 0 below Min and when Max = Min.
    double GetPercentage() const;

    // Hides the control base's Position point: the value in the range.
    int64_t Position() const { return FPosition; }
    int SmallChange() const { return FSmallChange; }
    // Steps below 1 are refused.
    void SetSmallChange(int Value);
    int64_t Min() const { return FMin; }
    // Outside form reading, Max and the position follow a Min above them.
    void SetMin(int64_t Value);
    int64_t Max() const { return FMax; }
    // Outside form reading, Min and the position follow a Max below them.
    void SetMax(int64_t Value);

protected:
    // After Min or Max changed: places the parts anew and redraws.
    virtual void RangeChanged() { RelayoutAndRedrawIfReady(); }

    int64_t FPosition = 0;
    int64_t FMin = 0;
    int64_t FMax = 100;
    int FSmallChange = 1;
};

} // namespace Lumo
