/*
 * Exercises small settings objects that a component can own: side margins, a number range, ellipse
 * radii, a point and an icon choice. What they share is OnChange, which a setter calls with the
 * settings object itself as sender, so the tests attach a ChangeLog, clear it where the set-up
 * would disturb it and count what the step under test adds. Assign must copy values into an object
 * of a matching class and raise for others. The last tests reach the same values by property name
 * through the class tables, as form reading does.
 */
#include "design/core/Lumo.Classes.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

// Records the senders of OnChange.
struct ChangeLog {
    std::vector<vcl::TObject*> Senders;
    // The returned lambda holds the address of this log, so the log must not be moved, and must
    // still exist whenever the observed object notifies.
    vcl::TNotifyEvent Handler() {
        return [this](vcl::TObject* sender) { Senders.push_back(sender); };
    }
    int Count() const { return int(Senders.size()); }
};

class SideValuesTest : public ::testing::Test {
protected:
    void SetUp() override { Sides.OnChange = Log.Handler(); }
    void Set(int Left, int Top, int Right, int Bottom, int Around, int Horizontal, int Vertical) {
        Sides.SetLeft(Left);
        Sides.SetTop(Top);
        Sides.SetRight(Right);
        Sides.SetBottom(Bottom);
        Sides.SetAround(Around);
        Sides.SetHorizontal(Horizontal);
        Sides.SetVertical(Vertical);
        // Drops the notifications of the seven setters, so a count afterwards belongs to the step
        // under test alone.
        Log.Senders.clear();
    }
    FXSideValues Sides{nullptr};
    ChangeLog Log;
};

TEST_F(SideValuesTest, AbsoluteSidesCountEachTermOnce) {
    struct Case {
        int L, T, R, B, Around, H, V;
        int AbsLeft, AbsTop, AbsRight, AbsBottom, AbsHorizontal, AbsVertical;
    };
    // A side is its own value plus Around plus the value of its axis: in the third row left is 1 +
    // 10 + 20 = 31 and top is 2 + 10 + 30 = 42. The two axis totals take Around and the axis value
    // once, so horizontal is 1 + 3 + 10 + 20 = 34, not 31 + 33 = 64.
    const Case cases[] = {
        {10, 0, 0, 0, 3, 5, 0, 18, 3, 8, 3, 18, 3},
        {1, 2, 3, 4, 0, 0, 0, 1, 2, 3, 4, 4, 6},
        {1, 2, 3, 4, 10, 20, 30, 31, 42, 33, 44, 34, 46},
        {-5, 0, 5, 0, 0, 0, 0, -5, 0, 5, 0, 0, 0},
        // Sums beyond 32 bits saturate instead of wrapping.
        {INT_MAX, 0, 0, 0, 1, 1, 0, INT_MAX, 1, 2, 1, INT_MAX, 1},
    };
    for (const Case& c : cases) {
        Set(c.L, c.T, c.R, c.B, c.Around, c.H, c.V);
        EXPECT_EQ(Sides.AbsoluteLeft(), c.AbsLeft) << c.L;
        EXPECT_EQ(Sides.AbsoluteTop(), c.AbsTop) << c.L;
        EXPECT_EQ(Sides.AbsoluteRight(), c.AbsRight) << c.L;
        EXPECT_EQ(Sides.AbsoluteBottom(), c.AbsBottom) << c.L;
        EXPECT_EQ(Sides.AbsoluteHorizontal(), c.AbsHorizontal) << c.L;
        EXPECT_EQ(Sides.AbsoluteVertical(), c.AbsVertical) << c.L;
    }
}

TEST_F(SideValuesTest, ExpandAndInflateMoveEachSideByItsAbsoluteValue) {
    // The absolute sides are 11, 12, 13 and 14. Expand moves the edges outward by them (100 - 11 =
    // 89, 200 + 13 = 213), while Inflate moves them inward (100 + 11 = 111, 200 - 13 = 187).
    Set(1, 2, 3, 4, 10, 0, 0);
    EXPECT_EQ(Sides.RectangleExpand({100, 100, 200, 200}), vcl::TRect(89, 88, 213, 214));
    EXPECT_EQ(Sides.RectangleInflate({100, 100, 200, 200}), vcl::TRect(111, 112, 187, 186));
    // No clamping: a small rectangle inverts.
    EXPECT_EQ(Sides.RectangleInflate({0, 0, 10, 10}), vcl::TRect(11, 12, -3, -4));
}

