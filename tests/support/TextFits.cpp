/*
 * Measures the texts of a control tree without painting them and lists those that do not fit. The
 * walk goes down from the root and carries the part of each control that shows, in that control's
 * own coordinates. Per control the texts are gathered with the box, flags and font of their
 * drawing, and one shared measuring step compares them with the box and the showing part. Control
 * lists need more: their single row template is filled for one row after another and walked like
 * an ordinary container. The results gather in one vector, which becomes the text of a failure
 * message.
 */
#include "tests/support/TextFits.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.ScrollBox.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.Graphics.h"
#include "installer/shared/Lumo.Checkbox.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>

namespace testing_support {

namespace {

using Lumo::FXTextFlag;
using Lumo::FXTextFlags;

// One text as a control draws it: in Box (the control's coordinates) with these flags and font.
struct TShownText {
    std::string Control;
    std::string Text;
    vcl::TRect Box;
    FXTextFlags Flags;
};

// One walk over one tree: Children recurses, Control_ and List gather the texts, and Measure
// appends to Cuts. An object serves one search, since Cuts is not emptied between calls.
class TTextWalk {
public:
    TTextWalk(bool CountEllipsis) : FCountEllipsis(CountEllipsis), FScratch(1, 1) {}

    // Checks the texts of Control's shown children; Visible is the part of Control's client area
    // that shows (its coordinates), Path the prefix of the children's names.
    void Children(vcl::TWinControl& Control, const vcl::TRect& Visible, const std::string& Path) {
        for (vcl::TControl* child : Control.ControlList()) {
            auto* fx = dynamic_cast<Lumo::FXWindowsControl*>(child);
            // A hidden control is skipped together with everything below it.
            if (!child->Visible() || (fx && fx->Invisible()))
                continue;
            const std::string path = Path + Name(*child);
            // Moves the showing part into the child's coordinates, then cuts it to the child's
            // size. With 0 to 100 showing and a child at Left 80 that is 40 wide, the shift gives
            // -80 to 20 and the cut leaves 0 to 20.
            vcl::TRect shown = Visible;
            shown.Offset(-child->Left(), -child->Top());
            shown = Intersect(shown, vcl::Rect(0, 0, child->Width(), child->Height()));
            if (fx)
                Control_(*fx, shown, path);
            // Draw lists stop here because Control_ has already handled their rows; going down
            // again would also measure the row template outside of any row.
            auto* win = dynamic_cast<vcl::TWinControl*>(child);
            if (!win || dynamic_cast<Lumo::FXDrawList*>(child))
                continue;
            // Content in a scrolling container is scrolled to, not cut: only the container's own
            // edges on the other controls count.
            const bool scrolls =
                dynamic_cast<Lumo::FXScrollLayout*>(child) || dynamic_cast<vcl::TScrollingWinControl*>(child);
            // The huge rectangle lifts the limit for one level only: each child of the scrolling
            // container is cut to its own size again, and that limits what lies below it.
            Children(*win, scrolls ? vcl::Rect(-100000, -100000, 100000, 100000) : shown, path + ".");
        }
    }

    std::vector<TCutText> Cuts;

private:
    // Unnamed controls go by their class name, so two unnamed siblings of one class share the same
    // path.
    static std::string Name(const vcl::TControl& Control) {
        return Control.Name().empty() ? Control.ClassInfo().ClassName : Control.Name();
    }
    // Rectangles that do not meet give an empty one, not a negative size: 0 to 10 and 20 to 30
    // first give Left 20 and Right 10, then Right is raised to 20.
    static vcl::TRect Intersect(const vcl::TRect& A, const vcl::TRect& B) {
        vcl::TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                     std::min(A.Bottom, B.Bottom));
        if (r.Right < r.Left)
            r.Right = r.Left;
        if (r.Bottom < r.Top)
            r.Bottom = r.Top;
        return r;
    }

