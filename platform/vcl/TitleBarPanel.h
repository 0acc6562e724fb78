#pragma once
// The title bar that a form draws itself (a client-side decoration). While the form's
// CustomTitleBar is enabled with this panel as its control, the form keeps the panel across its top
// edge, above the other controls, and aligns its controls below it. The panel paints the caption
// and the caption buttons in the title bar's colours, hands a drag of the caption to the window
// manager's move, maximises or restores on a double click, and gives the form's edges to the window
// manager's resize.

#include "platform/vcl/Controls.h"
#include "platform/vcl/backend/WindowBackend.h"

#include <optional>
#include <string>
#include <vector>

namespace vcl {

class TCustomForm;

// A button that the program adds to the title bar, left of the caption buttons.
struct TTitleBarButton {
    // Drawn centred in the panel's font (an icon-font glyph or a short text).
    std::string Caption;
    int Width = 46;
    bool Visible = true;
    bool Enabled = true;
    TNotifyEvent OnClick;
};

enum class TTitleBarButtonKind { tbMinimize, tbMaximize, tbClose, tbCustom };
using enum TTitleBarButtonKind;

class TCustomTitleBarPanel : public TCustomControl {
public:
    // The width of a caption button; it is as high as the bar.
    static constexpr int CaptionButtonWidth = 46;
    // How far inside the form's border a press resizes the form.
    static constexpr int ResizeBorder = 5;

    explicit TCustomTitleBarPanel(TComponent* owner);
    const TClassInfo& ClassInfo() const override;

    std::vector<TTitleBarButton>& CustomButtons() { return FCustomButtons; }
    const std::vector<TTitleBarButton>& CustomButtons() const { return FCustomButtons; }
    // Where a caption button lies in the panel (empty when the form has none of that kind); for
    // tbCustom, the custom button of that index.
    TRect ButtonRect(TTitleBarButtonKind kind, int customIndex = 0) const;
    // The part of the bar that moves the window: all but the buttons.
    TRect CaptionRect() const;
    // Whether the panel is the form's title bar now and tall enough to be drawn and used.
    bool Active() const;

    // Called by the form: keeps the panel across its top edge and above its other controls.
    void PlaceOnForm();
    // The height the form's align rectangle leaves free at its top.
    static int TitleBarInset(const TCustomForm& form);
    // The resize edge at a point of the form's client area, when the form is resizable through its
    // custom title bar and the point lies within ResizeBorder of its border.
    std::optional<backend::TWindowEdge> EdgeAt(TPoint formPoint) const;
    // Mouse input of the form before its controls see it: a left press on an edge starts the
    // window manager's resize (true: the press is taken); moves show the resize cursors.
    bool FormMouseDown(TMouseButton button, TPoint formPoint);
    void FormMouseMove(TPoint formPoint);

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    TCustomForm* Form() const;

private:
    struct TSlot {
        TRect Rect;
        TTitleBarButtonKind Kind;
        int Custom;
    };
    // The buttons from right to left.
    std::vector<TSlot> Slots() const;
    int SlotAt(TPoint p) const;
    void SetHover(int slot);
    void Act(const TSlot& slot);
    void ToggleMaximized();
    void DrawGlyph(TTitleBarButtonKind kind, const TRect& r);

    std::vector<TTitleBarButton> FCustomButtons;
    int FHover = -1;
    int FPressed = -1;
    // A left press on the caption waits for the pointer to move before it becomes a window move,
    // so that a double click still reaches the bar.
    bool FDragPending = false;
    TPoint FDragStart;
    bool FEdgeCursor = false;
};

} // namespace vcl
