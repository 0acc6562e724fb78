// Draws every design-system control in its states (normal, hover, pressed, focused, disabled and
// checked where it applies), in the light and the dark theme, on the offscreen backend, and saves
// one PNG sheet per control and theme: <folder>/<control>-<theme>.png, one labelled cell per
// state. The settings the theme reads come from a fresh folder under the output folder.
//
// Usage: ControlGallery <output folder>

#include "design/controls/Lumo.BlurMaterial.h"
#include "design/controls/Lumo.Button.h"
#include "design/controls/Lumo.Edit.h"
#include "design/controls/Lumo.Effects.h"
#include "design/controls/Lumo.IconView.h"
#include "design/controls/Lumo.Layouts.h"
#include "design/controls/Lumo.Lists.Linear.h"
#include "design/controls/Lumo.Lists.h"
#include "design/controls/Lumo.Panels.h"
#include "design/controls/Lumo.PopupMenu.h"
#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.RadioButton.h"
#include "design/controls/Lumo.ScrollBox.h"
#include "design/controls/Lumo.Scrollbar.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.Slider.h"
#include "design/controls/Lumo.StandardIcons.h"
#include "design/controls/Lumo.TextBox.h"
#include "design/core/Lumo.ThemeManager.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/backend/Offscreen.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/win/DesktopSettings.h"
#include "platform/win/RegistryStore.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

// The value picks both the label in StateName and the action in Apply, so a new state needs a case
// in each.
enum class TState { Normal, Hover, Pressed, Focused, Disabled, Checked };

const char* StateName(TState s) {
    switch (s) {
    case TState::Normal:
        return "normal";
    case TState::Hover:
        return "hover";
    case TState::Pressed:
        return "pressed";
    case TState::Focused:
        return "focused";
    case TState::Disabled:
        return "disabled";
    case TState::Checked:
        return "checked";
    }
    // Reached only by a value outside the enumeration; an empty label then leaves the space above
    // the cell blank.
    return "";
}

// The order of a list is the order of the columns on the sheet, for the labels as well as the
// cells.
const std::vector<TState> AllStates = {TState::Normal,  TState::Hover,    TState::Pressed,
                                       TState::Focused, TState::Disabled, TState::Checked};
// For controls drawn without a checked cell; they can leave the entry's Check empty.
const std::vector<TState> NoCheck = {TState::Normal, TState::Hover, TState::Pressed, TState::Focused,
                                     TState::Disabled};
// For controls drawn without any mouse or focus cells.
const std::vector<TState> Passive = {TState::Normal, TState::Disabled};

// One sheet: how to make the control in a cell and how to check it.
struct TEntry {
    // Becomes the file name together with the theme, so it must be unique: a second entry of the
    // same name would overwrite the first one's pictures.
    std::string Name;
    // The size of one cell in pixels. DrawSheet gives the control these bounds after Make, so a
    // size set on the outer control inside Make would be lost.
    int Width, Height;
    std::vector<TState> States;
    // Called once per state, so each cell gets a control of its own and a state applied to one
    // leaves the others' settings alone. The result must already have the form as its parent,
    // because DrawSheet only sets its bounds.
    std::function<vcl::TControl*(vcl::TForm* Form)> Make;
    // Used for the Checked state alone; when it is null, such a cell would look like the normal
    // one.
    std::function<void(vcl::TControl* Control)> Check;
    // For controls whose hover follows the mouse rather than the control's state.
    std::function<void(vcl::TControl* Control)> Hover = nullptr;
};

// The offscreen backend, for the mouse.
vcl::backend::TOffscreenBackend* Mouse = nullptr;

// The gap between cells and also the border at the sides and the bottom.
constexpr int Margin = 10;
// The strip above the cells that holds the state names; SaveSheet and DrawMenus put the text
// baseline at 14, inside it.
constexpr int LabelHeight = 20;

