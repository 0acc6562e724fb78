// Component streams: round trips of every property kind, nested objects, a list kept as a binary
// value (empty and with nested items, each read by its own buffered reader), children, the class
// registry, and damaged streams, which raise read errors and never crash.

#include "platform/vcl/Streaming.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vcl;

namespace {

enum class TFruit { frApple, frPear, frPlum };
using enum TFruit;
using TFruits = TSet<TFruit>;
// The names stand in the order of the enum's values, because a value is turned into its name by
// position: frPear is 1 and finds the second entry. A new enumerator needs its name at the same
// place.
const std::vector<std::string> FruitNames{"frApple", "frPear", "frPlum"};

// The list and the item need each other: the list stores item pointers and each item holds a list.
// The list's methods that create or stream items are therefore defined after TItem.
class TItem;

// An item list that streams as one binary value: the count, then one component stream per item.
class TItemList : public TPersistent {
public:
    // The reference is to the component that holds the list, and new items are given to it as
    // their owner. The list is a member of that component, so the reference lives long enough.
    explicit TItemList(TComponent& owner) : FOwner(owner) {}
    // A function-local static builds the table once, on first use. The pointer to the base's table
    // chains the classes together, so inherited properties are found too.
    const TClassInfo& ClassInfo() const override {
        static const TClassInfo info{"TItemList", &TPersistent::ClassInfo(), {}};
        return info;
    }
    // The two callbacks handle the raw bytes of the value, and the final true says there is data
    // to write in any case. An empty list is thus still written, as a count of 0.
    void DefineProperties(TFiler& filer) override {
        filer.DefineBinaryProperty(
            "Item", [this](rtl::TStream& s) { ReadItems(s); }, [this](rtl::TStream& s) { WriteItems(s); },
            true);
    }
    // These pointers do not own the items; the component behind FOwner does. Deleting an item by
    // hand would leave its pointer in here.
    std::vector<TItem*> Items;
    TItem* Add();

private:
    void WriteItems(rtl::TStream& stream);
    void ReadItems(rtl::TStream& stream);
    TComponent& FOwner;
};

// An item contains a list whose items are again TItem, so menus nest to any depth. Items are owned
// by their parent item but reach the stream through the list value, not as children.
class TItem : public TComponent {
public:
    explicit TItem(TComponent* owner) : TComponent(owner), FItems(*this) {}
    const TClassInfo& ClassInfo() const override {
        using C = TItem;
        using namespace props;
        // Text declares no default and is written even when empty, while Checked is written only
        // when true. Items has no setter: its contents are read into the list that is already
        // there.
        static const TClassInfo info{"TItem",
                                     &TComponent::ClassInfo(),
                                     {String("Text", &C::Text, &C::SetText),
                                      Boolean("Checked", &C::Checked, &C::SetChecked, false),
                                      Object("Items", "TItemList", &C::ItemList)}};
        return info;
    }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& value) { FText = value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool value) { FChecked = value; }
    // The property table calls a const getter, yet a reader has to fill the list it gets back,
    // hence the cast.
    TItemList* ItemList() const { return const_cast<TItemList*>(&FItems); }
    TItemList& Items() { return FItems; }
    // The base method runs first and the call is then counted, so a test can tell one call from a
    // repeated one.
    void Loaded() override {
        TComponent::Loaded();
        ++LoadedCount;
    }
    int LoadedCount = 0;

private:
    std::string FText;
    bool FChecked = false;
    TItemList FItems;
};

// The new item is owned by the component that holds the list. Fill and ReadItems both come through
// here, so built items and read items get the same kind of owner.
TItem* TItemList::Add() {
    Items.push_back(Create<TItem>(&FOwner));
    return Items.back();
}

// The count goes out as four bytes, lowest first, whatever the machine's own byte order: 3 becomes
// 03 00 00 00. ReadItems must be changed together with this layout.
void TItemList::WriteItems(rtl::TStream& stream) {
    const int32_t count = static_cast<int32_t>(Items.size());
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(uint32_t(count) >> (8 * i));
    stream.WriteBuffer(bytes, 4);
    for (TItem* item : Items) {
        // Each item gets a writer and a signature of its own, which makes it a complete component
        // stream. The writer ends with the loop pass, before the next one starts on the same
        // stream.
        TWriter writer(stream);
        writer.WriteSignature();
        writer.WriteComponent(item);
    }
}