TEST_F(SideValuesTest, SettersNotifyOnlyOnAChangeWithTheValuesAsSender) {
    using Setter = void (FXSideValues::*)(int);
    // The seven setters share one signature, so a loop over member pointers holds them all to the
    // same rule: an equal value is silent, and 0 is equal because a new object starts with zeros.
    const Setter setters[] = {&FXSideValues::SetLeft,    &FXSideValues::SetTop,
                              &FXSideValues::SetRight,   &FXSideValues::SetBottom,
                              &FXSideValues::SetAround,  &FXSideValues::SetHorizontal,
                              &FXSideValues::SetVertical};
    for (Setter set : setters) {
        Log.Senders.clear();
        (Sides.*set)(0);
        EXPECT_EQ(Log.Count(), 0);
        (Sides.*set)(4);
        (Sides.*set)(4);
        ASSERT_EQ(Log.Count(), 1);
        EXPECT_EQ(Log.Senders[0], &Sides);
    }
    EXPECT_EQ(Sides.AbsoluteLeft(), 12);
}

TEST_F(SideValuesTest, ScalingTruncatesTowardZeroAndNotifiesOnce) {
    struct Case {
        int Value;
        float Scaling;
        int Expected;
    };
    // 5 x 1.5 = 7.5 becomes 7 and -7.5 becomes -7, which rounding down would turn into -8. A
    // factor of 1 still notifies although no value changes, and a product beyond the int range
    // stops at its limit.
    const Case cases[] = {{5, 1.5f, 7},
                          {-5, 1.5f, -7},
                          {3, 0.5f, 1},
                          {-3, 0.5f, -1},
                          {7, 1.0f, 7},
                          {INT_MAX, 2.0f, INT_MAX},
                          {INT_MIN, 2.0f, INT_MIN}};
    for (const Case& c : cases) {
        Set(c.Value, c.Value, c.Value, c.Value, c.Value, c.Value, c.Value);
        Sides.ScaleChanged(c.Scaling);
        EXPECT_EQ(Log.Count(), 1) << c.Value << " x " << c.Scaling;
        for (int got : {Sides.GetLeft(), Sides.GetTop(), Sides.GetRight(), Sides.GetBottom(),
                        Sides.GetAround(), Sides.GetHorizontal(), Sides.GetVertical()})
            EXPECT_EQ(got, c.Expected) << c.Value << " x " << c.Scaling;
    }
}