// Puts a control in a state through the design system's own entry points.
void Apply(vcl::TControl* Control, TState State, const TEntry& Entry) {
    // Null for controls outside this class. Pressed then changes nothing, and Hover works only if
    // the entry brings its own function.
    auto* fx = dynamic_cast<FXWindowsControl*>(Control);
    switch (State) {
    case TState::Normal:
        break;
    case TState::Hover:
        // The entry's own function goes first, because a control that works out its hovered row
        // from the mouse position needs a position and not just a state.
        if (Entry.Hover)
            Entry.Hover(Control);
        else if (fx)
            fx->SetInteractionState(FXControlState::Hover);
        break;
    case TState::Pressed:
        if (fx)
            fx->SetInteractionState(FXControlState::Press);
        break;
    case TState::Focused:
        // Only windowed controls can take the keyboard focus; any other control keeps its normal
        // look in this cell.
        if (auto* win = dynamic_cast<vcl::TWinControl*>(Control))
            win->SetFocus();
        break;
    case TState::Disabled:
        Control->SetEnabled(false);
        break;
    case TState::Checked:
        if (Entry.Check)
            Entry.Check(Control);
        break;
    }
}

// A failure is reported here and handed back as false, so the callers can go on with the remaining
// sheets and main turns it into the exit code.
bool WritePng(cairo_surface_t* Surface, const std::filesystem::path& Path) {
    if (cairo_surface_write_to_png(Surface, Path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "ControlGallery: cannot write %s\n", Path.c_str());
        return false;
    }
    return true;
}

// Copies a form's picture and writes the state names above the cells.
bool SaveSheet(vcl::TForm& Form, const TEntry& Entry, bool Dark, const std::filesystem::path& Path) {
    // Painting must be finished before the surface is read, or the copy could lack the states just
    // applied.
    Form.PaintPending();
    // Borrowed from the form, so it is not destroyed here, unlike the sheet below.
    cairo_surface_t* source = Form.BackingSurface();
    const int width = Form.ClientWidth(), height = Form.ClientHeight();
    // The labels go onto a separate surface, which leaves the form's own picture untouched.
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    // Light grey text on the dark background, dark grey on the light one.
    const double ink = Dark ? 0.85 : 0.2;
    cairo_set_source_rgb(cr, ink, ink, ink);
    for (size_t i = 0; i < Entry.States.size(); ++i) {
        // The same step as for the cells in DrawSheet, so each name starts at its cell's left
        // edge: with 120 wide cells at 10, 140, 270 and so on. Change both together.
        cairo_move_to(cr, Margin + double(i) * (Entry.Width + Margin), 14);
        cairo_show_text(cr, StateName(Entry.States[i]));
    }
    cairo_destroy(cr);
    const bool ok = WritePng(sheet, Path);
    cairo_surface_destroy(sheet);
    return ok;
}

bool DrawSheet(vcl::TApplication& App, const TEntry& Entry, bool Dark, const std::filesystem::path& Folder) {
    // Set before the form exists, because the background colour read below and the controls
    // created later depend on the theme.
    GlobalThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
    auto* form = vcl::Create<vcl::TForm>(&App);
    // Keeps the position given by SetBounds instead of letting the form choose one when it is
    // shown.
    form->SetPosition(vcl::poDesigned);
    const int columns = int(Entry.States.size());
    // One leading margin, then a cell and a margin per state. A 120 x 40 button in five states
    // needs 10 + 5 * 130 = 660 by 20 + 40 + 10 = 70 pixels.
    form->SetBounds(40, 40, Margin + columns * (Entry.Width + Margin), LabelHeight + Entry.Height + Margin);
    form->SetColor(GlobalThemeManager->SystemColor.GetBackGround());
    form->Show();
    // Holds the controls in column order, so that the index of a cell is also the index of its
    // state.
    std::vector<vcl::TControl*> cells;
    for (int i = 0; i < columns; ++i) {
        vcl::TControl* c = Entry.Make(form);
        c->SetBounds(Margin + i * (Entry.Width + Margin), LabelHeight, Entry.Width, Entry.Height);
        cells.push_back(c);
    }
    // Handles the messages from showing the form and creating the controls first, so that they do
    // not arrive after the states are set and disturb them.
    App.ProcessMessages();
    for (int i = 0; i < columns; ++i)
        Apply(cells[size_t(i)], Entry.States[size_t(i)], Entry);
    // A second round for whatever the states themselves have queued, before the picture is taken.
    App.ProcessMessages();
    const bool ok =
        SaveSheet(*form, Entry, Dark, Folder / (Entry.Name + (Dark ? "-dark.png" : "-light.png")));
    // Each sheet has its own form, which goes before the next one is made; the messages left over
    // from closing it are handled here and not during the next sheet.
    vcl::Free(form);
    App.ProcessMessages();
    return ok;
}

