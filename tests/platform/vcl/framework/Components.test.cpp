/*
 * Checks the life of components and the property tables that describe them. The first half uses
 * probes that write their destruction and loading to a shared log, so ownership, removal notices,
 * naming and the reading bracket can be judged by the order of entries. A test points the log at
 * its own vector and must detach it before that vector goes. The second half declares small
 * classes whose tables chain to their base's, then finds, reads and writes properties by name or
 * dotted path. Initial field values match the declared defaults, on which the check of what is
 * stored depends.
 */
#include "platform/vcl/Classes.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vcl;

namespace {

// Probes write only while this points to a vector. The vector is a local of the test, so a test
// that sets the pointer clears it again before returning.
std::vector<std::string>* Log = nullptr;

class TProbe : public TComponent {
public:
    explicit TProbe(TComponent* owner, std::string label = "") : TComponent(owner), Label(std::move(label)) {}
    // The entry is written in the destructor's body, which runs before the base destructor frees
    // the owned components. An owner therefore appears in the log ahead of what it owns.
    ~TProbe() override {
        if (Log)
            Log->push_back("free " + Label);
    }
    // The flag lets a test see that Create calls this once the constructor is done.
    void AfterConstruction() override { Constructed = true; }
    // The suffix " reading" appears if Loaded runs while the component is still being read. The
    // expected log has no such suffix, which proves the order.
    void Loaded() override {
        TComponent::Loaded();
        if (Log)
            Log->push_back("loaded " + Label + (IsReading() ? " reading" : ""));
    }
    // This pointer does not own its target, and Notification clears it when the target goes.
    TComponent* Watched = nullptr;
    bool Constructed = false;
    std::string Label;

protected:
    // Removal notices arrive for other components too, so the pointer is dropped only if it is the
    // watched one that leaves.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == Watched)
            Watched = nullptr;
    }
};

} // namespace

TEST(ComponentTest, OwnerDeletesOwnedInReverseOrderAndKeepsIndices) {
    std::vector<std::string> log;
    Log = &log;
    {
        // The inner block destroys the root while the log is still attached, so its entries are
        // recorded.
        auto root = Make<TProbe>("root");
        auto* a = Create<TProbe>(root.get(), "a");
        auto* b = Create<TProbe>(root.get(), "b");
        auto* c = Create<TProbe>(root.get(), "c");
        EXPECT_TRUE(a->Constructed);
        EXPECT_EQ(root->ComponentCount(), 3);
        EXPECT_EQ(c->ComponentIndex(), 2);
        // Moving c to the front gives the order c, a, b. Once b is deleted, c and a remain, and
        // freeing from the end takes a first and then c.
        c->SetComponentIndex(0);
        EXPECT_EQ(root->Components(0), c);
        EXPECT_EQ(a->ComponentIndex(), 1);
        delete b; // an owned component freed by hand leaves its owner's list
        EXPECT_EQ(root->ComponentCount(), 2);
        // Two components are left, so 2 is the first index out of range.
        EXPECT_THROW(root->Components(2), rtl::EArgumentOutOfRangeException);
    }
    Log = nullptr;
    // The owner's own destructor body runs first; then its components go, last first.
    EXPECT_EQ(log, (std::vector<std::string>{"free b", "free root", "free a", "free c"}));
}

TEST(ComponentTest, FreeNotificationClearsReferencesAcrossOwners) {
    auto ownerA = Make<TProbe>();
    auto ownerB = Make<TProbe>();
    auto* watcher = Create<TProbe>(ownerA.get());
    auto* target = Create<TProbe>(ownerB.get());
    watcher->Watched = target;
    // The two have different owners, so the watcher has to ask for the notice itself. Without this
    // call Watched would keep pointing to freed memory.
    watcher->FreeNotification(target);
    delete target;
    EXPECT_EQ(watcher->Watched, nullptr);

    // Siblings hear of each other's removal through the owner without asking.
    auto* sibling = Create<TProbe>(ownerA.get());
    watcher->Watched = sibling;
    delete sibling;
    EXPECT_EQ(watcher->Watched, nullptr);

    // A watcher freed first is no longer told anything (no dangling call).
    auto* target2 = Create<TProbe>(ownerB.get());
    auto* watcher2 = Create<TProbe>(ownerA.get());
    watcher2->FreeNotification(target2);
    // Freeing the watcher must also remove it from the target's list, or deleting the target would
    // call into a dead object.
    delete watcher2;
    delete target2;
}