// This reverses WriteItems and recurses through ReadComponent when an item has a list of its own.
// Items are added to what the list already holds; nothing is cleared first.
void TItemList::ReadItems(rtl::TStream& stream) {
    uint8_t bytes[4];
    stream.ReadBuffer(bytes, 4);
    // The top byte is widened to unsigned before the shift, since shifting a value of 0x80 or more
    // by 24 would not fit an int. Bytes FF FF FF FF give -1, which the next check turns into a
    // read error.
    const int32_t count = int32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    if (count < 0)
        throw rtl::EReadError("Invalid item count");
    // No memory is reserved from the count. If it is larger than the data, the loop ends with a
    // read error at the first item that is not there.
    for (int32_t i = 0; i < count; ++i) {
        // The item joins the list before it is read. If reading raises, the half-read item stays
        // in the list and is freed by its owner.
        TItem* item = Add();
        // A reader may take up to 4096 bytes ahead, well into the next item. It lives for one loop
        // pass only and hands back the unused bytes when it ends, so that the next reader starts
        // at the right place.
        TReader reader(stream, 4096);
        reader.ReadSignature();
        reader.ReadComponent(item);
    }
}

// Sub-object with properties of its own.
class TOptions : public TPersistent {
public:
    // Depth is the only property and its default is 0, so an untouched TOptions adds nothing to
    // the stream of the component that holds it.
    const TClassInfo& ClassInfo() const override {
        static const TClassInfo info{"TOptions",
                                     &TPersistent::ClassInfo(),
                                     {props::Integer("Depth", &TOptions::Depth, &TOptions::SetDepth, 0)}};
        return info;
    }
    int Depth() const { return FDepth; }
    void SetDepth(int value) { FDepth = value; }

private:
    int FDepth = 0;
};

// A component with a published property of every kind.
class TSample : public TComponent {
public:
    explicit TSample(TComponent* owner) : TComponent(owner) {}
    const TClassInfo& ClassInfo() const override {
        using C = TSample;
        using namespace props;
        // Text, Colour and Ratio declare no default and are always written. Flag and On are both
        // booleans with opposite defaults, so that leaving out a value is tested in either
        // direction. ReadOnly has a null setter and OnChange is an event.
        static const TClassInfo info{
            "TSample",
            &TComponent::ClassInfo(),
            {String("Text", &C::Text, &C::SetText), Integer("Count", &C::Count, &C::SetCount, 0),
             Integer("Big", &C::Big, &C::SetBig, 0), Integer("Unsigned", &C::Unsigned, &C::SetUnsigned, 0),
             Boolean("Flag", &C::Flag, &C::SetFlag, false), Boolean("On", &C::On, &C::SetOn, true),
             Enum("Fruit", "TFruit", FruitNames, &C::Fruit, &C::SetFruit, frApple),
             Set("Basket", "TFruits", FruitNames, &C::Basket, &C::SetBasket, TFruits{}),
             Color("Colour", &C::Colour, &C::SetColour), Float("Ratio", &C::Ratio, &C::SetRatio),
             Integer("ReadOnly", &C::ReadOnly, static_cast<void (C::*)(int)>(nullptr), 0),
             Object("Options", "TOptions", &C::Options), Event("OnChange")}};
        return info;
    }
    // The initial values must equal the defaults declared in the table. A value at its default is
    // left out of the stream, and a reader gets it back only because a fresh component starts with
    // it: On needs true here, and Count needs 0.
    std::string FText;
    int FCount = 0;
    int64_t FBig = 0;
    uint32_t FUnsigned = 0;
    bool FFlag = false, FOn = true;
    TFruit FFruit = frApple;
    TFruits FBasket;
    TColor FColour = clBtnFace;
    double FRatio = 0;
    // The object is mutable because its const getter returns a pointer through which the reader
    // writes.
    mutable TOptions FOptions;