// A control of type T parented to the form.
template <class T> T* Add(vcl::TForm* Form) {
    // The form is both owner and parent. Controls nested in another one are made with vcl::Create
    // instead, which leaves the parent to be chosen.
    auto* c = vcl::Create<T>(Form);
    c->SetParent(Form);
    return c;
}

// The glyph is UTF-8 text, not a code number: U+E713 is written as the three bytes EE 9C 93.
void UseGlyph(FXIconSelect& Icon, const char* Glyph) {
    Icon.SetSelectSegoe(Glyph);
    Icon.SetTo(FXIconType::SegoeIcon, true);
}

// Builds the list of sheets without creating any control; the makers run later, in DrawSheet. That
// is why the lambdas capture their loop values and kinds by value: references would dangle once
// this function has returned.
std::vector<TEntry> Entries() {
    std::vector<TEntry> e;
    // Returns a maker for one kind of button, so that the six button sheets differ only in the
    // kind and the states.
    auto button = [](FXButtonKind kind) {
        return [kind](vcl::TForm* f) -> vcl::TControl* {
            auto* b = Add<FXButton>(f);
            // With animation on, the picture could catch a frame on the way to the new state.
            b->SetAnimation(false);
            b->SetButtonKind(kind);
            b->SetText("Button");
            return b;
        };
    };
    // The static cast relies on being paired with a maker that returns an FXButton; used with
    // another entry it would be undefined behaviour.
    auto checkButton = [](vcl::TControl* c) { static_cast<FXButton*>(c)->SetChecked(true); };
    // The braces fill TEntry in the order of its fields: name, cell size, states, Make, Check.
    // Hover is left out and falls back to null.
    e.push_back({"button", 120, 40, NoCheck, button(FXButtonKind::Normal), nullptr});
    e.push_back({"button-accent", 120, 40, NoCheck, button(FXButtonKind::Accent), nullptr});
    e.push_back({"button-toggle", 120, 40, AllStates, button(FXButtonKind::Toggle), checkButton});
    e.push_back({"button-flattoggle", 120, 40, AllStates, button(FXButtonKind::FlatToggle), checkButton});
    e.push_back({"button-link", 120, 40, NoCheck, button(FXButtonKind::Link), nullptr});
    e.push_back({"button-flat", 120, 40, NoCheck, button(FXButtonKind::Flat), nullptr});
    auto edit = [](vcl::TForm* f) -> vcl::TControl* { return Add<FXEdit>(f); };
    e.push_back({"edit", 150, 35, NoCheck, edit, nullptr});
    e.push_back({"numberedit", 150, 35, NoCheck,
                 [](vcl::TForm* f) -> vcl::TControl* { return Add<FXNumberEdit>(f); }, nullptr});
    e.push_back({"textbox", 150, 30, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* t = Add<FXTextBox>(f);
                     t->SetText("Text box");
                     return t;
                 },
                 nullptr});
    e.push_back({"valuetextbox", 150, 30, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* t = Add<FXValueTextBox>(f);
                     t->SetValueName("Value");
                     t->SetValue("42");
                     return t;
                 },
                 nullptr});
    e.push_back({"panel", 150, 80, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* p = Add<FXPanel>(f);
                     p->SetAccentLine(true);
                     return p;
                 },
                 nullptr});
    const FXStandardIconType icons[] = {FXStandardIconType::Checkmark, FXStandardIconType::Error,
                                        FXStandardIconType::Question,  FXStandardIconType::Information,
                                        FXStandardIconType::Warning,   FXStandardIconType::Star};
    for (FXStandardIconType type : icons) {
        // Indexed by the number behind the enumeration value, so the order must follow
        // FXStandardIconType; a changed order there would give the pictures the wrong file names.
        static const char* names[] = {"none",        "checkmark", "error", "question",
                                      "information", "warning",   "star"};
        e.push_back({std::string("icon-") + names[int(type)], 60, 60, Passive,
                     [type](vcl::TForm* f) -> vcl::TControl* {
                         auto* i = Add<FXStandardIcon>(f);
                         i->SetSelectedIcon(type);
                         return i;
                     },
                     nullptr});
    }
    e.push_back({"scrollbar", 200, 20, NoCheck,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* s = Add<FXScrollbar>(f);
                     // Animation is off for the same reason as on the buttons: the sheet should
                     // show a settled state.
                     s->SetAnimation(false);
                     s->SetOrientation(FXOrientation::Horizontal);
                     s->SetPageSize(20);
                     s->SetPosition(30);
                     return s;
                 },
                 nullptr});
    e.push_back({"scrollbox", 150, 100, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* s = Add<FXScrollBox>(f);
                     auto* inner = vcl::Create<FXButton>(f);
                     // The button reaches down to 210 in a box only 100 high, so the content
                     // overflows and there is something to scroll.
                     inner->SetBounds(10, 10, 120, 200);
                     // Only the box is returned, so the Disabled state is set on the box and not
                     // directly on the button inside.
                     inner->SetParent(s);
                     return s;
                 },
                 nullptr});
    e.push_back({"selector", 220, 35, NoCheck,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* s = Add<FXSelector>(f);
                     s->SetAnimation(false);
                     return s;
                 },
                 nullptr});
    e.push_back({"slider", 200, 40, NoCheck,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* s = Add<FXSlider>(f);
                     // A position other than zero, so that the track shows on both sides of the
                     // thumb.
                     s->SetPosition(40);
                     return s;
                 },
                 nullptr});
    e.push_back({"radiobutton", 150, 30, AllStates,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* r = Add<FXRadioButton>(f);
                     r->SetText("Option");
                     return r;
                 },
                 [](vcl::TControl* c) { static_cast<FXRadioButton*>(c)->SetChecked(true); }});
    const FXProgressKind kinds[] = {FXProgressKind::Normal, FXProgressKind::Intermediate,
                                    FXProgressKind::Paused, FXProgressKind::Error};
    for (FXProgressKind kind : kinds) {
        // As with the icon names, the order must follow the enumeration, here FXProgressKind,
        // because its number is the index.
        static const char* names[] = {"normal", "intermediate", "paused", "error"};
        e.push_back({std::string("progress-") + names[int(kind)], 200, 10, Passive,
                     [kind](vcl::TForm* f) -> vcl::TControl* {
                         auto* p = Add<FXProgress>(f);
                         // A moving bar would make the picture depend on the moment it was taken.
                         p->SetAnimations(false);
                         p->SetProgressKind(kind);
                         p->SetValue(60);
                         return p;
                     },
                     nullptr});
    }
    e.push_back({"iconview", 60, 60, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* i = Add<FXIconView>(f);
                     UseGlyph(*i->Image(), "\xEE\x9C\x93"); // U+E713, settings
                     return i;
                 },
                 nullptr});
    e.push_back({"maskeffect", 150, 60, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     // The layout is the cell's control: it holds the button and the effect, both
                     // aligned to fill it, so sizing the layout sizes both.
                     auto* layout = Add<FXLayout>(f);
                     auto* under = vcl::Create<FXButton>(f);
                     under->SetText("Masked");
                     under->SetAlign(vcl::TAlign::alClient);
                     under->SetParent(layout);
                     auto* effect = vcl::Create<FXMaskEffect>(f);
                     effect->SetAlign(vcl::TAlign::alClient);
                     // A mask of two pixels side by side: both are filled black, then the left one
                     // white. The right and bottom edges of a rectangle are exclusive, so (0, 0,
                     // 1, 1) covers just the first pixel.
                     vcl::TBitmap mask(2, 1, vcl::pf24bit);
                     mask.Canvas().Brush().SetColor(0x000000);
                     mask.Canvas().FillRect(vcl::Rect(0, 0, 2, 1));
                     mask.Canvas().Brush().SetColor(0xFFFFFF);
                     mask.Canvas().FillRect(vcl::Rect(0, 0, 1, 1));
                     effect->SetMask(&mask);
                     // Added after the button, so the effect comes later in the layout's order of
                     // children.
                     effect->SetParent(layout);
                     return layout;
                 },
                 nullptr});
    e.push_back({"drawlist", 200, 120, AllStates,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     // Six rows of 30 make 180 pixels in a cell of 120, so the list is longer than
                     // its view.
                     auto* l = Add<FXCustomLinearDrawList>(f);
                     l->SetItemHeight(30);
                     l->SetItemWidth(180);
                     l->SetItemCount(6);
                     return l;
                 },
                 [](vcl::TControl* c) { static_cast<FXDrawList*>(c)->SetItemIndex(1); },
                 [](vcl::TControl* c) {
                     // In an unscrolled list with rows 30 high, y = 45 is the middle of the second
                     // row, the same one that Check selects. MouseMove gets screen coordinates,
                     // hence the conversion, and the control must already have its final place on
                     // the form.
                     Mouse->MouseMove(c->ClientToScreen(vcl::TPoint{60, 45}));
                 }});
    e.push_back({"controllist", 200, 120, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* l = Add<FXLinearControlList>(f);
                     l->SetItemHeight(35);
                     l->SetItemWidth(180);
                     // Four rows of 35 make 140 pixels, a little more than the cell's 120.
                     l->SetItemCount(4);
                     return l;
                 },
                 nullptr});
    e.push_back({"layout", 150, 80, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* l = Add<FXLayout>(f);
                     auto* inner = vcl::Create<FXRadioButton>(f);
                     inner->SetBounds(5, 5, 130, 30);
                     inner->SetParent(l);
                     return l;
                 },
                 nullptr});
    e.push_back({"scrolllayout", 150, 80, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* l = Add<FXScrollLayout>(f);
                     auto* inner = vcl::Create<FXButton>(f);
                     // Ends at 205 in a layout 80 high, so that this sheet also shows content that
                     // needs scrolling.
                     inner->SetBounds(5, 5, 120, 200);
                     inner->SetParent(l);
                     return l;
                 },
                 nullptr});
    e.push_back({"blurmaterial", 150, 80, Passive,
                 [](vcl::TForm* f) -> vcl::TControl* {
                     auto* b = Add<FXBlurMaterial>(f);
                     // This version works from a picture of the screen, for which FillScreen
                     // supplies the colour bands.
                     b->SetVersion(FXBlurVersion::Screenshot);
                     return b;
                 },
                 nullptr});
    return e;
}