TEST_F(SideValuesTest, AssignCopiesAllSevenValuesAndNotifiesTheDestinationOnce) {
    Set(1, 2, 3, 4, 5, 6, 7);
    FXSideValues copy(nullptr);
    ChangeLog copyLog;
    copy.OnChange = copyLog.Handler();
    copy.Assign(&Sides);
    EXPECT_EQ(Log.Count(), 0);
    ASSERT_EQ(copyLog.Count(), 1);
    EXPECT_EQ(copyLog.Senders[0], &copy);
    EXPECT_EQ((std::vector<int>{copy.GetLeft(), copy.GetTop(), copy.GetRight(), copy.GetBottom(),
                                copy.GetAround(), copy.GetHorizontal(), copy.GetVertical()}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    FXRoundEllipseSettings other(nullptr);
    // Assign raises for a settings object of another class, in either direction, and for null,
    // instead of skipping the copy.
    EXPECT_THROW(other.Assign(&Sides), rtl::EConvertError);
    EXPECT_THROW(Sides.Assign(&other), rtl::EConvertError);
    EXPECT_THROW(Sides.Assign(nullptr), rtl::EConvertError);
}

TEST(NumberRange, BoundsKeepTheirOrderAndEnabledAlwaysNotifies) {
    FNumberRange range(nullptr);
    ChangeLog log;
    range.OnChange = log.Handler();
    // SetEnabled notifies even when the value stays the same, unlike the setters of the side
    // values.
    range.SetEnabled(false);
    range.SetEnabled(false);
    EXPECT_EQ(log.Count(), 2);
    EXPECT_EQ(log.Senders[0], &range);

    // Raising Min above Max drags Max along, and lowering Max below Min drags Min along. A dragged
    // bound sends no notification of its own: the count goes from 2 to 4 for the two calls.
    range.SetMin(10);
    EXPECT_EQ(range.GetMax(), 10);
    range.SetMax(5);
    EXPECT_EQ(range.GetMin(), 5);
    EXPECT_EQ(range.GetMax(), 5);
    // EnsureRange clamps although Enabled is false; a caller that honours the flag has to test it
    // itself.
    EXPECT_EQ(range.EnsureRange(7), 5);
    EXPECT_EQ(log.Count(), 4);

    range.SetMin(-2.5);
    EXPECT_EQ(range.GetMax(), 5);
    const std::pair<double, double> clamps[] = {{-10, -2.5}, {-2.5, -2.5}, {0.25, 0.25}, {5, 5}, {6, 5}};
    for (auto [value, expected] : clamps)
        EXPECT_EQ(range.EnsureRange(value), expected) << value;
}

TEST(RoundEllipseSettings, SettersScalingAndAssignment) {
    FXRoundEllipseSettings round(nullptr);
    ChangeLog log;
    round.OnChange = log.Handler();
    round.SetRoundWidth(0);
    round.SetRoundHeight(0);
    EXPECT_EQ(log.Count(), 0);
    round.SetRoundWidth(5);
    round.SetRoundHeight(-5);
    EXPECT_EQ(log.Count(), 2);
    round.ScaleChanged(1.5f);
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(round.GetRoundWidth(), 7);
    EXPECT_EQ(round.GetRoundHeight(), -7);
    for (vcl::TObject* sender : log.Senders)
        EXPECT_EQ(sender, &round);

    FXRoundEllipseSettings copy(nullptr);
    ChangeLog copyLog;
    copy.OnChange = copyLog.Handler();
    copy.Assign(&round);
    EXPECT_EQ(copy.GetRoundWidth(), 7);
    EXPECT_EQ(copy.GetRoundHeight(), -7);
    ASSERT_EQ(copyLog.Count(), 1);
    EXPECT_EQ(copyLog.Senders[0], &copy);
    FXSideValues sides(nullptr);
    EXPECT_THROW(copy.Assign(&sides), rtl::EConvertError);
}

// A point over two plain integers, published as X and Y.
class TestPoint : public FXPointGeneric {
public:
    using FXPointGeneric::FXPointGeneric;
    const vcl::TClassInfo& ClassInfo() const override {
        // Built once, on the first call, and shared by all instances. The qualified call for the
        // base table bypasses the virtual override; a plain one would enter this function again
        // while its static is still being initialised.
        static const vcl::TClassInfo info{"TestPoint",
                                          &FXPointGeneric::ClassInfo(),
                                          {vcl::props::Integer("X", &TestPoint::GetX, &TestPoint::SetX),
                                           vcl::props::Integer("Y", &TestPoint::GetY, &TestPoint::SetY)}};
        return info;
    }
    int GetX() const override { return FX; }
    int GetY() const override { return FY; }
    // Logs the call before storing the value, so that Writes shows both the order of the writes
    // and that they came through the setters.
    void SetX(int Value) override { Writes.push_back("X" + std::to_string(Value)), FX = Value; }
    void SetY(int Value) override { Writes.push_back("Y" + std::to_string(Value)), FY = Value; }
    std::vector<std::string> Writes;

private:
    int FX = 0;
    int FY = 0;
};

// A point with one more published property than TestPoint.
class TestPoint3 : public TestPoint {
public:
    using TestPoint::TestPoint;
    const vcl::TClassInfo& ClassInfo() const override {
        // "A" sorts before X and Y, which puts the property that TestPoint lacks first in a copy
        // by name.
        static const vcl::TClassInfo info{"TestPoint3",
                                          &TestPoint::ClassInfo(),
                                          {vcl::props::Integer("A", &TestPoint3::GetA, &TestPoint3::SetA)}};
        return info;
    }
    int GetA() const { return 9; }
    void SetA(int) {}
};

TEST(AssignPersistent, CopiesPublishedValuesByNameAndKeepsTheOwner) {
    vcl::TPersistent ownerA, ownerB;
    TestPoint source(&ownerA), dest(&ownerB);
    // SetPoint goes through the virtual setters, X first, then Y.
    source.SetPoint({3, -4});
    EXPECT_EQ(source.Writes, (std::vector<std::string>{"X3", "Y-4"}));
    EXPECT_EQ(source.GetPoint(), vcl::TPoint(3, -4));

    dest.Assign(&source);
    EXPECT_EQ(dest.GetPoint(), vcl::TPoint(3, -4));
    EXPECT_EQ(dest.Writes, (std::vector<std::string>{"X3", "Y-4"})); // sorted by name
    EXPECT_EQ(dest.Owner(), &ownerB);

    // A property the destination lacks stops the copy with the platform's property error.
    TestPoint3 wider(nullptr);
    wider.SetPoint({7, 8});
    TestPoint narrow(nullptr);
    EXPECT_THROW(narrow.Assign(&wider), rtl::EPropertyError);
    EXPECT_EQ(narrow.GetPoint(), vcl::TPoint(0, 0)); // "A" comes first and stops it
    TestPoint3 widened(nullptr);
    widened.Assign(&source);
    EXPECT_EQ(widened.GetPoint(), vcl::TPoint(3, -4));

    FXSideValues sides(nullptr);
    EXPECT_THROW(dest.Assign(&sides), rtl::EConvertError);
}

class IconSelectTest : public ::testing::Test {
protected:
    void SetUp() override { Icon.OnChange = Log.Handler(); }
    // SetGraphic takes the owning pointer, so the picture keeps the bitmap; SetSelectBitmap gets a
    // plain pointer, so the caller keeps ownership of its own.
    static std::unique_ptr<vcl::TBitmap> Bitmap(int W, int H) { return std::make_unique<vcl::TBitmap>(W, H); }
    FXIconSelect Icon{nullptr};
    ChangeLog Log;
};

TEST_F(IconSelectTest, StartsDisabledAndEnablesTheIconFontGlyph) {
    EXPECT_FALSE(Icon.GetEnabled());
    EXPECT_EQ(Icon.GetIconType(), FXIconType::None);
    EXPECT_EQ(Icon.GetSelectImageIndex(), 0);
    EXPECT_EQ(Icon.GetSelectPicture()->Graphic(), nullptr);
    EXPECT_TRUE(Icon.GetSelectBitmap()->Empty());
    // Nothing was remembered yet, so enabling falls back to SegoeIcon and its preset glyph.
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::SegoeIcon);
    EXPECT_EQ(Icon.GetSelectSegoe(), "\uE734");
    ASSERT_EQ(Log.Count(), 1);
    EXPECT_EQ(Log.Senders[0], &Icon);
}

TEST_F(IconSelectTest, DisablingRemembersTheTypeThatEnablingRestores) {
    Icon.SetIconType(FXIconType::Image);
    Log.Senders.clear();
    // Enabled and the type are one state: switching off sets None and remembers Image, switching
    // on puts Image back. Switching off twice is silent and must not overwrite the remembered type
    // with None.
    Icon.SetEnabled(false);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::None);
    EXPECT_EQ(Log.Count(), 1);
    Icon.SetEnabled(false);
    EXPECT_EQ(Log.Count(), 1);
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::Image);
    EXPECT_EQ(Log.Count(), 2);

    // With false, SetTo leaves the type at None but remembers BitMap, as if that type had been
    // shown and then switched off.
    Icon.SetTo(FXIconType::BitMap, false);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::None);
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::BitMap);
}

