/*
 * Checks the value types and small helpers that drawing code builds on: the placement of images in
 * an area, rounded rectangles, colour conversion, number formatting, flag sets, a generic compare
 * and swap, and the lookup of published properties. Most tests pass literal input to a function
 * and compare the result, many of them from a table of cases. They share no state, so their order
 * does not matter.
 */
#include "design/core/Lumo.Linker.h"
#include "design/core/Lumo.TypeInfo.h"
#include "design/core/Lumo.Types.h"
#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Lumo;
using vcl::TRect;

namespace {

TEST(LumoPlacement, EdgeCasesOfTheLayoutRule) {
    // First is compared only when Count is above zero, so the cases without a result leave it
    // empty.
    struct Case {
        const char* Name;
        vcl::TSize Image;
        TRect Area;
        TDrawSizeMode Mode;
        bool Tile;
        TTileOverflows Overflow;
        TLayout Align;
        size_t Count;
        TRect First;
    };
    const TTileOverflows both{TTileOverflow::Horizontal, TTileOverflow::Vertical};
    // An image without width or height gives no rectangle at all. Cover takes the larger scale, so
    // 100x50 in 100x100 doubles to 200x100; contain takes the smaller and stays at 100x50.
    // Centring the cover splits the 100 surplus pixels into 50 on either side. Tiles of 30 in
    // 100x70 need 4 columns and 3 rows, 12 in all; without horizontal overflow the cut fourth
    // column is dropped, which leaves 9.
    const Case cases[] = {
        {"zero width",
         {0, 50},
         {0, 0, 100, 100},
         TDrawSizeMode::Stretch,
         false,
         both,
         TLayout::Beginning,
         0,
         {}},
        {"zero height tiled",
         {30, 0},
         {0, 0, 100, 100},
         TDrawSizeMode::Natural,
         true,
         both,
         TLayout::Beginning,
         0,
         {}},
        {"cover",
         {100, 50},
         {0, 0, 100, 100},
         TDrawSizeMode::Cover,
         false,
         both,
         TLayout::Beginning,
         1,
         {0, 0, 200, 100}},
        {"contain",
         {100, 50},
         {0, 0, 100, 100},
         TDrawSizeMode::Contain,
         false,
         both,
         TLayout::Beginning,
         1,
         {0, 0, 100, 50}},
        {"centred cover",
         {100, 50},
         {0, 0, 100, 100},
         TDrawSizeMode::Cover,
         false,
         both,
         TLayout::Center,
         1,
         {-50, 0, 150, 100}},
        {"tiles with overflow",
         {30, 30},
         {0, 0, 100, 70},
         TDrawSizeMode::Natural,
         true,
         both,
         TLayout::Beginning,
         12,
         {0, 0, 30, 30}},
        {"tiles without horizontal overflow",
         {30, 30},
         {0, 0, 100, 70},
         TDrawSizeMode::Natural,
         true,
         TTileOverflows{TTileOverflow::Vertical},
         TLayout::Beginning,
         9,
         {0, 0, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawOptions options = DefaultDrawOptions();
        options.SizeMode = c.Mode;
        options.Tile = c.Tile;
        options.TileOverflow = c.Overflow;
        options.HorizontalAlign = options.VerticalAlign = c.Align;
        const std::vector<TRect> rects = CalculateDrawRects(c.Image, c.Area, options);
        // Stops the test on a wrong count, so that the access to the first element below stays in
        // range.
        ASSERT_EQ(rects.size(), c.Count);
        if (c.Count > 0) {
            EXPECT_EQ(rects[0], c.First);
        }
    }
    // Rows in row-major order: the fifth of four columns starts the second row.
    TDrawOptions tiled = DefaultDrawOptions();
    tiled.Tile = true;
    EXPECT_EQ(CalculateDrawRects({30, 30}, {0, 0, 100, 70}, tiled)[4], TRect(0, 30, 30, 60));
}

TEST(LumoPlacement, DefaultsOfTheOptions) {
    const TDrawOptions d = DefaultDrawOptions();
    EXPECT_EQ(d.HorizontalAlign, TLayout::Beginning);
    EXPECT_EQ(d.CenterDivisor, vcl::TPointF(2, 2));
    EXPECT_EQ(d.Scale, vcl::TPointF(1, 1));
    EXPECT_EQ(d.SizeMode, TDrawSizeMode::Natural);
    EXPECT_FALSE(d.Tile);
    EXPECT_TRUE(d.TileOverflow.Contains(TTileOverflow::Horizontal) &&
                d.TileOverflow.Contains(TTileOverflow::Vertical));
    // One sum covers the three distances, whose defaults are zero.
    EXPECT_EQ(d.TileSpacing + d.Margin + d.Inset, 0);
}

TEST(LumoRoundRect, CornersAndGeometry) {
    // A pair of values becomes one radius for the corners, their mean: 5 and 6 give 5.5, cut to 5.
    FXRoundRect byPair({10, 20, 110, 70}, 5, 6);
    EXPECT_EQ(byPair.RoundTopLeft, 5);
    EXPECT_EQ(byPair.RoundBottomRight, 5);
    EXPECT_EQ(FXRoundRect({}, -5, -6).RoundTopRight, -5); // the mean truncates toward zero
    // The sum of the two values does not fit into 32 bits, so the mean has to be formed without
    // overflowing.
    EXPECT_EQ(FXRoundRect({}, INT32_MAX, INT32_MAX).RoundBottomLeft, INT32_MAX);
    FXRoundRect byRadius({10, 20, 110, 70}, 8);
    EXPECT_EQ(byRadius.RoundBottomLeft, 8);
    // Moves the rectangle without resizing it: left goes from 10 to 15, top from 20 to 15, and the
    // size stays 100 by 50.
    byRadius.Offset(5, -5);
    EXPECT_EQ(byRadius.Left(), 15);
    EXPECT_EQ(byRadius.Top(), 15);
    EXPECT_EQ(byRadius.Width(), 100);
    EXPECT_EQ(byRadius.Height(), 50);
    byRadius.SetRoundness(3);
    EXPECT_EQ(byRadius.RoundTopRight, 3);
    // The rectangle keeps its distance of (5, 5) from the corner of the first area and takes it
    // over to the corner of the second: -5 + 5 = 0 and 100 + 5 = 105. Its size stays 10 by 20; the
    // extent of the second area plays no part.
    EXPECT_EQ(TranslateRect({15, 15, 25, 35}, {10, 10, 50, 50}, {-5, 100, 0, 0}), TRect(0, 105, 10, 125));
}

TEST(LumoColorConversion, RedAndBlueChangePlacesAndAlphaGoesOnTop) {
    struct Case {
        TColor Color;
        uint8_t Alpha;
        vcl::ARGB Expected;
    };
    // A TColor holds red in its lowest byte, an ARGB value holds blue there, so 0x332211 becomes
    // 0x112233 beneath the alpha. The top byte of the input is replaced: clBtnFace has one set,
    // yet the result with alpha 0 starts with 00.
    const Case cases[] = {
        {0x00332211, 255, 0xFF112233u},
        {0x000000FF, 128, 0x80FF0000u},
        {vcl::clBtnFace, 0, 0x000F0000u}, // system colours are not resolved: the index's bytes move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToARGB(c.Color, c.Alpha), c.Expected);
        EXPECT_EQ(MakeGPColor(c.Color, c.Alpha), c.Expected);
    }
    EXPECT_EQ(ARGBRed(0xFF112233u), 0x11);
    EXPECT_EQ(ARGBGreen(0xFF112233u), 0x22);
    EXPECT_EQ(ARGBBlue(0xFF112233u), 0x33);
    EXPECT_EQ(MakeGPBrush(0xFF112233u)->GetColor(), 0xFF112233u);
    EXPECT_EQ(MakeGPPen(0x80112233u, 2)->GetWidth(), 2.0f);
}

TEST(LumoNumbers, ShortHexAndPercentages) {
    // Two digits are the minimum, not a limit. A negative number appears as its 64-bit two's
    // complement, hence sixteen digits.
    const std::pair<int64_t, const char*> hex[] = {
        {0, "00"}, {10, "0A"}, {255, "FF"}, {4096, "1000"}, {-1, "FFFFFFFFFFFFFFFF"}};
    for (const auto& [value, text] : hex)
        EXPECT_EQ(ShortHex(value), text) << value;
    // Percentages are clamped to 0..100 and rounded to the nearest byte: 50 gives 127.5 and so
    // 128, 0.2 gives 0.51 and so 1. Not-a-number passes no ordinary range comparison and must come
    // out as 0.
    const std::pair<float, int> alpha[] = {
        {50, 128}, {100, 255}, {-10, 0}, {150, 255}, {0.2f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& [percent, byte] : alpha)
        EXPECT_EQ(PercentToAlpha(percent), byte) << percent;
    EXPECT_FLOAT_EQ(PercentToFraction(25), 0.25f);
}

// The order of the enumerators fixes the bit values: the first flag is bit 0 and TrimPath is bit
// 15. Inserting a flag in between would shift the ones after it.
TEST(LumoTextFlags, OneBitPerFlagInOrder) {
    EXPECT_EQ(FXTextFlags{FXTextFlag::WordWrap}.Bits(), 1u);
    EXPECT_EQ(FXTextFlags{FXTextFlag::TrimPath}.Bits(), 0x8000u);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((FXTextFlags{FXTextFlag::Center, FXTextFlag::VerticalCenter}.Bits()), 0x24u);
}

TEST(LumoTType, ChoosesSwapsAndCompares) {
    EXPECT_EQ(TType<int>::IfElse(true, 1, 2), 1);
    EXPECT_EQ(TType<int>::IfElse(false, 1, 2), 2);
    int a = 3, b = 7;
    TType<int>::Switch(a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(TType<int>::Compare(INT32_MIN, INT32_MAX), -1); // no overflowing subtraction
    EXPECT_EQ(TType<int>::Compare(5, 5), 0);
    EXPECT_EQ(TType<int>::Compare(INT32_MAX, INT32_MIN), 1);
    // Not-a-number is neither less than, equal to nor greater than 1.0, so there is no result to
    // return and the comparison throws.
    EXPECT_THROW(TType<double>::Compare(std::numeric_limits<double>::quiet_NaN(), 1.0), rtl::ERangeError);
}

// A component that also carries the theme interface. It counts just the updates that include the
// children.
class ThemedThing : public vcl::TComponent, public IFXComponent {
public:
    using TComponent::TComponent;
    void UpdateTheme(bool UpdateChildren) override { Updates += UpdateChildren ? 1 : 0; }
    int Updates = 0;
};

TEST(LumoTypeInfo, PublishedPropertiesByNameWithoutCase) {
    auto thing = vcl::Make<ThemedThing>();
    EXPECT_TRUE(HasPublishedProperty(thing.get(), "Name"));
    EXPECT_TRUE(HasPublishedProperty(thing.get(), "tag"));
    // Updates is a public C++ member but not a published property, so the lookup does not find it.
    EXPECT_FALSE(HasPublishedProperty(thing.get(), "Updates"));
    EXPECT_FALSE(HasPublishedProperty(nullptr, "Name"));
    // The theme interface is found through the object.
    vcl::TObject* object = thing.get();
    // TObject and IFXComponent are unrelated types, so this casts across the object's bases. It
    // works on the dynamic type and gives null for an object without the interface.
    IFXComponent* themed = dynamic_cast<IFXComponent*>(object);
    ASSERT_NE(themed, nullptr);
    themed->UpdateTheme(true);
    EXPECT_EQ(thing->Updates, 1);
}

} // namespace