    const std::string& Text() const { return FText; }
    void SetText(const std::string& v) { FText = v; }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    uint32_t Unsigned() const { return FUnsigned; }
    void SetUnsigned(uint32_t v) { FUnsigned = v; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool v) { FFlag = v; }
    bool On() const { return FOn; }
    void SetOn(bool v) { FOn = v; }
    TFruit Fruit() const { return FFruit; }
    void SetFruit(TFruit v) { FFruit = v; }
    TFruits Basket() const { return FBasket; }
    void SetBasket(TFruits v) { FBasket = v; }
    TColor Colour() const { return FColour; }
    void SetColour(TColor v) { FColour = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    // The value 7 differs from the declared default of 0, so a comparison with the default would
    // not keep it out of the stream. It is left out because there is no setter.
    int ReadOnly() const { return 7; }
    TOptions* Options() const { return &FOptions; }
};

// A container whose owned components are its stream children.
class TBox : public TComponent {
public:
    explicit TBox(TComponent* owner) : TComponent(owner) {}
    const TClassInfo& ClassInfo() const override {
        static const TClassInfo info{"TBox", &TComponent::ClassInfo(), {}};
        return info;
    }
    // Every owned component is reported, without regard to the second argument. ComponentList
    // holds them in owner order, which becomes their order in the stream.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const override {
        for (TComponent* c : ComponentList())
            proc(c);
    }
};

std::string Written(TComponent* component) {
    rtl::TMemoryStream stream;
    WriteComponentToStream(stream, component);
    return stream.Bytes();
}

// Reads bytes into a fresh component of class T; rethrows what reading raised.
template <class T> TOwned<T> ReadInto(const std::string& bytes) {
    // The new component has no owner, so a name in the stream cannot clash with a sibling. If
    // reading raises, the component is freed on the way out.
    auto made = Make<T>();
    rtl::TMemoryStream stream(bytes);
    ReadComponentFromStream(stream, made.get());
    return made;
}

// The class registry is shared by the whole process, so each test adds its classes and takes them
// out again. One test removes TSample itself, and TearDown then meets a name that is already gone.
class StreamingTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterClass<TSample>("TSample");
        RegisterClass<TItem>("TItem");
        RegisterClass<TBox>("TBox");
    }
    void TearDown() override {
        UnRegisterClass("TSample");
        UnRegisterClass("TItem");
        UnRegisterClass("TBox");
    }
};

// Each level has one child fewer than the one above, which ends the recursion. With 3 children
// there are 3 + 3 * 2 + 3 * 2 * 1 = 15 items below the root, with texts such as "Menu.2.1.0".
// Checked is true where the number of children is odd, so both values occur.
void Fill(TItem* item, const std::string& text, int children) {
    item->SetText(text);
    item->SetChecked(children % 2 == 1);
    for (int i = 0; i < children; ++i)
        Fill(item->Items().Add(), text + "." + std::to_string(i), children - 1);
}

void ExpectSame(TItem* a, TItem* b) {
    EXPECT_EQ(a->Text(), b->Text());
    EXPECT_EQ(a->Checked(), b->Checked());
    EXPECT_EQ(a->Name(), b->Name());
    // The sizes are asserted because the loop indexes both lists. The assert ends only this call;
    // callers further up the recursion go on with their next items.
    ASSERT_EQ(a->Items().Items.size(), b->Items().Items.size()) << a->Text();
    for (size_t i = 0; i < a->Items().Items.size(); ++i) {
        EXPECT_EQ(b->Items().Items[i]->Owner(), b) << "items belong to their list's owner";
        ExpectSame(a->Items().Items[i], b->Items().Items[i]);
    }
}

} // namespace