TEST_F(IconSelectTest, WhichChangesNotifyDependsOnTheTypeShown) {
    vcl::TPicture picture;
    picture.SetGraphic(Bitmap(4, 4));
    auto bitmap = Bitmap(3, 3);
    struct Case {
        const char* Name;
        FXIconType Type;
        std::function<void()> Change;
        int Notifications;
    };
    // A change notifies only when the type shown uses the changed part. Setting the icon text or
    // the index to its present value still notifies, whereas SetIconType is silent for the same
    // type. The cases share one Icon and their order matters: the checks after the loop read what
    // the last changes left behind.
    const Case cases[] = {
        {"same type", FXIconType::Image, [&] { Icon.SetIconType(FXIconType::Image); }, 0},
        {"other type", FXIconType::Image, [&] { Icon.SetIconType(FXIconType::BitMap); }, 1},
        {"picture while Image", FXIconType::Image, [&] { Icon.SetSelectPicture(&picture); }, 1},
        {"picture while BitMap", FXIconType::BitMap, [&] { Icon.SetSelectPicture(&picture); }, 0},
        {"picture loads by itself while Image", FXIconType::Image,
         [&] { Icon.GetSelectPicture()->SetGraphic(Bitmap(2, 2)); }, 1},
        {"picture loads by itself while None", FXIconType::None,
         [&] { Icon.GetSelectPicture()->SetGraphic(Bitmap(2, 2)); }, 0},
        {"bitmap while BitMap", FXIconType::BitMap, [&] { Icon.SetSelectBitmap(bitmap.get()); }, 1},
        {"bitmap while Image", FXIconType::Image, [&] { Icon.SetSelectBitmap(bitmap.get()); }, 0},
        {"bitmap drawn on while BitMap", FXIconType::BitMap, [&] { Icon.GetSelectBitmap()->SetSize(5, 5); },
         1},
        {"icon text while SegoeIcon, unchanged", FXIconType::SegoeIcon,
         [&] { Icon.SetSelectSegoe(Icon.GetSelectSegoe()); }, 1},
        {"icon text while ImageList", FXIconType::ImageList, [&] { Icon.SetSelectSegoe("\uE700"); }, 0},
        {"index while ImageList, unchanged", FXIconType::ImageList,
         [&] { Icon.SetSelectImageIndex(Icon.GetSelectImageIndex()); }, 1},
        {"index while SegoeIcon", FXIconType::SegoeIcon, [&] { Icon.SetSelectImageIndex(2); }, 0},
    };
    for (const Case& c : cases) {
        // Selecting the type may notify too, so the log is cleared only after it.
        Icon.SetIconType(c.Type);
        Log.Senders.clear();
        c.Change();
        EXPECT_EQ(Log.Count(), c.Notifications) << c.Name;
        for (vcl::TObject* sender : Log.Senders)
            EXPECT_EQ(sender, &Icon) << c.Name;
    }
    // A change that nobody was told about is stored all the same: the text was set while ImageList
    // was shown and the index while SegoeIcon was.
    EXPECT_EQ(Icon.GetSelectSegoe(), "\uE700");
    EXPECT_EQ(Icon.GetSelectImageIndex(), 2);
    EXPECT_EQ(Icon.GetSelectBitmap()->Width(), 5);
    // Assigning copies: the source stays the caller's.
    EXPECT_NE(Icon.GetSelectPicture()->Graphic(), picture.Graphic());
}

