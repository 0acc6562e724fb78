// The number edit: an edit whose text is a number of a chosen kind (integer, float, currency)
// within its bounds, and the value it stands for.

#include "design/controls/Lumo.Edit.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lumo {

// The range object must exist before SetText, because parsing the text ends in ApplyValue, which
// reads FRange. The change handler is attached last and clamps the current value again when bounds
// change; a value already inside them leaves the text alone.
FXNumberEdit::FXNumberEdit(vcl::TComponent* AOwner) : FXCustomEdit(AOwner) {
    FRange = std::make_unique<FNumberRange>(this);
    SetText("0");
    FRange->OnChange = [this](vcl::TObject*) {
        if (FRange->GetEnabled())
            ApplyValue(FValue, true);
    };
}

FXNumberEdit::~FXNumberEdit() {
    Destroying();
    // The handler captures this, so it is detached before the members are torn down.
    FRange->OnChange = nullptr;
}

const vcl::TClassInfo& FXNumberEdit::ClassInfo() const {
    using C = FXNumberEdit;
    using namespace vcl::props;
    // Built once on the first call; callers get a reference to it, so it has to be static.
    static const vcl::TClassInfo info{
        "FXNumberEdit",
        &FXCustomEdit::ClassInfo(),
        {Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true),
         Boolean("CanUndo", &C::CanUndo, &C::SetCanUndo, true),
         Enum("CharCase", "FXCharCase", {"Both", "Uppercase", "Lowercase"}, &C::CharCase, &C::SetCharCase,
              FXCharCase::Both),
         Boolean("ClearSelectionOnExit", &C::ClearSelectionOnExit, &C::SetClearSelectionOnExit, true),
         Integer("Decimals", &C::Decimals, &C::SetDecimals, 2),
         Enum("Detail", "FXDetailType", {"None", "Underline", "Outline"}, &C::Detail, &C::SetDetail,
              FXDetailType::Underline),
         Boolean("EnableSelection", &C::EnableSelection, &C::SetEnableSelection, true),
         Enum("Layout", "TLayout", {"Beginning", "Center", "Ending"}, &C::Layout, &C::SetLayout,
              TLayout::Center),
         Enum("LayoutHorizontal", "TLayout", {"Beginning", "Center", "Ending"}, &C::LayoutHorizontal,
              &C::SetLayoutHorizontal, TLayout::Beginning),
         Integer("LineSize", &C::LineSize, &C::SetLineSize, 2),
         Enum("NumberType", "FXNumberType", {"Integer", "Extended", "Currency"}, &C::NumberType,
              &C::SetNumberType, FXNumberType::Integer),
         Event("OnNumberChanged"),
         Integer("Position", &C::Position, &C::SetPosition, 0),
         Object<C, FNumberRange>("Range", "FNumberRange", &C::Range, &C::SetRange),
         Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false),
         Integer("Roundness", &C::Roundness, &C::SetRoundness, 10),
         Integer("SelectionLength", &C::SelectionLength, &C::SetSelectionLength, 0),
         String("TextHint", &C::TextHint, &C::SetTextHint),
         Integer("TextMarginX", &C::TextMarginX, &C::SetTextMarginX, 5),
         Integer("TextMarginY", &C::TextMarginY, &C::SetTextMarginY, 5),
         Float("Value", &C::Value, &C::SetValue)}};
    return info;
}

// Copies the bounds and the enabled flag into the edit's own range; the passed object is not kept,
// and null is ignored.
void FXNumberEdit::SetRange(FNumberRange* Value) {
    if (!Value)
        return;
    FRange->SetMin(Value->GetMin());
    FRange->SetMax(Value->GetMax());
    FRange->SetEnabled(Value->GetEnabled());
}

// Every parsed or re-clamped value passes through here. With Rewrite false the text may disagree
// with the value: for bounds 10 to 100, typing "5" stores 10 but leaves "5" on screen, so the user
// can go on to "50".
void FXNumberEdit::ApplyValue(double V, bool Rewrite) {
    if (FRange->GetEnabled())
        V = FRange->EnsureRange(V);
    if (V == FValue)
        return;
    FValue = V;
    // The text is updated before the event, so a handler sees text and value in step.
    if (Rewrite)
        RewriteText();
    if (!IsReading() && OnNumberChanged)
        OnNumberChanged(this);
}