TEST(ComponentTest, NamesAreIdentifiersUniqueAmongSiblings) {
    auto root = Make<TProbe>();
    auto* a = Create<TProbe>(root.get());
    auto* b = Create<TProbe>(root.get());
    a->SetName("Button1");
    EXPECT_EQ(root->FindComponent("button1"), a);
    // Names are compared without regard to case, so this clashes with Button1. The next two names
    // fail as identifiers: one starts with a digit, the other contains a space.
    EXPECT_THROW(b->SetName("BUTTON1"), EComponentError);
    EXPECT_THROW(b->SetName("1st"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    b->SetName("Button2");
    a->SetName("button1"); // the same name in another case is a rename of itself
    EXPECT_EQ(a->Name(), "button1");
    // Create needs an owner, because its result is a plain pointer that only an owner would free;
    // Make is the way to build a root.
    EXPECT_THROW(Create<TProbe>(nullptr), EComponentError);
}

TEST(ComponentTest, ReadingBracketRunsLoadedDepthFirstAfterReading) {
    std::vector<std::string> log;
    Log = &log;
    auto root = Make<TProbe>("root");
    TProbe* child = nullptr;
    // The callback stands for the reading itself. Components created inside it under an owner that
    // is being read take on the reading and loading states, and both are cleared when the call
    // ends.
    ReadComponent(root.get(), [&] {
        EXPECT_TRUE(root->ComponentState().Contains(csReading));
        child = Create<TProbe>(root.get(), "child");
        Create<TProbe>(child, "grandchild");
        EXPECT_TRUE(child->IsReading());
        EXPECT_TRUE(child->IsLoading());
        EXPECT_FALSE(child->ComponentState().Contains(csDesigning));
    });
    EXPECT_FALSE(child->IsReading());
    EXPECT_FALSE(child->IsLoading());
    // Owned components finish before their owner, so Loaded of the root can count on everything
    // below it being ready.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded grandchild", "loaded child", "loaded root"}));
    // The log is detached before the root is freed, so the destructors add no entries to it.
    Log = nullptr;
    root.reset();
}

// ---- property tables ----

namespace {

enum class TKind { kNone, kSmall, kLarge };

// Both properties are declared without a default. The class serves as the nested object that paths
// such as "Margins.Left" lead into.
class TSides : public TPersistent {
public:
    const TClassInfo& ClassInfo() const override {
        static const TClassInfo info{"TSides",
                                     &TPersistent::ClassInfo(),
                                     {props::Integer("Left", &TSides::Left, &TSides::SetLeft),
                                      props::Integer("Top", &TSides::Top, &TSides::SetTop)}};
        return info;
    }
    int Left() const { return FLeft; }
    void SetLeft(int v) { FLeft = v; }
    int Top() const { return FTop; }
    void SetTop(int v) { FTop = v; }

private:
    int FLeft = 0, FTop = 0;
};

class TBase : public TComponent {
public:
    using TComponent::TComponent;
    const TClassInfo& ClassInfo() const override {
        // The names of Kind stand in the order of the enum's values. Opacity passes "Single" as
        // its type name, and Summary has a null setter, which makes it read-only.
        static const TClassInfo info{
            "TBase",
            &TComponent::ClassInfo(),
            {props::String("Title", &TBase::Title, &TBase::SetTitle),
             props::Boolean("Active", &TBase::Active, &TBase::SetActive, false),
             props::Color("Color", &TBase::Color, &TBase::SetColor, 0xFFFFFF),
             props::Enum("Kind", "TKind", {"kNone", "kSmall", "kLarge"}, &TBase::Kind, &TBase::SetKind,
                         TKind::kNone),
             props::Float("Opacity", &TBase::Opacity, &TBase::SetOpacity, "Single"),
             props::Object("Margins", "TSides", &TBase::Margins),
             props::String("Summary", &TBase::Summary,
                           static_cast<void (TBase::*)(const std::string&)>(nullptr))}};
        return info;
    }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& v) { FTitle = v; }
    // The text is built on each call and so returned by value, unlike Title, which refers to a
    // field.
    std::string Summary() const { return FTitle + "!"; }
    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; }
    TKind Kind() const { return FKind; }
    void SetKind(TKind v) { FKind = v; }
    float Opacity() const { return FOpacity; }
    void SetOpacity(float v) { FOpacity = v; }
    TSides* Margins() const { return &FMargins; }

private:
    std::string FTitle;
    bool FActive = false;
    // The same value as the default declared for Color, so an untouched object counts as having
    // nothing to store.
    TColor FColor = 0xFFFFFF;
    TKind FKind = TKind::kNone;
    float FOpacity = 1;
    // Mutable, because the const getter hands out a pointer through which the sides are changed.
    mutable TSides FMargins;
};

class TDerived : public TBase {
public:
    using TBase::TBase;
    const TClassInfo& ClassInfo() const override {
        // The link to TBase's table makes the inherited properties visible here; only the two new
        // ones are listed.
        static const TClassInfo info{"TDerived",
                                     &TBase::ClassInfo(),
                                     {props::String("Caption", &TDerived::Caption, &TDerived::SetCaption),
                                      props::Integer("Count", &TDerived::Count, &TDerived::SetCount, 5)}};
        return info;
    }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }

private:
    std::string FCaption;
    int FCount = 5;
};

