/*
 * Splits a time format into literal and field parts, keeps hour, minute and second as separate
 * numbers, and turns keys, digits, clicks and wheel turns into edits of the selected field.
 * SetTimeFormat builds FParts and FFields, which layout, painting and input then index together,
 * with FSelected as a position in FFields. User edits end in SetSelectedValue, which tells whether
 * the value moved. The input handlers pass that result up and run Changed after their own work,
 * while SetTime just stores and repaints.
 */
#include "platform/vcl/TimePicker.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf16.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Font.h"

// Must come before pcre2.h: it decides which library width the plain pcre2_ names stand for. 16
// matches the char16_t text that Subject casts.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vcl {

namespace {

// A compiled PCRE2 pattern over UTF-16 text.
class TPattern {
public:
    TPattern(std::u16string_view pattern, uint32_t options) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // The length is passed along, so the view needs no terminating zero.
        FCode = pcre2_compile(Subject(pattern), pattern.size(), options | PCRE2_UTF | PCRE2_UCP, &error,
                              &offset, nullptr);
        // Throwing from the constructor means the destructor does not run, and with a null FCode
        // there is nothing to free.
        if (!FCode) {
            PCRE2_UCHAR message[256] = {};
            pcre2_get_error_message(error, message, 256);
            throw std::logic_error("Time picker pattern does not compile: " +
                                   rtl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(message)));
        }
    }
    ~TPattern() { pcre2_code_free(FCode); }
    // Not copyable, because two objects holding the same FCode would both free it.
    TPattern(const TPattern&) = delete;
    TPattern& operator=(const TPattern&) = delete;

    // The first match at or after start: its bounds and the highest capture group that took part
    // (0 when none did). Text that is not valid UTF-16 matches nothing.
    bool Find(std::u16string_view text, size_t start, size_t& begin, size_t& end, int& group) const {
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(FCode, nullptr);
        if (!data)
            throw std::bad_alloc();
        const int rc = pcre2_match(FCode, Subject(text), text.size(), start, 0, data, nullptr);
        // The result is one more than the highest group that was set, and negative for no match or
        // an error. For "nn" TokenPattern yields 3, so group is 2. Zero would mean too few slots
        // for the groups, which cannot happen with match data sized from the pattern.
        const bool found = rc > 0;
        if (found) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
            begin = ovector[0];
            end = ovector[1];
            group = rc - 1;
        }
        pcre2_match_data_free(data);
        return found;
    }
    bool Matches(std::u16string_view text) const {
        size_t begin = 0, end = 0;
        int group = 0;
        return Find(text, 0, begin, end, group);
    }

private:
    static PCRE2_SPTR Subject(std::u16string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }
    pcre2_code* FCode = nullptr;
};

// A whole format: fields (hh, nn, ss) with any text between them that holds no letter.
const TPattern& FormatPattern() {
    // Compiled on first use and then kept. "hh:nn" and "hhnn" match; "hh:mm" fails because m is a
    // letter outside a field, and ":" fails because at least one field is required. A repeated
    // field still matches here.
    static const TPattern pattern(u"\\A[^\\p{L}]*(?:(?:hh|nn|ss)[^\\p{L}]*)+\\z", PCRE2_CASELESS);
    return pattern;
}

// One piece of a valid format: group 1, 2 or 3 for the hour, minute or second field, else text.
const TPattern& TokenPattern() {
    static const TPattern pattern(u"(hh)|(nn)|(ss)|[^\\p{L}]+", PCRE2_CASELESS);
    return pattern;
}

// A typed character that enters a digit.
const TPattern& DigitPattern() {
    static const TPattern pattern(u"\\A[0-9]\\z", 0);
    return pattern;
}

std::string TwoDigits(int value) {
    char text[8];
    // Pads to two places, so 7 becomes "07".
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

constexpr int FieldPaddingX = 3;
constexpr int FieldPaddingY = 2;

} // namespace

TTimePicker::TTimePicker(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 100, 32);
    // Gives the picker its first fields. SelectedKind indexes FFields without a check, so a valid
    // format has to be in place before any input arrives.
    SetTimeFormat("hh:nn");
}

const TClassInfo& TTimePicker::ClassInfo() const {
    using C = TTimePicker;
    using namespace props;
    static const TClassInfo info{
        "TTimePicker",
        &TCustomControl::ClassInfo(),
        {props::Color("BorderColor", &C::BorderColor, &C::SetBorderColor, clBtnShadow),
         props::Color("HighlightColor", &C::HighlightColor, &C::SetHighlightColor, clHighlight),
         props::Color("HotColor", &C::HotColor, &C::SetHotColor, clWindowFrame), Event("OnChange"),
         props::Color("PopupColor", &C::PopupColor, &C::SetPopupColor, clWindow),
         props::Color("SelectionColor", &C::SelectionColor, &C::SetSelectionColor, clHighlight),
         props::Color("SelectionFontColor", &C::SelectionFontColor, &C::SetSelectionFontColor,
                      clHighlightText),
         Float("Time", &C::Time, &C::SetTime, "TTime"),
         String("TimeFormat", &C::TimeFormat, &C::SetTimeFormat)}};
    return info;
}

