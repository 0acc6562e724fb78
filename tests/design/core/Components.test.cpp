/*
 * Tests the theme broadcast between owned components and two integer helpers. A Recorder logs its
 * name to the shared Calls list when its theme is applied, so the order of the list shows the path
 * UpdateTheme takes from an owner down through what it owns. The list outlives a test, so the
 * fixture empties it before each one.
 */
#include "design/core/Lumo.Components.h"
#include "design/core/Lumo.Math.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace Lumo;

namespace {

std::vector<std::string> Calls;

// A component that records its theme calls under its name.
class Recorder : public FXComponent {
public:
    Recorder(vcl::TComponent* AOwner, std::string AName) : FXComponent(AOwner), Label(std::move(AName)) {}
    void ApplyTheme() override { Calls.push_back(Label); }
    void UpdateTheme(bool UpdateChildren) override {
        if (OnUpdate)
            OnUpdate();
        // The hook runs before the base call, so whatever it changes happens before this
        // component's own name is logged.
        FXComponent::UpdateTheme(UpdateChildren);
    }
    std::string Label;
    std::function<void()> OnUpdate;
};

class ComponentTheme : public ::testing::Test {
protected:
    void SetUp() override { Calls.clear(); }
    vcl::TOwned<Recorder> Root = vcl::Make<Recorder>("root");
};

TEST_F(ComponentTheme, ApplyThemeAlwaysThenOwnedThemedComponentsInOwnerOrder) {
    auto* first = vcl::Create<Recorder>(Root.get(), "first");
    vcl::Create<vcl::TComponent>(Root.get()); // not themed: skipped
    vcl::Create<Recorder>(first, "grandchild");
    vcl::Create<Recorder>(Root.get(), "second");

    Root->UpdateTheme(false);
    // With false the call stops at the component itself and owned ones get nothing.
    EXPECT_EQ(Calls, (std::vector<std::string>{"root"}));
    Calls.clear();
    Root->UpdateTheme(true);
    EXPECT_EQ(Calls, (std::vector<std::string>{"root", "first", "grandchild", "second"}));

    // Through the interface, as a form or the theme manager calls it.
    Calls.clear();
    static_cast<IFXComponent*>(first)->UpdateTheme(true);
    EXPECT_EQ(Calls, (std::vector<std::string>{"first", "grandchild"}));
    // The count takes in the unthemed component the broadcast skips, but not the grandchild, which
    // belongs to first.
    EXPECT_EQ(Root->GetChildComponents().size(), 3u);
    EXPECT_EQ(Root->GetChildComponents()[0], first);
}

TEST_F(ComponentTheme, AComponentFreedDuringTheBroadcastIsNotCalled) {
    auto* first = vcl::Create<Recorder>(Root.get(), "first");
    auto* second = vcl::Create<Recorder>(Root.get(), "second");
    vcl::Create<Recorder>(Root.get(), "third");
    // The free happens while Root's broadcast is under way, so a plain list of pointers taken
    // beforehand would still hold second.
    first->OnUpdate = [second] { vcl::Free(second); };
    Root->UpdateTheme(true);
    EXPECT_EQ(Calls, (std::vector<std::string>{"root", "first", "third"}));
}

TEST_F(ComponentTheme, StateTestsAndPublishedTable) {
    EXPECT_FALSE(Root->IsDesigning());
    EXPECT_FALSE(Root->IsReading());
    vcl::ReadComponent(Root.get(), [&] { EXPECT_TRUE(Root->IsReading()); });
    EXPECT_STREQ(Root->ClassName(), "FXComponent");
    EXPECT_TRUE(vcl::IsPublishedProp(*Root, "Name"));
}

TEST(LumoMath, ZeroPaddedIntAndWithinTolerance) {
    struct Pad {
        int Value, Width;
        const char* Expected;
    };
    // Width counts digits and leaves out the sign: -5 at width 3 gives three digits after the
    // minus. A width too small, zero or negative never cuts digits off.
    const Pad pads[] = {{7, 3, "007"},
                        {1234, 2, "1234"},
                        {-5, 3, "-005"},
                        {0, 0, "0"},
                        {0, 2, "00"},
                        {-12, 1, "-12"},
                        {5, -3, "5"},
                        {INT_MIN, 12, "-002147483648"},
                        {INT_MAX, 0, "2147483647"}};
    for (const Pad& p : pads)
        EXPECT_EQ(ZeroPaddedInt(p.Value, p.Width), p.Expected) << p.Value << " " << p.Width;

    struct Near {
        int A, B;
        double Tolerance;
        bool Expected;
    };
    // The limit is inclusive, and a negative tolerance rejects even equal numbers. The last case
    // has a difference of 4294967295, which does not fit an int, so the subtraction needs a wider
    // type.
    const Near nears[] = {
        {12, 10, 2, true}, {13, 10, 2, false},   {8, 10, 2, true},    {7, 10, 2, false},
        {10, 10, 0, true}, {11, 10, 0.5, false}, {10, 10, -1, false}, {INT_MAX, INT_MIN, 5e9, true}};
    for (const Near& n : nears)
        EXPECT_EQ(WithinTolerance(n.A, n.B, n.Tolerance), n.Expected)
            << n.A << " " << n.B << " " << n.Tolerance;
}

} // namespace