TEST_F(IconSelectTest, AssignCopiesTheChoiceButNotTheRememberedType) {
    vcl::TPicture picture;
    picture.SetGraphic(Bitmap(6, 2));
    auto bitmap = Bitmap(3, 5);
    // The picture is 6 wide and 2 high, the bitmap 3 wide and 5 high, so the width and height
    // checked below cannot come from the wrong holder.
    Icon.SetSelectPicture(&picture);
    Icon.SetSelectBitmap(bitmap.get());
    Icon.SetSelectSegoe("\uE700\uE701");
    Icon.SetSelectImageIndex(4);
    Icon.SetIconType(FXIconType::ImageList);

    FXIconSelect copy(nullptr);
    copy.SetTo(FXIconType::Image, false); // remembers Image
    ChangeLog copyLog;
    copy.OnChange = copyLog.Handler();
    copy.Assign(&Icon);
    ASSERT_EQ(copyLog.Count(), 1);
    EXPECT_EQ(copyLog.Senders[0], &copy);
    EXPECT_EQ(copy.GetIconType(), FXIconType::ImageList);
    EXPECT_EQ(copy.GetSelectPicture()->Width(), 6);
    EXPECT_EQ(copy.GetSelectBitmap()->Height(), 5);
    EXPECT_EQ(copy.GetSelectSegoe(), "\uE700\uE701");
    EXPECT_EQ(copy.GetSelectImageIndex(), 4);
    // Switching off remembers the assigned ImageList in place of the earlier Image, so switching
    // on returns to ImageList.
    copy.SetEnabled(false);
    copy.SetEnabled(true);
    EXPECT_EQ(copy.GetIconType(), FXIconType::ImageList);

    // The copies are independent of the source's holders.
    Icon.GetSelectPicture()->SetGraphic(nullptr);
    EXPECT_EQ(copy.GetSelectPicture()->Width(), 6);

    FXSideValues sides(nullptr);
    EXPECT_THROW(copy.Assign(&sides), rtl::EConvertError);
    EXPECT_THROW(sides.Assign(&copy), rtl::EConvertError);
}