// ---- value and format ----

rtl::TDateTime TTimePicker::Time() const {
    return rtl::EncodeTime(static_cast<unsigned>(FHour), static_cast<unsigned>(FMinute),
                           static_cast<unsigned>(FSecond), 0);
}

void TTimePicker::SetTime(rtl::TDateTime value) {
    // The time of day only; before 1899-12-30 it counts forward from midnight as well.
    const double timeOfDay = std::isfinite(value) ? std::fabs(rtl::Frac(value)) : 0.0;
    unsigned hour = 0, minute = 0, second = 0, msec = 0;
    rtl::DecodeTime(timeOfDay, hour, minute, second, msec);
    // Dropped even when the time turns out to be the same, so the next typed digit starts a new
    // entry.
    FPendingDigit = -1;
    // Milliseconds are not compared or stored: a value that differs only below the second causes
    // no repaint.
    if (static_cast<int>(hour) == FHour && static_cast<int>(minute) == FMinute &&
        static_cast<int>(second) == FSecond)
        return;
    FHour = static_cast<int>(hour);
    FMinute = static_cast<int>(minute);
    FSecond = static_cast<int>(second);
    Invalidate();
}

void TTimePicker::SetTimeFormat(const std::string& value) {
    const std::u16string text = rtl::Utf8ToUtf16(value);
    const auto invalid = [&value] { return rtl::EConvertError("Invalid time format: \"" + value + "\""); };
    if (!FormatPattern().Matches(text))
        throw invalid();
    // Parsed into locals first, so a throw halfway leaves the present format, parts and selection
    // as they were.
    std::vector<TPart> parts;
    std::vector<int> fields;
    bool seen[3] = {};
    size_t pos = 0, begin = 0, end = 0;
    int group = 0;
    // The whole text has already matched FormatPattern, so the tokens adjoin without gaps. "hh:nn"
    // gives three parts, Hour, ":" and Minute, and fields becomes {0, 2}.
    while (pos < text.size() && TokenPattern().Find(text, pos, begin, end, group)) {
        TPart part;
        if (group >= 1) {
            part.IsField = true;
            // Relies on the order of the groups in TokenPattern being the order of TField: group 1
            // is Hour, 2 is Minute, 3 is Second.
            part.Field = static_cast<TField>(group - 1);
            // FormatPattern lets "hh:hh" through, so repeats are caught here.
            if (seen[group - 1])
                throw invalid();
            seen[group - 1] = true;
            fields.push_back(static_cast<int>(parts.size()));
        } else {
            part.Text = rtl::Utf16ToUtf8(std::u16string_view(text).substr(begin, end - begin));
        }
        parts.push_back(std::move(part));
        pos = end;
    }
    FTimeFormat = value;
    FParts = std::move(parts);
    FFields = std::move(fields);
    // The new format may have fewer fields, so an old index could point past the end.
    FSelected = 0;
    FPendingDigit = -1;
    FWheelDelta = 0;
    Invalidate();
}

int& TTimePicker::Value(TField field) {
    switch (field) {
    case TField::Hour:
        return FHour;
    case TField::Minute:
        return FMinute;
    default:
        return FSecond;
    }
}

int TTimePicker::ValueOf(TField field) const {
    // Shares the switch in Value. The cast is harmless to a const picker because the reference is
    // only read.
    return const_cast<TTimePicker*>(this)->Value(field);
}

int TTimePicker::MaxOf(TField field) {
    // The highest value, inclusive; the lowest is 0 for every field, so the range is this plus
    // one.
    return field == TField::Hour ? 23 : 59;
}

TTimePicker::TField TTimePicker::SelectedKind() const {
    // Goes from the selected field to its part and then to its kind. FFields must not be empty,
    // which the input handlers check before they get here.
    return FParts[static_cast<size_t>(FFields[static_cast<size_t>(FSelected)])].Field;
}

void TTimePicker::SetColorField(TColor& field, TColor value) {
    if (field == value)
        return;
    field = value;
    Invalidate();
}

// ---- user changes ----

void TTimePicker::Changed() {
    // Copy: the handler may free the picker.
    if (TNotifyEvent handler = OnChange)
        handler(this);
}

bool TTimePicker::SetSelectedValue(int value) {
    int& field = Value(SelectedKind());
    if (field == value)
        return false;
    field = value;
    Invalidate();
    return true;
}