TEST_F(StreamingTest, EveryPropertyKindComesBackAsWritten) {
    // Each case moves one property away from its default, because a value left at its default
    // would not pass through the stream at all. The numbers need growing widths: -5 fits one byte,
    // 1000 two, INT32_MIN four and INT64_MAX eight. 4000000000 is above the signed 32-bit limit
    // and would turn negative there. The long text exceeds 65535, the largest length that two
    // bytes can hold.
    struct Case {
        const char* What;
        std::function<void(TSample&)> Set;
        std::function<bool(const TSample&)> Same;
    } cases[] = {
        {"text with UTF-8", [](TSample& s) { s.SetText("Grüße, \"quoted\"\n"); },
         [](const TSample& s) { return s.Text() == "Grüße, \"quoted\"\n"; }},
        {"long text", [](TSample& s) { s.SetText(std::string(70000, 'x')); },
         [](const TSample& s) { return s.Text() == std::string(70000, 'x'); }},
        {"small integer", [](TSample& s) { s.SetCount(-5); },
         [](const TSample& s) { return s.Count() == -5; }},
        {"16-bit integer", [](TSample& s) { s.SetCount(1000); },
         [](const TSample& s) { return s.Count() == 1000; }},
        {"32-bit integer", [](TSample& s) { s.SetCount(INT32_MIN); },
         [](const TSample& s) { return s.Count() == INT32_MIN; }},
        {"64-bit integer", [](TSample& s) { s.SetBig(INT64_MAX); },
         [](const TSample& s) { return s.Big() == INT64_MAX; }},
        {"unsigned 32-bit", [](TSample& s) { s.SetUnsigned(4000000000u); },
         [](const TSample& s) { return s.Unsigned() == 4000000000u; }},
        {"boolean on", [](TSample& s) { s.SetFlag(true); }, [](const TSample& s) { return s.Flag(); }},
        {"boolean off against a default of on", [](TSample& s) { s.SetOn(false); },
         [](const TSample& s) { return !s.On(); }},
        {"enumeration", [](TSample& s) { s.SetFruit(frPlum); },
         [](const TSample& s) { return s.Fruit() == frPlum; }},
        {"set",
         [](TSample& s) {
             s.SetBasket({frApple, frPlum});
         },
         [](const TSample& s) {
             return s.Basket() == TFruits{frApple, frPlum};
         }},
        {"system colour", [](TSample& s) { s.SetColour(clHighlight); },
         [](const TSample& s) { return s.Colour() == clHighlight; }},
        {"plain colour", [](TSample& s) { s.SetColour(0x123456); },
         [](const TSample& s) { return s.Colour() == 0x123456; }},
        {"float", [](TSample& s) { s.SetRatio(-1.0 / 3); },
         [](const TSample& s) { return s.Ratio() == -1.0 / 3; }},
        {"nested object", [](TSample& s) { s.Options()->SetDepth(42); },
         [](const TSample& s) { return s.Options()->Depth() == 42; }},
        {"name and tag",
         [](TSample& s) {
             s.SetName("Sample1");
             s.SetTag(99);
         },
         [](const TSample& s) { return s.Name() == "Sample1" && s.Tag() == 99; }},
    };
    for (const Case& c : cases) {
        // Source and copy are new for each case, so a value cannot be left over from the case
        // before.
        auto source = Make<TSample>();
        c.Set(*source);
        auto copy = ReadInto<TSample>(Written(source.get()));
        EXPECT_TRUE(c.Same(*copy)) << c.What;
        // Both flags have to be down once the read has ended; a copy that still seemed to be
        // loading would keep behaving as half built.
        EXPECT_FALSE(copy->IsReading()) << c.What;
        EXPECT_FALSE(copy->IsLoading()) << c.What << ": Loaded ran";
    }
}

TEST_F(StreamingTest, DefaultsAreLeftOutAndTheStreamHasItsShape) {
    auto sample = Make<TSample>();
    // The name is a single letter so that the offsets below are easy to follow: signature at 0 to
    // 3, class length and name at 4 to 11, component name at 12 and 13.
    sample->SetName("S");
    const std::string bytes = Written(sample.get());
    // Signature, class, name, then only the values without default: Colour, Ratio, Text.
    EXPECT_EQ(bytes.substr(0, 4), "TPF0");
    // The explicit length of 8 is one length byte plus the seven letters of TSample.
    EXPECT_EQ(bytes.substr(4, 8), std::string("\x07TSample", 8));
    EXPECT_EQ(bytes.substr(12, 2), std::string("\x01S", 2));
    EXPECT_EQ(bytes.find("Count"), std::string::npos);
    EXPECT_EQ(bytes.find("ReadOnly"), std::string::npos);
    EXPECT_EQ(bytes.find("OnChange"), std::string::npos);
    // A nested property is stored under its full path, so this is the text to look for. Depth is
    // 0, its default, and is left out.
    EXPECT_EQ(bytes.find("Options.Depth"), std::string::npos);
    EXPECT_NE(bytes.find("Colour"), std::string::npos);
    // One zero closes the property list and the other the list of children. Both are there even
    // when a component has neither.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\0\0", 2)) << "end of properties and children";
}