    // The first matching type decides which texts are measured, and a control of another type adds
    // none. A draw list measures its own rows, so texts stays empty for it.
    void Control_(Lumo::FXWindowsControl& Control, const vcl::TRect& Visible, const std::string& Path) {
        std::vector<TShownText> texts;
        if (auto* label = dynamic_cast<Lumo::FXCustomTextBox*>(&Control)) {
            // A negative Inflate shrinks the box by the inner margin on each side.
            vcl::TRect box = label->TextRect();
            box.Inflate(-label->InnerMargin(), -label->InnerMargin());
            texts.push_back({Path, label->Text(), box, label->TextFlags()});
        } else if (auto* button = dynamic_cast<Lumo::FXCustomButton*>(&Control)) {
            if (button->ShowText())
                texts.push_back(
                    {Path, button->DisplayedText(), button->TheTextRect(), button->TextDrawFlags()});
        } else if (auto* radio = dynamic_cast<Lumo::FXRadioButton*>(&Control)) {
            texts.push_back({Path, radio->Text(), radio->TextRect(), WrapFlag(radio->WordWrap())});
        } else if (auto* check = dynamic_cast<Lumo::FXCheckBox*>(&Control)) {
            texts.push_back({Path, check->Text(), check->TextRect(), WrapFlag(check->WordWrap())});
        } else if (auto* selector = dynamic_cast<Lumo::FXSelector*>(&Control)) {
            const auto& rects = selector->ItemRects();
            // Stops at the shorter of the two, so that an item without a rectangle, or a rectangle
            // without an item, is never read.
            for (int i = 0; i < int(rects.size()) && i < selector->Items()->Count(); ++i)
                texts.push_back({Path + "[" + std::to_string(i) + "]", selector->Items()->Strings(i),
                                 rects[size_t(i)],
                                 FXTextFlags{FXTextFlag::VerticalCenter, FXTextFlag::Center}});
        } else if (auto* list = dynamic_cast<Lumo::FXDrawList*>(&Control)) {
            List(*list, Visible, Path);
        }
        for (const TShownText& text : texts)
            Measure(Control, Visible, text);
    }

    static FXTextFlags WrapFlag(bool Wrap) {
        return Wrap ? FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter}
                    : FXTextFlags{FXTextFlag::VerticalCenter};
    }

    // Every row a control list shows whole, filled by the list's owner as for painting, then its
    // template's texts; or the list's empty text.
    void List(Lumo::FXDrawList& List, const vcl::TRect& Visible, const std::string& Path) {
        if (List.ItemCount() == 0) {
            Measure(List, Visible,
                    {Path, List.NoItemsOutputText(), List.ClientRect(),
                     FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter}});
            return;
        }
        auto* controls = dynamic_cast<Lumo::FXLinearControlList*>(&List);
        auto* strings = dynamic_cast<Lumo::FXLinearStringsList*>(&List);
        if (!controls && !strings)
            return;
        const vcl::TRect view = Intersect(Visible, List.ClientRect());
        // Walks a copy, so the loop stays valid even if resizing the row or the handler below
        // changes the list's visible items.
        for (const Lumo::FXDrawList::TRectSet& item : std::vector(List.VisibleItems())) {
            const vcl::TRect& r = item.Rect;
            if (r.Left < view.Left || r.Top < view.Top || r.Right > view.Right || r.Bottom > view.Bottom)
                continue; // scrolled partly out of view
            if (strings) {
                Measure(List, Visible,
                        {Path + "[" + std::to_string(item.Index) + "]", strings->Items()->Strings(item.Index),
                         strings->ItemTextRect(r), strings->ItemTextFlags()});
                continue;
            }
            // All rows share this one container. It has to be sized, filled and measured for a row
            // before the next row overwrites it.
            Lumo::FXControlContainer& row = *controls->Container();
            if (row.Width() != r.Width() || row.Height() != r.Height())
                row.SetBounds(row.Left(), row.Top(), r.Width(), r.Height());
            // The handler puts this item's texts into the template. Without a handler the template
            // is measured as it stands.
            if (controls->OnBeforeDrawItem)
                controls->OnBeforeDrawItem(controls, item.Index, r, FScratch.Canvas());
            // Rows partly out of view were left out above, so the whole row counts as showing.
            Children(row, vcl::Rect(0, 0, r.Width(), r.Height()),
                     Path + "[" + std::to_string(item.Index) + "].");
        }
    }

    // Reports at most one cut per text: too wide for its box, or else outside the part that shows.
    void Measure(Lumo::FXWindowsControl& Control, const vcl::TRect& Visible, const TShownText& Shown) {
        if (Shown.Text.empty())
            return;
        vcl::TCanvas& canvas = FScratch.Canvas();
        // The scratch canvas is shared by all controls, so the font must be set before anything is
        // measured.
        canvas.Font().Assign(Control.TextFont());
        const bool ellipsis = Shown.Flags.Contains(FXTextFlag::TrimCutoff) ||
                              Shown.Flags.Contains(FXTextFlag::TrimPath) ||
                              Shown.Flags.Contains(FXTextFlag::TrimWord);
        const vcl::TRect& box = Shown.Box;
        // What cuts the letters: the shown part of the control (its edges and its parents'), and for
        // a single line also its box unless it is drawn without clipping; wrapped lines are each
        // drawn in a rectangle of their own.
        vcl::TRect clip = Visible;
        vcl::TRect drawn = box; // the band the text takes
        int wider = 0, lineHeight = 0;
        // Auto counts as wrapping only when the text is too wide for one line.
        const bool wraps =
            Shown.Flags.Contains(FXTextFlag::WordWrap) ||
            (Shown.Flags.Contains(FXTextFlag::Auto) && canvas.TextWidth(Shown.Text) > box.Width());
        if (wraps) {
            // A line that is still too wide after wrapping could not be broken further. Trailing
            // spaces show nothing and are not counted, and wider stays 0 when every line fits.
            for (const std::string& line : Lumo::WrapTextLines(canvas, Shown.Text, box))
                wider = std::max(wider, canvas.TextWidth(TrimEnd(line)) - box.Width());
            drawn = Lumo::MeasureTextInRect(canvas, box, Shown.Text, Shown.Flags);
            lineHeight = Lumo::LineHeight(canvas, Shown.Text);
        } else {
            const int width = canvas.TextWidth(Shown.Text);
            lineHeight = canvas.TextHeight(Shown.Text);
            if (!Shown.Flags.Contains(FXTextFlag::NoClip))
                clip = Intersect(clip, box);
            wider = width - box.Width();
            // Limited to the box, since the excess is already in wider. A 60 px text centred in a
            // box from 10 to 110 starts as 10 to 70 and moves by 20 to 30 to 90.
            drawn.Right = drawn.Left + std::min(width, box.Width());
            if (Shown.Flags.Contains(FXTextFlag::Center))
                drawn.Offset((box.Width() - drawn.Width()) / 2, 0);
            else if (Shown.Flags.Contains(FXTextFlag::Right))
                drawn.Offset(box.Width() - drawn.Width(), 0);
            // A line taller than its box sticks out on both sides when centred: 20 px in a box of
            // 14 gives (14 - 20) / 2 = -3, a band from -3 to 17.
            drawn.Top += Shown.Flags.Contains(FXTextFlag::VerticalCenter) ? (box.Height() - lineHeight) / 2
                         : Shown.Flags.Contains(FXTextFlag::Bottom)       ? box.Height() - lineHeight
                                                                          : 0;
            drawn.Bottom = drawn.Top + lineHeight;
        }
        // A line's height holds room above and below its letters: an edge that takes less than an
        // eighth of it on either side cuts no letter.
        const int slack = lineHeight / 8;
        std::string why;
        // A single line shortened by an ellipsis is left out here unless asked for, and the second
        // branch does not pick it up either, because it needs wider to be 0 or less.
        if (wider > 0 && !(ellipsis && !FCountEllipsis && !wraps))
            why = std::to_string(wider) + " px wider than its box";
        else if (wider <= 0 && (drawn.Left < clip.Left || drawn.Right > clip.Right ||
                                drawn.Top + slack < clip.Top || drawn.Bottom - slack > clip.Bottom))
            why = std::to_string(drawn.Width()) + " x " + std::to_string(drawn.Height()) + " px where " +
                  std::to_string(clip.Width()) + " x " + std::to_string(clip.Height()) + " px show";
        // An empty why means that the text fits. Wrapped text is never marked as shortened,
        // whatever its trim flags.
        if (!why.empty())
            Cuts.push_back({Shown.Control, Shown.Text, why, ellipsis && !wraps});
    }

    static std::string TrimEnd(std::string Text) {
        while (!Text.empty() && Text.back() == ' ')
            Text.pop_back();
        return Text;
    }

    bool FCountEllipsis;
    // Serves for measuring and as the canvas handed to OnBeforeDrawItem. Its pixels are never
    // read, so one pixel is enough.
    vcl::TBitmap FScratch;
};

} // namespace