std::vector<std::string> Names(const std::vector<const TPropInfo*>& list) {
    std::vector<std::string> names;
    for (const TPropInfo* p : list)
        names.push_back(p->Name);
    return names;
}

} // namespace

TEST(PropertyTableTest, ListsAreChainedToTheBaseAndSortedByName) {
    auto d = Make<TDerived>();
    EXPECT_STREQ(d->ClassName(), "TDerived");
    // The list mixes three classes: Caption is from TDerived, Summary and Title from TBase, and
    // Name from TComponent. Read-only properties are included.
    EXPECT_EQ(Names(GetPropList(*d, {tkString})),
              (std::vector<std::string>{"Caption", "Name", "Summary", "Title"}));
    // A colour counts as an integer here, while the boolean Active and the enumeration Kind are
    // left out although they too are ordinal.
    EXPECT_EQ(Names(GetPropList(*d, {tkInteger, tkInt64})),
              (std::vector<std::string>{"Color", "Count", "Tag"}));
    EXPECT_EQ(GetPropInfo(*d, "color")->TypeName, "TColor");
    EXPECT_FALSE(GetPropInfo(*d, "Summary")->HasSetter());
    EXPECT_TRUE(GetPropInfo(*d, "Title")->HasSetter());
    EXPECT_TRUE(IsPublishedProp(*d, "Margins"));
    EXPECT_FALSE(IsPublishedProp(*d, "Margin"));
}

TEST(PropertyTableTest, ReadsAndWritesByNameAndPath) {
    auto d = Make<TDerived>();
    SetStrProp(*d, "Caption", "Hello");
    // The part before the dot finds the object and the rest is looked up in that object's own
    // table.
    SetOrdProp(*d, "Margins.Left", 12);
    // A text given to an enumeration or a boolean is matched with its names, so "kLarge" becomes
    // the third value.
    SetPropValue(*d, "Kind", std::string("kLarge"));
    SetPropValue(*d, "Active", std::string("True"));
    // The property is a float, and 0.5 is exact in it, so it can be compared as a double
    // afterwards.
    SetFloatProp(*d, "Opacity", 0.5);
    SetPropValue(*d, "margins.top", int64_t(7));
    EXPECT_EQ(d->Caption(), "Hello");
    EXPECT_EQ(d->Margins()->Left(), 12);
    EXPECT_EQ(GetOrdProp(*d, "Margins.Top"), 7);
    EXPECT_EQ(d->Kind(), TKind::kLarge);
    EXPECT_EQ(GetEnumProp(*d, "Kind"), "kLarge");
    EXPECT_EQ(std::get<std::string>(GetPropValue(*d, "Active")), "True");
    EXPECT_DOUBLE_EQ(GetFloatProp(*d, "Opacity"), 0.5);
    EXPECT_EQ(GetObjectProp(*d, "Margins"), d->Margins());

    EXPECT_THROW(SetOrdProp(*d, "Margins.Width", 1), rtl::EPropertyError);
    EXPECT_THROW(GetStrProp(*d, "Missing"), rtl::EPropertyError);
    EXPECT_THROW(SetStrProp(*d, "Summary", "x"), rtl::EPropertyError);
    EXPECT_THROW(GetStrProp(*d, "Count"), rtl::EPropertyError);
    // The property exists and only the value is wrong, which is why this raises a conversion error
    // and not a property error.
    EXPECT_THROW(SetEnumProp(*d, "Kind", "kHuge"), rtl::EConvertError);
    // Caption is a text and not an object, so the path cannot go on past it.
    EXPECT_THROW(SetOrdProp(*d, "Caption.Left", 1), rtl::EPropertyError);
}

TEST(PropertyTableTest, DeclaredDefaultsDecideWhatIsStored) {
    auto d = Make<TDerived>();
    const TPropInfo* count = GetPropInfo(*d, "Count");
    const TPropInfo* title = GetPropInfo(*d, "Title");
    // Count starts at 5, its declared default, and is not stored; 6 differs and is.
    EXPECT_FALSE(IsStoredProp(*d, *count));
    d->SetCount(6);
    EXPECT_TRUE(IsStoredProp(*d, *count));
    EXPECT_TRUE(IsStoredProp(*d, *title)); // strings carry no default
    // Color still has its initial 0xFFFFFF, which equals the declared default.
    EXPECT_FALSE(IsStoredProp(*d, *GetPropInfo(*d, "Color")));
}