TEST_F(StreamingTest, AnItemListRoundTripsEmptyAndWithNestedItems) {
    // Zero children gives the empty list, one gives a single level, and three gives lists within
    // lists within lists.
    for (int children : {0, 1, 3}) {
        auto owner = Make<TBox>();
        auto* menu = Create<TItem>(owner.get());
        Fill(menu, "Menu", children);
        const std::string bytes = Written(menu);
        if (children == 0) {
            // An empty list is the count 0 alone.
            const std::string value = std::string("\x0AItems.Item\x0A\x04\0\0\0\0\0\0\0", 18);
            // The first 0x0A is the length of the ten-letter name Items.Item, while the second is
            // the type byte of a binary value. The four bytes after that are the value's length,
            // lowest first.
            EXPECT_NE(bytes.find(value), std::string::npos);
        }
        // The copy gets an owner because Create does not accept null. Its own items are compared
        // against the copy, not against this box.
        auto copyOwner = Make<TBox>();
        auto* copy = Create<TItem>(copyOwner.get());
        rtl::TMemoryStream stream(bytes);
        ReadComponentFromStream(stream, copy);
        // A nested reader that kept some of its read-ahead, or gave back too much, would leave the
        // position somewhere else.
        EXPECT_EQ(stream.Position(), stream.Size()) << "every byte was used";
        ExpectSame(menu, copy);
        if (children == 3) {
            // This item is read by a reader that runs inside another item's reader. Loaded must
            // still run once for it, and not once for each reader around it.
            TItem* nested = copy->Items().Items[0]->Items().Items[0];
            EXPECT_EQ(nested->LoadedCount, 1);
            EXPECT_FALSE(nested->IsLoading());
        }
    }
}

TEST_F(StreamingTest, BufferedReadersGiveBackWhatTheyReadAhead) {
    // Items far larger and far smaller than the buffer, one after another in one value.
    auto owner = Make<TBox>();
    auto* menu = Create<TItem>(owner.get());
    // The texts come to 18110 bytes together. Large and tiny ones alternate, so items both
    // straddle a buffer of 4096 and share one. The letter depends on the length, which makes a
    // mix-up between items visible.
    for (size_t length : {10u, 5000u, 3u, 9000u, 4096u, 1u})
        menu->Items().Add()->SetText(std::string(length, 'a' + char(length % 26)));
    const std::string bytes = Written(menu);
    // Buffers of 1 and 7 bytes have to be refilled inside names and numbers. One of 100000 takes
    // in the whole stream at once, along with the bytes that follow it.
    for (int bufSize : {1, 7, 4096, 100000}) {
        auto copyOwner = Make<TBox>();
        auto* copy = Create<TItem>(copyOwner.get());
        rtl::TMemoryStream stream(bytes + "tail");
        {
            // The reader must be gone before the stream is used again, since its end is what gives
            // back the bytes read ahead. The inner block makes sure of that.
            TReader reader(stream, bufSize);
            // ReadRootComponent takes the signature as well, so ReadSignature is not called first
            // as it is in ReadItems.
            reader.ReadRootComponent(copy);
        }
        ExpectSame(menu, copy);
        // "tail" was inside the buffer at the largest size, so finding it here proves that the
        // surplus went back to the stream.
        EXPECT_EQ(stream.ReadRest(), "tail") << bufSize;
    }
}