TEST_F(IconSelectTest, FreeUnusedAssetsEmptiesOnlyTheHoldersNotShown) {
    vcl::TPicture picture;
    picture.SetGraphic(Bitmap(6, 2));
    auto bitmap = Bitmap(3, 5);
    Icon.SetSelectPicture(&picture);
    Icon.SetSelectBitmap(bitmap.get());
    Icon.SetIconType(FXIconType::Image);
    // While Image is shown the picture is kept and the bitmap emptied; once SegoeIcon is shown the
    // picture goes too.
    Icon.FreeUnusedAssets();
    EXPECT_EQ(Icon.GetSelectPicture()->Width(), 6);
    EXPECT_TRUE(Icon.GetSelectBitmap()->Empty());
    Icon.SetIconType(FXIconType::SegoeIcon);
    Icon.FreeUnusedAssets();
    EXPECT_EQ(Icon.GetSelectPicture()->Graphic(), nullptr);
    // The holders stay usable.
    Icon.SetSelectBitmap(bitmap.get());
    EXPECT_EQ(Icon.GetSelectBitmap()->Width(), 3);
    Icon.SetSelectPicture(nullptr);
    Icon.SetSelectBitmap(nullptr);
    EXPECT_EQ(Icon.GetSelectPicture()->Graphic(), nullptr);
    EXPECT_TRUE(Icon.GetSelectBitmap()->Empty());
}

// The published names of a class in its table's order, with what a form file would store.
std::vector<std::string> OwnNames(const vcl::TClassInfo& info) {
    // Reads this table alone and does not follow the base, so inherited names stay out of the
    // list.
    std::vector<std::string> names;
    for (const vcl::TPropInfo& p : info.Properties)
        names.push_back(p.Name);
    return names;
}

TEST(PublishedProperties, TablesChainToTheBaseInTheStoredOrder) {
    FXSideValues sides(nullptr);
    FNumberRange range(nullptr);
    FXRoundEllipseSettings round(nullptr);
    FXIconSelect icon(nullptr);
    using Names = std::vector<std::string>;
    // The order is part of the expectation, since values are stored and read back in it: Enabled
    // has to stand before IconType, as the test of the stored icon choice shows.
    EXPECT_EQ(OwnNames(sides.ClassInfo()),
              (Names{"Top", "Left", "Bottom", "Right", "Around", "Horizontal", "Vertical", "OnChange"}));
    EXPECT_EQ(OwnNames(range.ClassInfo()), (Names{"Enabled", "Min", "Max", "OnChange"}));
    EXPECT_EQ(OwnNames(round.ClassInfo()), (Names{"RoundWidth", "RoundHeight", "OnChange"}));
    EXPECT_EQ(OwnNames(icon.ClassInfo()), (Names{"Enabled", "IconType", "SelectPicture", "SelectBitmap",
                                                 "SelectSegoe", "SelectImageIndex", "OnChange"}));
    for (vcl::TObject* object : std::vector<vcl::TObject*>{&sides, &range, &round, &icon}) {
        // Owner is in none of the four lists above, so finding it proves that the lookup climbs to
        // a base table.
        EXPECT_TRUE(vcl::IsPublishedProp(*object, "Owner")) << object->ClassName();
        EXPECT_EQ(vcl::GetPropInfo(*object, "OnChange")->Kind, vcl::tkMethod) << object->ClassName();
    }
    EXPECT_STREQ(icon.ClassName(), "FXIconSelect");

    // Values reached by path, as a form file or the animation engine names them.
    vcl::SetOrdProp(sides, "Around", 4);
    EXPECT_EQ(vcl::GetOrdProp(sides, "Around"), 4);
    vcl::SetPropValue(range, "Max", 2.5);
    EXPECT_EQ(range.GetMax(), 2.5);
    // An enumeration goes in and comes out as the name of its value, not as a number.
    vcl::SetPropValue(icon, "IconType", std::string("BitMap"));
    EXPECT_EQ(icon.GetIconType(), FXIconType::BitMap);
    EXPECT_EQ(std::get<std::string>(vcl::GetPropValue(icon, "IconType")), "BitMap");
    // The picture holders are listed but hold no value the property system can hand out.
    EXPECT_THROW(vcl::GetPropValue(icon, "SelectPicture"), rtl::EPropertyError);
    EXPECT_THROW(vcl::GetObjectProp(icon, "SelectBitmap"), rtl::EPropertyError);
    // An event reads as the first alternative of the result and raises nothing, unlike the two
    // picture holders.
    EXPECT_EQ(vcl::GetPropValue(icon, "OnChange").index(), 0u);
}

