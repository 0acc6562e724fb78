// Key pixels of the control states that the other suites leave out: each control is shown twice,
// side by side, once in its normal state and once in the state under test, and the same point of
// both is compared (and, where the state has a colour of its own, checked against it).

#include "design/controls/Lumo.Progress.h"
#include "design/controls/Lumo.Scrollbar.h"
#include "design/controls/Lumo.Selector.h"
#include "design/controls/Lumo.Slider.h"
#include "design/core/Lumo.Graphics.h"
#include "platform/vcl/StringList.h"
#include "tests/design/controls/ThemedFixture.h"

#include <functional>
#include <string>

using namespace Lumo;

namespace {

constexpr int TwinTop = 150;

class StatesTest : public ThemedControlTest {
protected:
    void SetUp() override {
        ThemedControlTest::SetUp();
        Theme().SetDarkThemeMode(FXDarkSetting::ForceLight);
        Backend = vcl::backend::OffscreenBackend();
    }
    // The control at (10, 10) and its twin at (10, TwinTop), both w x h.
    template <class T> std::pair<T*, T*> Twins(int w, int h, const std::function<void(T*)>& setup) {
        T* pair[2];
        for (int i = 0; i < 2; ++i) {
            pair[i] = vcl::Create<T>(Form);
            pair[i]->SetBounds(10, i == 0 ? 10 : TwinTop, w, h);
            setup(pair[i]);
            pair[i]->SetParent(Form);
        }
        App->ProcessMessages();
        return {pair[0], pair[1]};
    }
    // $BBGGRR at a control point of the normal control and of its twin.
    std::pair<uint32_t, uint32_t> At(int x, int y) {
        return {Pixel(10 + x, 10 + y) & 0xFFFFFF, Pixel(10 + x, TwinTop + y) & 0xFFFFFF};
    }
    static bool Grey(uint32_t c) {
        return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF);
    }

    vcl::backend::TOffscreenBackend* Backend = nullptr;
};

} // namespace