TEST_F(StreamingTest, ChildrenAndRegisteredClassesAreCreated) {
    auto box = Make<TBox>();
    box->SetName("Box");
    auto* a = Create<TSample>(box.get());
    a->SetName("A");
    a->SetCount(3);
    auto* inner = Create<TBox>(box.get());
    inner->SetName("Inner");
    rtl::TMemoryStream stream;
    WriteComponentToStream(stream, box.get());

    // Writing leaves the position at the end, so the stream is wound back before each read.
    stream.SetPosition(0);
    // No component is handed in here: the root's class and those of its children are found in the
    // registry by the names in the stream.
    TOwned<TComponent> copy = MakeComponentFromStream(stream);
    ASSERT_NE(dynamic_cast<TBox*>(copy.get()), nullptr);
    EXPECT_EQ(copy->Name(), "Box");
    ASSERT_EQ(copy->ComponentCount(), 2);
    auto* copyA = dynamic_cast<TSample*>(copy->FindComponent("A"));
    ASSERT_NE(copyA, nullptr);
    EXPECT_EQ(copyA->Count(), 3);
    EXPECT_NE(dynamic_cast<TBox*>(copy->FindComponent("Inner")), nullptr);

    // With an owner; the registry ignores case.
    auto holder = Make<TBox>();
    stream.SetPosition(0);
    // The result is a plain pointer because the holder owns the new component and frees it.
    TComponent* owned = CreateComponentFromStream(stream, holder.get());
    EXPECT_EQ(owned->Owner(), holder.get());
    EXPECT_TRUE(static_cast<bool>(GetClass("tsample")));
    EXPECT_FALSE(static_cast<bool>(GetClass("TUnknown")));
    // GetClass answers an unknown name with an empty result, while FindClass raises.
    EXPECT_THROW(FindClass("TUnknown"), EClassNotFound);

    // Controls read inside a windowed control get it as their parent.
    RegisterClass<TPanel>("TPanel");
    auto outer = Make<TPanel>();
    auto* child = Create<TPanel>(outer.get());
    child->SetParent(outer.get());
    child->SetBounds(5, 6, 70, 80);
    rtl::TMemoryStream panels;
    TWriter writer(panels);
    writer.WriteSignature();
    writer.WriteComponent(outer.get());
    // TPanel lists no children of its own: write the child by hand inside the outer panel.
    std::string bytes = panels.Bytes();
    // The last byte is the zero that closes the children. It is taken off, the child goes in its
    // place and a new zero follows, so the child lies inside the outer panel.
    bytes.pop_back(); // the end of the children list
    rtl::TMemoryStream childBytes;
    // Only the root carries a signature, so the child is written without one. The temporary writer
    // is finished at the end of this statement, before the bytes are taken.
    TWriter(childBytes).WriteComponent(child);
    bytes += childBytes.Bytes() + std::string(1, '\0');
    rtl::TMemoryStream in(bytes);
    TOwned<TComponent> readPanels = MakeComponentFromStream(in);
    auto* readOuter = static_cast<TPanel*>(readPanels.get());
    // The stream holds no parent. The count of 1 shows that the reader set it from the nesting.
    ASSERT_EQ(readOuter->ControlCount(), 1);
    EXPECT_EQ(readOuter->Controls(0)->BoundsRect(), Bounds(5, 6, 70, 80));
    // TearDown knows only the fixture's three classes, so this one is removed here.
    UnRegisterClass("TPanel");
}

namespace {

// A stream of one item whose list holds one item, depth times over.
std::string NestedItems(int depth) {
    // The innermost item comes first and is wrapped from the inside out, since each binary value
    // starts with its length and so needs the finished inner bytes. The bare item has 9 bytes. Its
    // value is 4 for the count, 4 for the signature and 9, so the first length is 17. Each level
    // adds 33 bytes.
    std::string body = std::string("\x05TItem\0\0\0", 9); // no name, no properties, no children
    for (int i = 0; i < depth; ++i) {
        std::string value = std::string("\x01\0\0\0", 4) + "TPF0" + body;
        std::string length(4, '\0');
        for (int b = 0; b < 4; ++b)
            length[b] = char((value.size() >> (8 * b)) & 0xFF);
        // The wrapped item has an empty name and one property, the list. The two closing zeros end
        // its properties and its children.
        body = std::string("\x05TItem\0", 7) + "\x0AItems.Item" + "\x0A" + length + value +
               std::string("\0\0", 2);
    }
    return "TPF0" + body;
}

} // namespace