TEST(PublishedProperties, IconChoiceStoresWhatDiffersFromTheDeclaredDefaults) {
    FXIconSelect icon(nullptr);
    const auto stored = [&icon](const char* name) {
        return vcl::IsStoredProp(icon, *vcl::GetPropInfo(icon, name));
    };
    // A new, disabled choice: IconType None and the index 0 differ from their declared defaults.
    EXPECT_FALSE(stored("Enabled"));
    EXPECT_TRUE(stored("IconType"));
    EXPECT_TRUE(stored("SelectImageIndex"));
    // An enabled icon-font choice is stored as Enabled alone (and the index).
    icon.SetEnabled(true);
    EXPECT_TRUE(stored("Enabled"));
    EXPECT_FALSE(stored("IconType"));

    // Reading Enabled before IconType gives back that choice; a stored IconType then overrides it.
    FXIconSelect read(nullptr);
    // Enabling a new object picks SegoeIcon, which is also the declared default of IconType; that
    // is why IconType may be left out of the file.
    vcl::SetPropValue(read, "Enabled", std::string("True"));
    EXPECT_EQ(read.GetIconType(), FXIconType::SegoeIcon);
    FXIconSelect readImage(nullptr);
    vcl::SetPropValue(readImage, "Enabled", std::string("True"));
    vcl::SetPropValue(readImage, "IconType", std::string("Image"));
    EXPECT_EQ(readImage.GetIconType(), FXIconType::Image);
    EXPECT_TRUE(readImage.GetEnabled());

    FXSideValues sides(nullptr);
    for (const vcl::TPropInfo* p : vcl::GetPropList(sides, vcl::TTypeKinds{vcl::tkInteger}))
        EXPECT_FALSE(vcl::IsStoredProp(sides, *p)) << p->Name;
}

// While the owner is built from designed values, the sub-object still reports each value: the
// owner's handler decides (it copies margins into its layout, and holds back redraws).
TEST(FormReading, DesignedValuesReachTheOwnersHandler) {
    auto owner = vcl::Make<vcl::TComponent>();
    FXSideValues margins(owner.get());
    std::vector<bool> readingAtChange;
    int copiedLeft = 0;
    margins.OnChange = [&](vcl::TObject* sender) {
        auto* values = static_cast<FXSideValues*>(sender);
        // The cast holds because the margins were created with a TComponent as owner.
        readingAtChange.push_back(static_cast<vcl::TComponent*>(values->Owner())->IsReading());
        copiedLeft = values->AbsoluteLeft();
    };
    // The handler runs once for each value, while the owner still reads: left is 5 after Around
    // and 5 + 2 = 7 after Left, so the last call sees both values.
    vcl::ReadComponent(owner.get(), [&] {
        vcl::SetOrdProp(margins, "Around", 5);
        vcl::SetOrdProp(margins, "Left", 2);
    });
    EXPECT_EQ(readingAtChange, (std::vector<bool>{true, true}));
    EXPECT_EQ(copiedLeft, 7);
    EXPECT_EQ(margins.Owner(), owner.get());
}

} // namespace