// The popup menu's rows: normal, hovered, pressed, disabled, checked, radio, separator, sub-menu.
bool DrawMenus(vcl::TApplication& App, bool Dark, const std::filesystem::path& Folder) {
    // A menu opens a window of its own and cannot be a cell on a form as in DrawSheet. So each
    // variant is opened, put into its state and copied, and the copies are then laid side by side
    // on one sheet.
    GlobalThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
    struct TVariant {
        const char* Name;
        bool Flat;
        bool Pressed;
    } variants[] = {
        {"glass, row hovered", false, false}, {"glass, row pressed", false, true}, {"flat", true, false}};
    // Owns the copies until the second loop has drawn them and destroys them one by one.
    std::vector<cairo_surface_t*> pictures;
    // The width grows by each menu plus a margin and the height keeps the tallest one: menus 150
    // and 160 wide need 10 + 160 + 170 = 340 pixels.
    int width = Margin, height = 0;
    for (const TVariant& v : variants) {
        auto* menu = vcl::Create<FXPopupMenu>(&App);
        // The menu has to be complete as soon as it opens, since its picture is taken right away.
        menu->SetAnimationType(FXAnimateSelection::Instant);
        menu->SetFlatMenu(v.Flat);
        // Returns the new item, so that a single property can be set in the same statement.
        auto add = [menu](const char* text) {
            FXPopupItem* item = menu->Items()->AddNew();
            item->SetText(text);
            return item;
        };
        add("Normal")->SetShortcut("Ctrl+N");
        // Must stay the second item: the mouse is sent to the item with index 1 below.
        add("Hovered");
        add("Disabled")->SetEnabled(false);
        add("Checked")->SetChecked(true);
        FXPopupItem* radio = add("Radio");
        radio->SetRadioItem(true);
        radio->SetChecked(true);
        add("Default")->SetIsDefault(true);
        add("-");
        FXPopupItem* icon = add("With icon");
        UseGlyph(*icon->Image(), "\xEE\x9C\x93"); // U+E713, settings
        add("Sub-menu")->Items()->AddNew()->SetText("Inner");
        menu->UpdateTheme(false);
        menu->Popup(200, 100);
        // Lets the menu window open and settle before the row's bounds are read.
        App.ProcessMessages();
        const vcl::TRect row = menu->GetMenuItem(1)->Bounds();
        // The middle of the row keeps clear of its edges. All variants get this move, so the flat
        // menu shows a hovered row too.
        menu->HandleMouseMove((row.Left + row.Right) / 2, (row.Top + row.Bottom) / 2);
        // The press carries no position of its own, so it has to follow the move that placed the
        // mouse on the row.
        if (v.Pressed)
            menu->HandleMouseDown();
        App.ProcessMessages();
        vcl::TForm* w = menu->Window();
        w->PaintPending();
        cairo_surface_t* source = w->BackingSurface();
        // A copy is needed because the source belongs to the menu's window, and the menu is freed
        // at the end of this round.
        cairo_surface_t* copy =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w->ClientWidth(), w->ClientHeight());
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        pictures.push_back(copy);
        width += w->ClientWidth() + Margin;
        height = std::max(height, w->ClientHeight());
        // Closed before the next variant opens, so that two menus are never on the screen
        // together.
        vcl::Free(menu);
        App.ProcessMessages();
    }
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, LabelHeight + height + Margin);
    cairo_t* cr = cairo_create(sheet);
    // The sheet has no form behind it, so its background is painted here: near black or near
    // white, with the same ink values as in SaveSheet.
    const double back = Dark ? 0.12 : 0.95, ink = Dark ? 0.85 : 0.2;
    cairo_set_source_rgb(cr, back, back, back);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    int x = Margin;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Set again in each round, because drawing a picture replaces the context's source and the
        // next label would otherwise be drawn with that picture.
        cairo_set_source_rgb(cr, ink, ink, ink);
        cairo_move_to(cr, x, 14);
        cairo_show_text(cr, variants[i].Name);
        // The offset places the picture's top left corner under its label. Outside the picture the
        // source is transparent, so painting everything leaves the earlier menus as they are.
        cairo_set_source_surface(cr, pictures[i], x, LabelHeight);
        cairo_paint(cr);
        // The same step that was added to the width above, so the last picture ends one margin
        // before the sheet's edge.
        x += cairo_image_surface_get_width(pictures[i]) + Margin;
        cairo_surface_destroy(pictures[i]);
    }
    cairo_destroy(cr);
    const bool ok =
        WritePng(sheet, Folder / (std::string("popupmenu") + (Dark ? "-dark.png" : "-light.png")));
    cairo_surface_destroy(sheet);
    return ok;
}

