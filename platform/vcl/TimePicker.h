#pragma once
// TTimePicker: a time-of-day field. The format ("hh:nn", "nn:ss", "hh:nn:ss"; hh hours, nn minutes,
// ss seconds, any other non-letter text shown as it stands) splits the control into fields; the
// selected field is highlighted while the control has the focus.
// Input: a click selects the field under the mouse; Up/Down step the selected field with
// wrap-around (no carry into the next field); Left/Right move between fields, Tab and Shift+Tab too
// until they leave the control at its last or first field; Home/End set the field's minimum and
// maximum; Backspace clears it to 0; digits type a two-digit entry (clamped to the field's range,
// then on to the next field); the wheel over a field steps that field. Enter and Escape are the
// picker's own while it has the focus. OnChange runs on every change made by the user, never on
// SetTime or SetTimeFormat. Fields the format does not show keep their values.
// The format and the typed characters are matched with PCRE2 (16-bit, over UTF-16 text).
// PopupColor is kept for the callers: this picker has no drop-down lists.

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Controls.h"

#include <string>
#include <vector>

namespace vcl {

class TTimePicker : public TCustomControl {
public:
    explicit TTimePicker(TComponent* owner);
    const TClassInfo& ClassInfo() const override;

    // The time of day to the second (days since 1899-12-30; the date part is dropped, a negative
    // value counts its time of day forward, a value that is not finite counts as 0).
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime value);
    // An invalid format (no field, a field twice, letters that are no field) raises
    // rtl::EConvertError and keeps the current one. Field letters are matched case-insensitively.
    const std::string& TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const std::string& value);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value) { SetColorField(FBorderColor, value); }
    // The border while the control has the focus.
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value) { SetColorField(FHighlightColor, value); }
    // The border while the mouse is over the control (and it has no focus).
    TColor HotColor() const { return FHotColor; }
    void SetHotColor(TColor value) { SetColorField(FHotColor, value); }
    TColor PopupColor() const { return FPopupColor; }
    void SetPopupColor(TColor value) { FPopupColor = value; }
    TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(TColor value) { SetColorField(FSelectionColor, value); }
    TColor SelectionFontColor() const { return FSelectionFontColor; }
    void SetSelectionFontColor(TColor value) { SetColorField(FSelectionFontColor, value); }

    // The fields of the format, left to right, and the selected one (0-based).
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    int SelectedField() const { return FSelected; }
    // Where a field is drawn, in client coordinates (empty for an index out of range).
    TRect FieldRect(int index) const;

    // The wheel over a field steps that field (one step a notch, upwards increases).
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

    TNotifyEvent OnChange;

protected:
    void Dispatch(TMessage& message) override;
    void Paint() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(std::string& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    enum class TField { Hour, Minute, Second };
    // One piece of the format: a field or literal text.
    struct TPart {
        bool IsField = false;
        TField Field = TField::Hour;
        std::string Text;
    };

    void SetColorField(TColor& field, TColor value);
    // The parts' rectangles, in client coordinates, in the order of FParts.
    std::vector<TRect> Layout() const;
    // The field nearest to a client x.
    int FieldAt(int x) const;
    int& Value(TField field);
    int ValueOf(TField field) const;
    static int MaxOf(TField field);
    TField SelectedKind() const;
    // Selects a field (clamped to the fields) and ends a typed entry.
    void Select(int index);
    // Changes of the selected field; they return whether the value changed, the caller then runs
    // Changed() as its last step (the handler may free the picker).
    bool SetSelectedValue(int value);
    bool Step(int delta);
    bool TypeDigit(int digit);
    void Changed();
    // Whether Tab (with this shift) moves between the picker's own fields.
    bool TabStaysInside(TShiftState shift) const;

    std::string FTimeFormat;
    std::vector<TPart> FParts;
    // Indexes into FParts of the fields, left to right.
    std::vector<int> FFields;
    int FSelected = 0;
    int FHour = 0, FMinute = 0, FSecond = 0;
    // A typed first digit waiting for its second one (-1: none).
    int FPendingDigit = -1;
    int FWheelDelta = 0;
    bool FHot = false;
    TShiftState FDialogKeyShift;
    TColor FBorderColor = clBtnShadow;
    TColor FHighlightColor = clHighlight;
    TColor FHotColor = clWindowFrame;
    TColor FPopupColor = clWindow;
    TColor FSelectionColor = clHighlight;
    TColor FSelectionFontColor = clHighlightText;
};

} // namespace vcl