// Text that does not parse, such as a lone minus sign, keeps the previous value.
void FXNumberEdit::ParseText() {
    const std::string text = GetText();
    if (FNumberType == FXNumberType::Integer) {
        int64_t value = 0;
        if (rtl::TryStrToInt64(text, value))
            ApplyValue(double(value), false);
    } else {
        double value = 0;
        if (rtl::TryStrToFloat(text, value, rtl::FormatSettings()) && std::isfinite(value))
            ApplyValue(value, false);
    }
}

std::string FXNumberEdit::ValueText() const {
    if (FNumberType == FXNumberType::Integer)
        return rtl::IntToStr(ValueInt());
    // Zero or fewer decimals means general formatting, not rounding to a whole number: 2.5 stays
    // 2.5.
    if (FDecimals <= 0)
        return rtl::FloatToStr(FValue, rtl::FormatSettings());
    // More places than a double holds add nothing.
    const int places = std::min(FDecimals, 18);
    return rtl::Format("%." + rtl::IntToStr(places) + "f", {FValue}, rtl::FormatSettings());
}

void FXNumberEdit::RewriteText() {
    const std::string text = ValueText();
    // Calls the base version directly, because the override would parse the rounded text back:
    // with two decimals, 1.239 shows as 1.24 but stays 1.239 in FValue.
    if (text != GetText())
        FXCustomEdit::ApplyEditedText(rtl::Utf8ToUtf16(text));
}

void FXNumberEdit::ApplyEditedText(const std::u16string& New) {
    // The base stores the new text first, since ParseText reads it through GetText.
    FXCustomEdit::ApplyEditedText(New);
    ParseText();
}

void FXNumberEdit::SetText(const std::string& Value) {
    FXCustomEdit::SetText(Value);
    ParseText();
    // Unparsable text is replaced here by the text of the value kept.
    if (!IsReading())
        RewriteText();
}

void FXNumberEdit::EnterPressed() {
    RewriteText();
    FXCustomEdit::EnterPressed();
}

void FXNumberEdit::DoExit() {
    FXCustomEdit::DoExit();
    RewriteText();
}

int64_t FXNumberEdit::ValueInt() const {
    // Values beyond the 64-bit range give its ends; NaN gives 0.
    if (std::isnan(FValue))
        return 0;
    const double t = std::trunc(FValue);
    // This literal rounds to 2 to the power 63 as a double, one past the largest int64_t, so the
    // test must be >= to keep the cast below defined.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(t);
}

void FXNumberEdit::SetValueInt(int64_t Value) {
    double v = double(Value);
    // Truncated after clamping because bounds may be fractional: with a maximum of 10.5, 20
    // becomes 10.5 and then 10.
    if (FRange->GetEnabled())
        v = std::trunc(FRange->EnsureRange(v));
    SetValue(v);
}

void FXNumberEdit::SetValueExtended(double Value) {
    if (FRange->GetEnabled())
        Value = FRange->EnsureRange(Value);
    SetValue(Value);
}

rtl::Currency FXNumberEdit::ValueCurrency() const {
    return rtl::Currency::FromDouble(FValue);
}

void FXNumberEdit::SetValueCurrency(rtl::Currency Value) {
    rtl::Currency c = Value;
    if (FRange->GetEnabled())
        c = rtl::Currency::FromDouble(FRange->EnsureRange(Value.ToDouble()));
    SetValue(c.ToDouble());
}

void FXNumberEdit::SetNumberType(FXNumberType Value) {
    if (Value == FNumberType)
        return;
    FNumberType = Value;
    // Only the text changes. A value of 2.7 shows as 2 under Integer and regains its fraction when
    // switched back, unless an edit was parsed in between.
    if (!IsReading())
        RewriteText();
}

void FXNumberEdit::SetDecimals(int Value) {
    if (Value == FDecimals)
        return;
    FDecimals = Value;
    if (!IsReading())
        RewriteText();
}

} // namespace Lumo