// A desktop picture for the blur material and the menus to show: colour bands.
void FillScreen(vcl::backend::TOffscreenBackend& Backend) {
    // Needs vcl::Screen, so main calls this once the application object has been created.
    const vcl::TRect desktop = vcl::Screen->DesktopRect();
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, desktop.Width(), desktop.Height());
    cairo_t* cr = cairo_create(image);
    const double colours[][3] = {{0.9, 0.2, 0.2}, {0.2, 0.6, 0.9}, {0.3, 0.8, 0.3}, {0.9, 0.8, 0.2}};
    // At least one pixel: on a desktop narrower than 16 the division gives 0, and the loop below
    // would never end because i * 0 stays below the width.
    const int band = std::max(1, desktop.Width() / 16);
    // At a width of 1920 the bands are 120 wide, 16 in all, each of the four colours four times. A
    // width of 1000 gives bands of 62 and a seventeenth one, cut off by the image's edge.
    for (int i = 0; i * band < desktop.Width(); ++i) {
        const double* c = colours[i % 4];
        cairo_set_source_rgb(cr, c[0], c[1], c[2]);
        cairo_rectangle(cr, i * band, 0, band, desktop.Height());
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    Backend.SetScreenImage(image, desktop.TopLeft());
    cairo_surface_destroy(image);
}

} // namespace