// Root's own text is not measured, only what lies below it, starting from its whole client area.
std::vector<TCutText> FindCutTexts(vcl::TWinControl& Root, bool CountEllipsis) {
    TTextWalk walk(CountEllipsis);
    walk.Children(Root, vcl::Rect(0, 0, Root.ClientWidth(), Root.ClientHeight()), "");
    return walk.Cuts;
}

// A line reads like: FXButton5 "Cancel": 34 px wider than its box.
std::string Describe(const std::vector<TCutText>& Cuts) {
    std::string text;
    for (const TCutText& cut : Cuts)
        text += cut.Control + " \"" + cut.Text + "\": " + cut.Why +
                (cut.Ellipsis ? " (with an ellipsis)" : "") + "\n";
    return text;
}

// A picture that cannot be saved does not stop the check: a note goes before the cuts, so the
// answer is then not empty even if every text fits.
std::string LookAt(vcl::TCustomForm& Form, const std::string& Path, bool CountEllipsis) {
    // Keeps create_directories from throwing. Its result is not looked at, since a missing folder
    // shows up as a failed write below.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), error);
    std::string picture;
    cairo_surface_t* surface = Form.BackingSurface();
    if (!surface || cairo_surface_write_to_png(surface, Path.c_str()) != CAIRO_STATUS_SUCCESS)
        picture = "(no picture saved as " + Path + ")\n";
    return picture + Describe(FindCutTexts(Form, CountEllipsis));
}

} // namespace testing_support
