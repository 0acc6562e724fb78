/*
 * Measures the texts on a page and moves and resizes its controls to suit them. FitPage hands the
 * page to FitControls, which goes through the freely placed controls from top to bottom: it shifts
 * each one by the growth above it, lets TPageFitter widen it or answer how much taller it must be,
 * and enters containers recursively. FitButtonRow lays out right-anchored buttons on its own, and
 * PathsOnLines breaks long paths in a text before it is shown. Measuring uses the controls'
 * present bounds, texts and fonts, so these must be set first.
 */
#include "installer/shared/PageFit.h"

#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.ButtonFit.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/controls/Lumo.ToggleControl.h"
#include "design/core/Lumo.Graphics.h"
#include "installer/shared/Lumo.Lists.Strings.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "utility/Tarn.Files.h"

#include <algorithm>
#include <vector>

namespace InstallerShared {

namespace {

using Lumo::FXTextFlag;

// The free band along a page's right edge.
constexpr int PageMargin = 20;

class TPageFitter {
public:
    TPageFitter() : FScratch(1, 1) {}

    // How much taller Control must be for its text, after widening it up to Right when its text
    // asks for more width.
    int Fit(vcl::TControl& Control, int Right) {
        // A new width is applied at once, but extra height is only answered: FitControls applies
        // it and needs the number to move the controls below. A text box without word wrap keeps
        // its size.
        if (auto* box = dynamic_cast<Lumo::FXCustomTextBox*>(&Control))
            return box->WordWrap() ? TextBoxGrowth(*box) : 0;
        if (auto* button = dynamic_cast<Lumo::FXCustomButton*>(&Control)) {
            // A card (the glyph above the text) wraps its text within its own size.
            if (button->ShowText() && button->ImageLayout() != Lumo::FXDrawLayout::Top)
                Widen(*button, Lumo::TextFitWidth(*button), Right);
            return 0;
        }
        if (auto* toggle = dynamic_cast<Lumo::FXToggleControl*>(&Control))
            return ToggleGrowth(*toggle, Right);
        if (auto* list = dynamic_cast<Lumo::FXLinearStringsList*>(&Control))
            WidenItems(*list);
        return 0;
    }

private:
    vcl::TCanvas& CanvasFor(Lumo::FXWindowsControl& Control) {
        vcl::TCanvas& canvas = FScratch.Canvas();
        canvas.Font().Assign(Control.TextFont());
        return canvas;
    }

    int TextBoxGrowth(Lumo::FXCustomTextBox& Box) {
        vcl::TRect text = Box.TextRect();
        text.Inflate(-Box.InnerMargin(), -Box.InnerMargin());
        const vcl::TRect filled = Lumo::MeasureTextInRect(CanvasFor(Box), text, Box.Text(), Box.TextFlags());
        // Adds the height around TextRect to what the text and its inner margins need, then takes
        // off the present height. With a margin of 5, a box 40 high, a TextRect 36 high and a text
        // measured at 50, this is 50 + 10 + 40 - 36 - 40 = 24.
        return std::max(0, filled.Height() + 2 * Box.InnerMargin() + Box.Height() - Box.TextRect().Height() -
                               Box.Height());
    }

    int ToggleGrowth(Lumo::FXToggleControl& Toggle, int Right) {
        if (Toggle.Text().empty())
            return 0;
        vcl::TCanvas& canvas = CanvasFor(Toggle);
        // The lacking width is added to the whole control, so the part outside TextRect keeps its
        // room. A text 120 wide in a TextRect of 90 asks for 120 + 1 - 90 = 31 more.
        const int wider = canvas.TextWidth(Toggle.Text()) + 1 - Toggle.TextRect().Width();
        if (wider > 0)
            Widen(Toggle, Toggle.Width() + wider, Right);
        if (!Toggle.WordWrap())
            return 0;
        // TextRect is read again here because Widen may have changed it; the height must be
        // measured at the final width.
        const vcl::TRect filled =
            Lumo::MeasureTextInRect(canvas, Toggle.TextRect(), Toggle.Text(),
                                    Lumo::FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter});
        return std::max(0, filled.Height() - Toggle.TextRect().Height());
    }

    // Items side by side are as wide as the widest text, within the list's width.
    void WidenItems(Lumo::FXLinearStringsList& List) {
        if (List.FullLine())
            return;
        vcl::TCanvas& canvas = CanvasFor(List);
        const vcl::TRect item(0, 0, List.ItemWidth(), List.ItemHeight());
        int width = List.ItemWidth();
        // The item's width less its text rectangle's width is what the margins take. With an item
        // 100 wide and a text rectangle of 84, a text of 120 needs 120 + 1 + 16 = 137.
        for (int i = 0; i < List.Items()->Count(); ++i)
            width = std::max(width, canvas.TextWidth(List.Items()->Strings(i)) + 1 + item.Width() -
                                        List.ItemTextRect(item).Width());
        List.SetItemWidth(std::min(width, List.ClientWidth()));
    }

    static void Widen(vcl::TControl& Control, int Width, int Right) {
        // Right can lie left of the control's present edge when a neighbour is close. The limited
        // width is then smaller than the present one and the control stays as it is.
        Width = std::min(Width, Right - Control.Left());
        if (Width > Control.Width())
            Control.SetBounds(Control.Left(), Control.Top(), Width, Control.Height());
    }

    // Nothing is drawn on this bitmap. Its canvas only carries a font for measuring, so one pixel
    // is enough.
    vcl::TBitmap FScratch;
};

bool SameRow(const vcl::TControl& A, const vcl::TControl& B) {
    // Touching edges do not count: a control ending at 50 and one starting at 50 are in different
    // rows, while 10 to 34 and 30 to 50 share one.
    return A.Top() < B.Top() + B.Height() && B.Top() < A.Top() + A.Height();
}

} // namespace