// Exit codes: 2 for a wrong call, 1 if the folders or any picture failed, 0 if all pictures were
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ControlGallery <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder / "settings" / "config", error);
    std::filesystem::create_directories(folder / "settings" / "system", error);
    if (error) {
        std::fprintf(stderr, "ControlGallery: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    // The theme's settings live beside the pictures, never in the user's folders.
    setenv("XDG_CONFIG_HOME", (folder / "settings" / "config").c_str(), 1);
    setenv("PLATFORM_SYSTEM_ROOT", (folder / "settings" / "system").c_str(), 1);
    // Answers every query with no value, so the pictures do not depend on the desktop settings of
    // the machine that draws them.
    winapi::SetDesktopSettingReader([](const std::string&, const std::string&) { return std::nullopt; });
    // Comes after the environment variables are set, so that values cached earlier do not outlive
    // the change of folders.
    winapi::RegistryStore::FlushCache();

    auto backend = std::make_unique<vcl::backend::TOffscreenBackend>();
    // The reference and the pointer below are taken before the move. Moving a unique_ptr hands
    // over the ownership but leaves the object where it is, so both stay valid while the backend
    // is installed.
    vcl::backend::TOffscreenBackend& screen = *backend;
    Mouse = backend.get();
    vcl::backend::SetBackend(std::move(backend));
    bool ok = true;
    {
        // The block ends the application's life before the backend is taken away below; its
        // windows need the backend until then.
        vcl::TOwned<vcl::TApplication> app = vcl::Make<vcl::TApplication>();
        // The theme manager comes first, since both the menu and the sheets draw with its colours.
        InitializeThemeManager();
        InitializePopupMenu();
        FillScreen(screen);
        for (bool dark : {false, true}) {
            for (const TEntry& entry : Entries())
                ok = DrawSheet(*app, entry, dark, folder) && ok;
            // The call stands left of && so that it still runs after an earlier failure; with the
            // operands swapped, one failed sheet would skip the rest.
            ok = DrawMenus(*app, dark, folder) && ok;
        }
        // Released inside the block, while the application and the backend still exist.
        ReleaseBlurMaterialImages();
        FinalizeThemeManager();
    }
    vcl::backend::SetBackend(nullptr);
    winapi::SetDesktopSettingReader(nullptr);
    // Only the temporary settings go, the pictures stay. A failure here is ignored and does not
    // change the exit code.
    std::filesystem::remove_all(folder / "settings", error);
    return ok ? 0 : 1;
}