TEST_F(StreamingTest, DamagedStreamsRaiseReadErrors) {
    // The basket, fruit and ratio get values other than their defaults or initial ones, so that
    // their bytes are in the good stream and can be damaged.
    auto source = Make<TSample>();
    source->SetName("Source");
    source->SetText("text");
    source->SetBasket({frPear});
    source->SetFruit(frPear);
    source->SetRatio(2.5);
    const std::string good = Written(source.get());

    // Only the first match is replaced, so the patterns include the length byte before a name:
    // "\x04Text" finds the property name, not the value "text". If a pattern is not found, the
    // expectation names it.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return bytes.replace(at, from.size(), to);
    };
    // Several literals are split in two because a hex escape takes in every hex digit that
    // follows: "\x06" directly before "frPear" would swallow the f. In the case of the overlong
    // text the length bytes 00 00 00 10 mean 268435456, far more than the stream holds.
    struct Case {
        const char* What;
        std::string Bytes;
        const char* Message; // a part of the message
    } cases[] = {
        {"empty", "", "Invalid stream format"},
        {"other signature", "TPF1" + good.substr(4), "Invalid stream format"},
        {"unknown property", replace("\x04Text", "\x04Tent"), "Property Tent does not exist"},
        {"unknown nested property", replace("\x05Ratio", "\x05R.tio"), "does not exist"},
        {"read-only property", replace("\x05Ratio\x15", std::string("\x08ReadOnly\x02\x01", 10)),
         "read-only"},
        {"enumeration member unknown",
         replace("Fruit\x07\x06"
                 "frPear",
                 "Fruit\x07\x06"
                 "frPeas"),
         "Invalid property value"},
        {"set member unknown",
         replace("Basket\x0B\x06"
                 "frPear",
                 "Basket\x0B\x06"
                 "frPeaX"),
         "Invalid property value"},
        {"string value for a number", replace("\x05Ratio\x15", "\x05Ratio\x14"), "Invalid property value"},
        {"negative text length", replace(std::string("\x14\x04\0\0\0", 5), "\x14\xFF\xFF\xFF\xFF"),
         "Invalid stream format"},
        {"text longer than the stream",
         replace(std::string("\x14\x04\0\0\0", 5), std::string("\x14\0\0\0\x10", 5)),
         "Invalid stream format"},
        {"unknown value type", replace("\x05Ratio\x15", "\x05Ratio\x63"), "Invalid property value"},
        {"nested too deeply", NestedItems(200), "nested too deeply"},
    };
    for (const Case& c : cases) {
        try {
            // The nesting stream holds items, the others samples.
            if (c.Bytes.find("TItem") != std::string::npos)
                ReadInto<TItem>(c.Bytes);
            else
                ReadInto<TSample>(c.Bytes);
            // Getting here means that the damaged stream was accepted. An exception of any other
            // type is not caught below and fails the test as well.
            ADD_FAILURE() << c.What << ": no error";
        } catch (const rtl::EReadError& e) {
            EXPECT_NE(e.Message().find(c.Message), std::string::npos) << c.What << ": " << e.Message();
        }
    }
    // A moderate depth reads.
    EXPECT_NO_THROW(ReadInto<TItem>(NestedItems(20)));

    // A name that the owner already has.
    auto owner = Make<TBox>();
    // The good stream names its component "Source", so reading it into a sibling of this one
    // breaks the rule that names are unique within an owner.
    Create<TSample>(owner.get())->SetName("Source");
    auto* second = Create<TSample>(owner.get());
    rtl::TMemoryStream stream(good);
    EXPECT_THROW(ReadComponentFromStream(stream, second), rtl::EReadError);

    // An unknown class for a created component.
    UnRegisterClass("TSample");
    rtl::TMemoryStream unknown(good);
    EXPECT_THROW(MakeComponentFromStream(unknown), EClassNotFound);
}

TEST_F(StreamingTest, EveryTruncationAndEveryChangedByteIsHandled) {
    auto owner = Make<TBox>();
    auto* menu = Create<TItem>(owner.get());
    // Two children make 2 + 2 * 1 = 4 items below the root, enough for a list inside a list while
    // the loops over all bytes stay short.
    Fill(menu, "Menu", 2);
    menu->SetName("Menu");
    const std::string good = Written(menu);

    // Every shorter beginning is tried, from no bytes to all but the last. Even the last one must
    // raise, because the zero that ends the children is part of the format.
    for (size_t length = 0; length < good.size(); ++length) {
        auto copyOwner = Make<TBox>();
        auto* copy = Create<TItem>(copyOwner.get());
        rtl::TMemoryStream stream(good.substr(0, length));
        EXPECT_THROW(ReadComponentFromStream(stream, copy), rtl::EReadError) << length;
        // The reading state has to be taken back on the way out of a failed read too, not only
        // after a good one.
        EXPECT_FALSE(copy->IsReading());
    }
    for (size_t at = 0; at < good.size(); ++at)
        for (uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            // One byte differs from the good stream in each round. Depending on where it falls,
            // 0x00 can end a list early, while four bytes with 0xFF on top make a negative length.
            std::string bytes = good;
            bytes[at] = char(value);
            auto copyOwner = Make<TBox>();
            auto* copy = Create<TItem>(copyOwner.get());
            rtl::TMemoryStream stream(bytes);
            // Both outcomes are accepted, since a changed letter within a text still gives a
            // readable stream. Exceptions from outside the rtl::Exception family are not caught
            // and fail the test.
            try {
                ReadComponentFromStream(stream, copy);
            } catch (const rtl::Exception&) {
                // Any platform error is fine; a crash or a foreign exception is not.
            }
        }
}