namespace {

// Fits the controls of Parent (see FitPage) and answers how much lower its lowest control now ends.
int FitControls(vcl::TWinControl& Parent, TPageFitter& Fitter) {
    struct TPlaced {
        vcl::TControl* Control;
        int Top, Bottom; // before the fit
        int Moved, Grown;
    };
    // The places are noted before these controls move, since the loop below changes their bounds
    // but must compare the designed positions.
    std::vector<TPlaced> placed;
    int lowest = 0;
    for (vcl::TControl* control : Parent.ControlList()) {
        lowest = std::max(lowest, control->Top() + control->Height());
        auto* inner = dynamic_cast<vcl::TWinControl*>(control);
        if (control->Align() == vcl::alNone)
            placed.push_back({control, control->Top(), control->Top() + control->Height(), 0, 0});
        else if (inner && control->Align() == vcl::alTop && control->Visible())
            // A group stacked from the top grows with its content; the ones below follow it.
            if (const int grown = FitControls(*inner, Fitter); grown > 0)
                control->SetBounds(control->Left(), control->Top(), control->Width(),
                                   control->Height() + grown);
    }
    // The loop below takes each shift from entries already handled, so upper controls must come
    // first. Equal tops keep their order in the control list.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const TPlaced& a, const TPlaced& b) { return a.Top < b.Top; });

    const int pageRight = Parent.ClientWidth() - PageMargin;
    int newLowest = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        TPlaced& item = placed[i];
        vcl::TControl& control = *item.Control;
        // Below every control that ends above it, by as much as the lowest of them moved down.
        for (size_t j = 0; j < i; ++j)
            if (placed[j].Bottom <= item.Top)
                item.Moved = std::max(item.Moved, placed[j].Moved + placed[j].Grown);
        // Counted from the noted top, not the present one. Hidden controls move too, although they
        // do not grow.
        if (item.Moved)
            control.SetBounds(control.Left(), item.Top + item.Moved, control.Width(), control.Height());
        if (control.Visible()) {
            // The room to the right ends at the next control of the same row.
            int right = std::max(pageRight, control.Left() + control.Width());
            // Eight pixels stay free before the nearest visible neighbour to the right: one
            // starting at 200 limits this control to 192.
            for (const TPlaced& other : placed)
                if (other.Control != &control && other.Control->Visible() &&
                    SameRow(*other.Control, control) &&
                    other.Control->Left() >= control.Left() + control.Width())
                    right = std::min(right, other.Control->Left() - 8);
            item.Grown = Fitter.Fit(control, right);
            if (item.Grown)
                control.SetBounds(control.Left(), control.Top(), control.Width(),
                                  control.Height() + item.Grown);
            // A container of its own keeps its size: its content scrolls or has room.
            if (auto* inner = dynamic_cast<vcl::TWinControl*>(&control))
                FitControls(*inner, Fitter);
        }
        newLowest = std::max(newLowest, control.Top() + control.Height());
    }
    // Aligned controls are not in the placed list, so their lower ends are counted separately.
    for (vcl::TControl* control : Parent.ControlList())
        if (control->Align() != vcl::alNone)
            newLowest = std::max(newLowest, control->Top() + control->Height());
    // Growth in the middle that leaves the lowest end where it was answers 0, and so does a parent
    // without controls.
    return newLowest - lowest;
}

} // namespace

void FitPage(vcl::TWinControl& Page) {
    // One fitter serves the whole recursion. The page itself is not resized, so the answer of
    // FitControls is not needed.
    TPageFitter fitter;
    FitControls(Page, fitter);
}

void FitButtonRow(vcl::TWinControl& Row, int MinWidth, int Gap) {
    std::vector<Lumo::FXCustomButton*> buttons;
    int right = 0;
    for (vcl::TControl* control : Row.ControlList()) {
        auto* button = dynamic_cast<Lumo::FXCustomButton*>(control);
        if (!button || !button->Anchors().Contains(vcl::akRight) || button->Anchors().Contains(vcl::akLeft))
            continue;
        // Hidden buttons still count for the right edge, so the row does not shift left when its
        // outermost button is hidden.
        right = std::max(right, button->Left() + button->Width());
        if (button->Visible())
            buttons.push_back(button);
    }
    std::stable_sort(buttons.begin(), buttons.end(), [](Lumo::FXCustomButton* a, Lumo::FXCustomButton* b) {
        return a->Left() + a->Width() > b->Left() + b->Width();
    });
    for (Lumo::FXCustomButton* button : buttons) {
        // With right at 500, MinWidth 80, Gap 10 and text widths 60 and 110, the first button
        // spans 420 to 500 and the second 300 to 410.
        const int width = std::max(MinWidth, Lumo::TextFitWidth(*button));
        button->SetBounds(right - width, button->Top(), width, button->Height());
        right -= width + Gap;
    }
}

std::string PathsOnLines(const std::string& Text, size_t MaxLine) {
    std::string out;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = Text.size();
        const std::string word = Text.substr(start, end - start);
        // A word must be both too long and hold a slash. A long word without one passes unchanged,
        // as does a path of exactly MaxLine characters.
        out += word.size() > MaxLine && word.find('/') != std::string::npos ? Tarn::PathOnLines(word, MaxLine)
                                                                            : word;
        // The separator is copied back as it was, so line breaks and runs of spaces survive.
        if (end < Text.size())
            out += Text[end];
        start = end + 1;
    }
    return out;
}

} // namespace InstallerShared