bool TTimePicker::Step(int delta) {
    const int range = MaxOf(SelectedKind()) + 1;
    // The remainder of a negative number is negative in C++, hence the added range: hour 0 with
    // delta -1 gives (-1 + 24) % 24 = 23. The first remainder also brings a delta larger than the
    // range back into bounds.
    const int value = ((Value(SelectedKind()) + delta) % range + range) % range;
    return SetSelectedValue(value);
}

void TTimePicker::Select(int index) {
    // Needs at least one field, since clamp requires the lower bound not to exceed the upper one.
    // At the first or last field, stepping further stays put.
    index = std::clamp(index, 0, FieldCount() - 1);
    FPendingDigit = -1;
    if (index == FSelected)
        return;
    FSelected = index;
    // A part of a wheel notch belongs to the field it was gathered over and must not carry on into
    // another one.
    FWheelDelta = 0;
    Invalidate();
}

// In the hour field a typed 2 sets 2 and waits, since 20 is not above 23; a following 5 makes 25,
// clamped to 23, and selects the next field. A typed 3 is complete at once because 30 is above 23.
// In a minute field 5 still waits and 6 does not.
bool TTimePicker::TypeDigit(int digit) {
    const int max = MaxOf(SelectedKind());
    int value;
    bool complete;
    if (FPendingDigit >= 0) {
        value = std::min(FPendingDigit * 10 + digit, max);
        complete = true;
    } else {
        value = digit;
        // A first digit that cannot start a two-digit value completes the entry at once.
        complete = digit * 10 > max;
    }
    const bool changed = SetSelectedValue(value);
    if (complete && FSelected + 1 < FieldCount())
        Select(FSelected + 1);
    // Must follow Select, which clears the pending digit. On the last field the selection stays,
    // and after a complete entry the next digit begins a new one there.
    FPendingDigit = complete ? -1 : digit;
    Invalidate();
    return changed;
}

bool TTimePicker::TabStaysInside(TShiftState shift) const {
    // Ctrl+Tab and Alt+Tab are left to others.
    if (shift.Contains(ssCtrl) || shift.Contains(ssAlt))
        return false;
    return shift.Contains(ssShift) ? FSelected > 0 : FSelected + 1 < FieldCount();
}

// ---- input ----

void TTimePicker::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_GETDLGCODE:
        // Arrows, characters, Enter and Escape are the picker's; Tab while it moves between fields.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS |
                         (TabStaysInside(FDialogKeyShift) ? DLGC_WANTTAB : 0);
        return;
    case CN_KEYDOWN:
        // The shift keys travel as bits in LParam. They are kept while this key is dispatched, so
        // that a WM_GETDLGCODE arriving meanwhile can tell Tab from Shift+Tab; outside of that the
        // query is answered as for a Tab without modifiers.
        FDialogKeyShift = TShiftState::FromBits(static_cast<uint64_t>(message.LParam));
        TCustomControl::Dispatch(message);
        FDialogKeyShift = {};
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // A half-typed entry does not survive a change of focus. The repaint is needed because
        // both the border and the selection depend on the focus.
        FPendingDigit = -1;
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(message);
}

void TTimePicker::KeyDown(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    // The base class goes first and may set the key to 0 to consume it, in which case the picker
    // leaves it alone.
    if (key == 0 || FFields.empty())
        return;
    bool changed = false;
    switch (key) {
    case VK_UP:
        FPendingDigit = -1;
        changed = Step(1);
        break;
    case VK_DOWN:
        FPendingDigit = -1;
        changed = Step(-1);
        break;
    case VK_LEFT:
        Select(FSelected - 1);
        break;
    case VK_RIGHT:
        Select(FSelected + 1);
        break;
    case VK_TAB:
        // Returning without clearing the key lets Tab go on and leave the control.
        if (!TabStaysInside(shift))
            return;
        Select(FSelected + (shift.Contains(ssShift) ? -1 : 1));
        break;
    case VK_HOME:
    case VK_BACK:
        FPendingDigit = -1;
        changed = SetSelectedValue(0);
        break;
    case VK_END:
        FPendingDigit = -1;
        changed = SetSelectedValue(MaxOf(SelectedKind()));
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        // Kept from the form while the picker has the focus; without a drop-down there is nothing
        // to confirm or close.
        break;
    default:
        return;
    }
    // Marks the key as used, also when the value did not change, such as Home on a field already
    // at 0.
    key = 0;
    if (changed)
        Changed();
}

void TTimePicker::KeyPress(std::string& key) {
    TCustomControl::KeyPress(key);
    if (key.empty() || FFields.empty())
        return;
    const std::u16string text = rtl::Utf8ToUtf16(key);
    // The pattern takes exactly one ASCII digit, so longer text and digits of other scripts are
    // passed over with the key untouched.
    if (!DigitPattern().Matches(text))
        return;
    key.clear();
    // Each digit that alters the value is reported, so typing 12 over hour 0 runs OnChange for 1
    // and again for 12.
    if (TypeDigit(text[0] - u'0'))
        Changed();
}

void TTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && !FFields.empty()) {
        if (CanFocus() && !Focused())
            SetFocus();
        Select(FieldAt(x));
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

bool TTimePicker::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    // A wheel turn that the base class has handled does not reach the fields.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    if (!IsEnabledInTree() || FFields.empty())
        return false;
    // The wheel position comes in screen coordinates. Selecting comes before adding the turn,
    // because a change of field resets the gathered amount.
    Select(FieldAt(ScreenToClient(mousePos).X));
    // Smooth wheels send parts of a notch: one step for every whole notch gathered.
    FWheelDelta += wheelDelta;
    // A notch is 120: a gathered 300 makes 2 steps and leaves 60. Division truncates toward zero,
    // so -60 makes no step and is kept for the next turn.
    const int steps = FWheelDelta / WHEEL_DELTA;
    FWheelDelta -= steps * WHEEL_DELTA;
    if (steps != 0 && Step(steps))
        Changed();
    return true;
}

void TTimePicker::MouseEnter() {
    FHot = true;
    Invalidate();
    TCustomControl::MouseEnter();
}

void TTimePicker::MouseLeave() {
    FHot = false;
    Invalidate();
    TCustomControl::MouseLeave();
}

// ---- layout and painting ----

std::vector<TRect> TTimePicker::Layout() const {
    // A canvas of its own, so the layout can be measured for mouse input as well as while
    // painting.
    TCanvas measure;
    measure.SetFont(Font());
    const int digitsWidth = measure.TextWidth("00");
    const int height = measure.TextHeight("00") + 2 * FieldPaddingY;
    std::vector<int> widths;
    int total = 0;
    for (const TPart& part : FParts) {
        // Fields get the width of "00" whatever they show, so nothing shifts as the value changes.
        widths.push_back(part.IsField ? digitsWidth + 2 * FieldPaddingX : measure.TextWidth(part.Text));
        total += widths.back();
    }
    // Centred: 60 pixels of parts in a width of 100 start at 20. When the parts are too wide they
    // start at 2 and run off the right side.
    int x = std::max((Width() - total) / 2, 2);
    const int top = (Height() - height) / 2;
    std::vector<TRect> rects;
    for (int width : widths) {
        rects.push_back(Rect(x, top, x + width, top + height));
        x += width;
    }
    return rects;
}

TRect TTimePicker::FieldRect(int index) const {
    if (index < 0 || index >= FieldCount())
        return TRect();
    return Layout()[static_cast<size_t>(FFields[static_cast<size_t>(index)])];
}

int TTimePicker::FieldAt(int x) const {
    const std::vector<TRect> rects = Layout();
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < FieldCount(); ++i) {
        const TRect& r = rects[static_cast<size_t>(FFields[static_cast<size_t>(i)])];
        // Right is exclusive, so x equal to Right is already one pixel away. Inside the field the
        // distance is 0.
        const int distance = x < r.Left ? r.Left - x : x >= r.Right ? x - r.Right + 1 : 0;
        // Strictly less, so a point equally far from two fields goes to the left one.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void TTimePicker::Paint() {
    TCanvas& canvas = Canvas();
    const bool focused = Focused();
    canvas.Brush().SetStyle(bsSolid);
    // Focus wins over the mouse, and a disabled control does not show the hot colour.
    canvas.Brush().SetColor(focused ? FHighlightColor : FHot && IsEnabledInTree() ? FHotColor : FBorderColor);
    canvas.FrameRect(Rect(0, 0, Width(), Height()));

    canvas.SetFont(Font());
    const TColor textColor = IsEnabledInTree() ? Font().Color() : clGrayText;
    const std::vector<TRect> rects = Layout();
    // An index into FParts, not FFields, to compare with the loop below; -1 matches no part.
    const int selectedPart = FFields.empty() ? -1 : FFields[static_cast<size_t>(FSelected)];
    for (size_t i = 0; i < FParts.size(); ++i) {
        const TPart& part = FParts[i];
        TRect r = rects[i];
        const bool selected = focused && static_cast<int>(i) == selectedPart;
        if (selected) {
            canvas.Brush().SetStyle(bsSolid);
            canvas.Brush().SetColor(FSelectionColor);
            canvas.FillRect(r);
        }
        canvas.Font().SetColor(selected ? FSelectionFontColor : textColor);
        // A clear brush keeps the text from painting over the selection fill.
        canvas.Brush().SetStyle(bsClear);
        canvas.TextRect(r, part.IsField ? TwoDigits(ValueOf(part.Field)) : part.Text,
                        TTextFormat(tfCenter | tfVerticalCenter | tfSingleLine));
    }
}

} // namespace vcl