TEST_F(StatesTest, DisabledProgressGreysItsBar) {
    auto [normal, disabled] = Twins<FXProgress>(200, 10, [](FXProgress* p) {
        p->SetAnimations(false);
        p->SetValue(60);
    });
    disabled->SetEnabled(false);
    const vcl::TRect bar = normal->BarRect();
    ASSERT_GT(bar.Width(), 4);
    const auto [n, d] = At((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2);
    EXPECT_FALSE(Grey(n)) << std::hex << n;
    EXPECT_TRUE(Grey(d)) << std::hex << d;
}

TEST_F(StatesTest, SelectorShowsHoverPressAndDisabled) {
    auto [normal, other] = Twins<FXSelector>(300, 30, [](FXSelector* s) {
        s->SetAnimation(false);
        vcl::TStringList items({"A", "B", "C"});
        s->SetItems(&items);
        s->SetSelectedItem(0);
    });
    const vcl::TRect first = normal->ItemRects().at(0), second = normal->ItemRects().at(1);
    // A point of a segment away from its centred letter.
    const auto side = [](const vcl::TRect& r) {
        return vcl::TPoint{r.Left + r.Width() / 5, (r.Top + r.Bottom) / 2};
    };
    const vcl::TPoint indicator = side(normal->IndicatorRect());
    const vcl::TPoint free = side(second);
    const TColor accent = normal->DrawColors().GetAccent();

    {
        const auto [n, h] = (Backend->MouseMove(other->ClientToScreen(free)), At(free.X, free.Y));
        EXPECT_NE(n, h) << "a hovered segment lights up";
        EXPECT_EQ(h, vcl::ColorToRGB(ShiftColorChannels(normal->DrawColors().GetBackGroundInterior(), 10)));
    }
    {
        const vcl::TPoint on = {(first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2};
        Backend->MouseMove(other->ClientToScreen(on));
        const auto [n, hover] = At(indicator.X, indicator.Y);
        EXPECT_EQ(n, vcl::ColorToRGB(accent));
        EXPECT_EQ(hover, vcl::ColorToRGB(ShiftColorChannels(accent, 25))) << "the hovered indicator";
        Backend->MouseDown(other->ClientToScreen(on));
        EXPECT_EQ(At(indicator.X, indicator.Y).second, vcl::ColorToRGB(ShiftColorChannels(accent, -25)))
            << "the pressed indicator";
        Backend->MouseUp(other->ClientToScreen(on));
        Backend->MouseMove(Form->ClientToScreen({390, 290}));
    }
    other->SetEnabled(false);
    const auto [n, d] = At(indicator.X, indicator.Y);
    EXPECT_EQ(n, vcl::ColorToRGB(accent));
    EXPECT_EQ(d, 0x808080u) << "a disabled selector shows a grey indicator";
}

TEST_F(StatesTest, DisabledSliderMutesItsFilling) {
    auto [normal, disabled] = Twins<FXSlider>(244, 40, [](FXSlider* s) { s->SetPosition(80); });
    disabled->SetEnabled(false);
    const vcl::TRect filled = normal->SliderFull();
    ASSERT_GT(filled.Width(), 8);
    // The filled part of the track, left of the thumb.
    const int x = filled.Left + filled.Width() / 4, y = (filled.Top + filled.Bottom) / 2;
    const auto [n, d] = At(x, y);
    EXPECT_NE(n, d);
    EXPECT_EQ(n, vcl::ColorToRGB(normal->DrawColors().GetAccent()));
    EXPECT_EQ(d, vcl::ColorToRGB(disabled->DrawColors().GetAccent()));
}

TEST_F(StatesTest, SliderThumbDotGrowsOnHoverAndShrinksOnPress) {
    auto [normal, other] = Twins<FXSlider>(244, 60, [](FXSlider* s) {
        s->SetIconSize(40);
        s->SetPosition(50);
    });
    const vcl::TRect thumb = normal->IconRect();
    const int cx = (thumb.Left + thumb.Right) / 2, cy = (thumb.Top + thumb.Bottom) / 2;
    const auto settle = [&] {
        for (int i = 0; i < 1000 && other->FillAnimating(); ++i)
            Timers.Advance(10);
    };
    // The dot's radius is a share of the thumb: 50 % at rest, 65 % hovered, 45 % pressed.
    const int side = thumb.Width();
    const int beyondRest = cx + side * 29 / 100, insideRest = cx + side * 47 / 200;
    Backend->MouseMove(other->ClientToScreen(vcl::TPoint{cx, cy}));
    settle();
    EXPECT_NE(At(beyondRest, cy).first, At(beyondRest, cy).second) << "the hovered dot is larger";
    EXPECT_EQ(At(cx + 2, cy).second, vcl::ColorToRGB(other->DrawColors().GetAccent()));
    Backend->MouseDown(other->ClientToScreen(vcl::TPoint{cx, cy}));
    settle();
    EXPECT_NE(At(insideRest, cy).first, At(insideRest, cy).second) << "the pressed dot is smaller";
    Backend->MouseUp(other->ClientToScreen(vcl::TPoint{cx, cy}));
}

TEST_F(StatesTest, DisabledScrollbarMutesItsTrackAtOnce) {
    // 12 x 225: the open thumb at y 15..55, x 3..9; the minus arrow around (6, 9).
    auto [normal, disabled] = Twins<FXScrollbar>(12, 225, [](FXScrollbar* s) { s->SetAnimation(false); });
    const TColor back = Theme().SystemColor.GetBackGround();
    const TColor interior = Theme().SystemColor.GetBackGroundInterior();
    const TColor muted = ShiftColorChannels(back, 20);
    const vcl::TPoint track{4, 100}, thumb{7, 35}, arrow{6, 9};

    // Opened and closed again before it is disabled: no fade is left running.
    Backend->MouseMove(disabled->ClientToScreen(track));
    EXPECT_EQ(At(track.X, track.Y).second, vcl::ColorToRGB(interior)) << "the open track at once";
    EXPECT_EQ(At(arrow.X, arrow.Y).second, At(thumb.X, thumb.Y).second) << "arrows in the thumb's colour";
    Backend->MouseMove(Form->ClientToScreen({390, 290}));
    disabled->SetEnabled(false);

    struct Look {
        const char* Where;
        vcl::TPoint P;
        TColor Normal, Disabled;
    } looks[] = {
        {"track", track, back, muted},
        {"near half of the thin thumb", {4, 35}, back, muted},
    };
    for (const Look& l : looks) {
        const auto [n, d] = At(l.P.X, l.P.Y);
        EXPECT_EQ(n, vcl::ColorToRGB(l.Normal)) << l.Where;
        EXPECT_EQ(d, vcl::ColorToRGB(l.Disabled)) << l.Where;
    }
    const auto [n, d] = At(thumb.X, thumb.Y);
    EXPECT_EQ(n, d) << "the thumb keeps its colour";
    EXPECT_NE(d, vcl::ColorToRGB(muted));

    // A disabled bar takes no hover: it stays closed.
    Backend->MouseMove(disabled->ClientToScreen(track));
    EXPECT_TRUE(disabled->Minimised());
    EXPECT_EQ(At(track.X, track.Y).second, vcl::ColorToRGB(muted));
}
