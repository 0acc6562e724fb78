/*
 * Turns a component tree into bytes and back, driven by the published property tables instead of
 * code for each class. The writer emits a component's header, its properties, the values from
 * DefineProperties and then its children, recursing into each; the reader follows the same order
 * and looks every property up by its dotted name. A single zero byte, the length of an empty
 * string, ends the property list and the child list. New components come from the class registry,
 * so a class must be registered before a stream that needs it is read.
 */
#include "platform/vcl/Streaming.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TypInfo.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>

namespace vcl {

namespace {

constexpr char Signature[4] = {'T', 'P', 'F', '0'};
// Components inside components (children, lists in binary values) deeper than this are refused,
// so a damaged or hostile stream cannot exhaust the stack.
constexpr int MaxNesting = 64;
// Nested persistent objects (object properties of object properties) deeper than this are
// not written: a property table that leads back to its own object would never end.
constexpr int MaxObjectDepth = 16;

// Kept outside the reader and writer objects so that the count goes on when a binary value opens a
// reader or writer of its own on the same thread.
thread_local int ReadNesting = 0;
thread_local int WriteNesting = 0;

std::map<std::string, TComponentFactory>& Registry() {
    static std::map<std::string, TComponentFactory> registry;
    return registry;
}

[[noreturn]] void InvalidFormat() {
    throw rtl::EReadError("Invalid stream format");
}

[[noreturn]] void InvalidValue() {
    throw rtl::EConvertError("Invalid property value");
}

bool IsBoolean(const TPropInfo& info) {
    return info.TypeName == "Boolean";
}

int NameIndex(const TPropInfo& info, std::string_view name) {
    for (size_t i = 0; i < info.EnumNames.size(); ++i)
        if (rtl::SameText(info.EnumNames[i], name))
            return static_cast<int>(i);
    return -1;
}

// "Margins.Left" gives "Margins" and "Left". An empty path gives one empty part, so the result
// always has a last element.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

// Counts one level for as long as it lives. A refused level throws before the increment, and the
// destructor of an object whose constructor threw does not run, so the counter stays balanced.
// With a limit of 64, the 65th level is refused.
struct TNestingGuard {
    TNestingGuard(int& counter, bool reading) : Counter(counter) {
        if (Counter >= MaxNesting) {
            if (reading)
                throw rtl::EReadError("Components are nested too deeply");
            throw rtl::EWriteError("Components are nested too deeply");
        }
        ++Counter;
    }
    ~TNestingGuard() { --Counter; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;
    int& Counter;
};

} // namespace

// The class registry

void RegisterClass(const std::string& className, TComponentFactory factory) {
    Registry()[rtl::LowerCase(className)] = std::move(factory);
}

void UnRegisterClass(const std::string& className) {
    Registry().erase(rtl::LowerCase(className));
}

// Returns a copy, which stays usable if the class is unregistered or replaced afterwards.
TComponentFactory GetClass(const std::string& className) {
    const auto it = Registry().find(rtl::LowerCase(className));
    return it == Registry().end() ? TComponentFactory() : it->second;
}

TComponentFactory FindClass(const std::string& className) {
    TComponentFactory factory = GetClass(className);
    if (!factory)
        throw EClassNotFound("Class " + className + " not found");
    return factory;
}

// TWriter

void TWriter::WriteSignature() {
    FStream.WriteBuffer(Signature, sizeof Signature);
}

void TWriter::WriteRootComponent(TComponent* root) {
    WriteSignature();
    WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
    if (!component)
        throw rtl::EWriteError("Cannot write a nil component");
    TNestingGuard guard(WriteNesting, false);
    // Later components, children included, keep the first one as root; GetChildren receives it in
    // every call.
    if (!FRoot)
        FRoot = component;
    WriteShortString(component->ClassName());
    WriteShortString(component->Name());
    // Names count from this component. A write that ended in an exception may have left a prefix
    // behind.
    FPropPath.clear();
    WriteProperties(*component, 0);
    WriteByte(0);
    component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
    WriteByte(0);
}

// Depth 0 is the component itself, so nested objects down to level 16 are written; deeper ones are
// left out without an error.
void TWriter::WriteProperties(TPersistent& instance, int depth) {
    if (depth > MaxObjectDepth)
        return;
    const bool isComponent = dynamic_cast<TComponent*>(&instance) != nullptr;
    for (const TPropInfo* info : GetPropList(instance, tkProperties)) {
        // The name stands in the component's header.
        if (isComponent && rtl::SameText(info->Name, "Name"))
            continue;
        if (info->Kind == tkClass) {
            // Owned sub-objects write their properties under the property's name; references
            // to components are not written.
            TObject* object = info->GetObj ? info->GetObj(instance) : nullptr;
            // The cast of nullptr gives nullptr, so one test covers a missing getter, an unset
            // object and an object that is not persistent.
            auto* nested = dynamic_cast<TPersistent*>(object);
            if (!nested || dynamic_cast<TComponent*>(nested))
                continue;
            // For an object property "Margins" the path becomes "Margins." and its Left is written
            // as "Margins.Left". The old path comes back afterwards, so the next property does not
            // inherit the prefix.
            const std::string saved = FPropPath;
            FPropPath += info->Name + ".";
            WriteProperties(*nested, depth + 1);
            FPropPath = saved;
            continue;
        }
        // The reader refuses a value for a property without setter, so writing one would make the
        // stream unreadable.
        if (!info->HasSetter() || !IsStoredProp(instance, *info))
            continue;
        WriteProperty(instance, *info);
    }
    // Runs while FPropPath still holds the prefix of a nested object, so the values it defines get
    // dotted names too.
    instance.DefineProperties(*this);
}

// Each case checks its getter before it writes the name: a name without a value would make the
// reader take the next byte in the stream for a type tag.
void TWriter::WriteProperty(TPersistent& instance, const TPropInfo& info) {
    switch (info.Kind) {
    case tkInteger:
    case tkInt64:
        if (!info.GetOrd)
            return;
        WriteShortString(FPropPath + info.Name);
        WriteInteger(info.GetOrd(instance));
        return;
    case tkEnumeration: {
        if (!info.GetOrd)
            return;
        const int64_t value = info.GetOrd(instance);
        WriteShortString(FPropPath + info.Name);
        // For a Boolean the tag is the whole value; no name or number follows it.
        if (IsBoolean(info))
            WriteValueType(value ? TValueType::vaTrue : TValueType::vaFalse);
        else if (value >= 0 && value < static_cast<int64_t>(info.EnumNames.size())) {
            WriteValueType(TValueType::vaIdent);
            WriteShortString(info.EnumNames[static_cast<size_t>(value)]);
        } else
            WriteInteger(value);
        return;
    }
    case tkSet: {
        if (!info.GetOrd)
            return;
        const uint64_t bits = static_cast<uint64_t>(info.GetOrd(instance));
        WriteShortString(FPropPath + info.Name);
        WriteValueType(TValueType::vaSet);
        // Bit i stands for EnumNames[i]: bits 5 writes the names at 0 and 2. The bound of 64 keeps
        // the shift within the width of the type. The empty name below ends the list.
        for (size_t i = 0; i < info.EnumNames.size() && i < 64; ++i)
            if (bits & (uint64_t(1) << i))
                WriteShortString(info.EnumNames[i]);
        WriteShortString("");
        return;
    }
    case tkFloat:
        if (!info.GetFloat)
            return;
        WriteShortString(FPropPath + info.Name);
        WriteValueType(TValueType::vaDouble);
        // The bit pattern is copied, so the value comes back exactly, without rounding through
        // text.
        WriteLittleEndian(std::bit_cast<uint64_t>(info.GetFloat(instance)), 8);
        return;
    case tkString: {
        if (!info.GetStr)
            return;
        const std::string text = info.GetStr(instance);
        WriteShortString(FPropPath + info.Name);
        WriteValueType(TValueType::vaUTF8String);
        WriteLength(text.size());
        FStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        return;
    }
    default:
        return;
    }
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
    if (!hasData || !writeData)
        return;
    // Collected in memory first, because the length stands before the bytes and is known only once
    // writeData has returned. If writeData throws, nothing of this value has reached the stream.
    rtl::TMemoryStream data;
    writeData(data);
    WriteShortString(FPropPath + name);
    WriteValueType(TValueType::vaBinary);
    WriteLength(data.Bytes().size());
    FStream.WriteBuffer(data.Bytes().data(), static_cast<int64_t>(data.Bytes().size()));
}

void TWriter::WriteByte(uint8_t value) {
    FStream.WriteBuffer(&value, 1);
}

void TWriter::WriteShortString(const std::string& text) {
    if (text.size() > 255)
        throw rtl::EWriteError("Name too long for a component stream: " + text.substr(0, 64) + "...");
    WriteByte(static_cast<uint8_t>(text.size()));
    FStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TWriter::WriteLength(size_t length) {
    // The reader takes the four bytes as a signed number and refuses negative lengths, so the
    // limit is that of int32_t and not of uint32_t.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw rtl::EWriteError("Value too large for a component stream");
    WriteLittleEndian(length, 4);
}

// Picks the smallest signed form that holds the value: 127 takes one byte, while 200 is past
// INT8_MAX and goes out as vaInt16 with the bytes C8 00. Negative values keep their low bytes, so
// -1 is the single byte FF.
void TWriter::WriteInteger(int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) {
        WriteValueType(TValueType::vaInt8);
        WriteLittleEndian(static_cast<uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        WriteValueType(TValueType::vaInt16);
        WriteLittleEndian(static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteValueType(TValueType::vaInt32);
        WriteLittleEndian(static_cast<uint64_t>(value), 4);
    } else {
        WriteValueType(TValueType::vaInt64);
        WriteLittleEndian(static_cast<uint64_t>(value), 8);
    }
}

// Emits the low byte first: 0x1234 in two bytes is 34 12. bytes must not exceed 8, the size of the
// local buffer.
void TWriter::WriteLittleEndian(uint64_t value, int bytes) {
    uint8_t data[8];
    for (int i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(value >> (8 * i));
    FStream.WriteBuffer(data, bytes);
}

// TReader

TReader::TReader(rtl::TStream& stream, int bufSize)
    : TFiler(stream), FBuffer(static_cast<size_t>(std::max(bufSize, 1))), FStreamSize(stream.Size()) {}

TReader::~TReader() {
    try {
        FlushBuffer();
    } catch (...) {
        // A stream that cannot seek back keeps its position; nothing else can be done here.
    }
}

void TReader::FlushBuffer() {
    // After a read-ahead of 4096 bytes of which 100 were used, this seeks back by 3996.
    if (FBufEnd > FBufPos)
        FStream.Seek(-static_cast<int64_t>(FBufEnd - FBufPos), rtl::TSeekOrigin::soCurrent);
    FBufPos = FBufEnd = 0;
}

// Copies what the buffer holds and refills it as often as needed, so a request may be larger than
// the buffer and the stream may deliver fewer bytes than asked. The end of the stream before count
// bytes is an error. A count of 0 does not touch the stream.
void TReader::Read(void* dest, size_t count) {
    auto* out = static_cast<uint8_t*>(dest);
    while (count > 0) {
        if (FBufPos == FBufEnd) {
            const int64_t n = FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
            if (n <= 0)
                throw rtl::EReadError("Stream read error");
            FBufPos = 0;
            FBufEnd = static_cast<size_t>(n);
        }
        const size_t n = std::min(count, FBufEnd - FBufPos);
        std::memcpy(out, FBuffer.data() + FBufPos, n);
        FBufPos += n;
        out += n;
        count -= n;
    }
}

uint8_t TReader::ReadByte() {
    uint8_t value;
    Read(&value, 1);
    return value;
}

uint8_t TReader::PeekByte() {
    const uint8_t value = ReadByte();
    // ReadByte refills only before it copies, so FBufPos is at least 1 here.
    --FBufPos; // the byte just read is still in the buffer
    return value;
}

// The unread part of the buffer plus what lies after the stream's position. The size is the one
// taken at construction; a position beyond it counts as nothing left.
int64_t TReader::Remaining() {
    return static_cast<int64_t>(FBufEnd - FBufPos) + std::max<int64_t>(FStreamSize - FStream.Position(), 0);
}

std::string TReader::ReadShortString() {
    std::string text(ReadByte(), '\0');
    Read(text.data(), text.size());
    return text;
}

size_t TReader::ReadLength() {
    const auto length = static_cast<int32_t>(ReadLittleEndian(4));
    // Checked before the callers allocate, so a damaged length cannot ask for more memory than the
    // stream has bytes. FF FF FF FF reads as -1 and is refused.
    if (length < 0 || length > Remaining())
        InvalidFormat();
    return static_cast<size_t>(length);
}

uint64_t TReader::ReadLittleEndian(int bytes) {
    uint8_t data[8];
    Read(data, static_cast<size_t>(bytes));
    uint64_t value = 0;
    // Starts with the highest byte: 34 12 gives 0x12 first, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | data[i];
    return value;
}

// The narrowing casts restore the sign: the byte FF under vaInt8 is -1, not 255. A tag that is not
// one of the four integer types is an invalid value.
int64_t TReader::ReadInteger(TValueType type) {
    switch (type) {
    case TValueType::vaInt8:
        return static_cast<int8_t>(ReadLittleEndian(1));
    case TValueType::vaInt16:
        return static_cast<int16_t>(ReadLittleEndian(2));
    case TValueType::vaInt32:
        return static_cast<int32_t>(ReadLittleEndian(4));
    case TValueType::vaInt64:
        return static_cast<int64_t>(ReadLittleEndian(8));
    default:
        InvalidValue();
    }
}

void TReader::ReadSignature() {
    char signature[sizeof Signature];
    try {
        Read(signature, sizeof signature);
    } catch (const rtl::EReadError&) {
        // A stream too short for a signature is reported like one with the wrong signature.
        InvalidFormat();
    }
    if (std::memcmp(signature, Signature, sizeof Signature) != 0)
        InvalidFormat();
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
    ReadSignature();
    return ReadComponent(root);
}

TComponent* TReader::ReadComponent(TComponent* component) {
    TNestingGuard guard(ReadNesting, true);
    const std::string className = ReadShortString();
    if (className.empty())
        InvalidFormat();
    const std::string name = ReadShortString();
    TComponent* result = component;
    const bool created = !result;
    // The root does not exist yet for the first component, which therefore goes to FOwner; every
    // later one goes to the root, however deep it lies.
    if (created)
        result = FindClass(className)(FRoot ? FRoot : FOwner);
    const bool isRoot = !FRoot;
    // Must be set before the body is read, because the children created there take FRoot as their
    // owner.
    if (isRoot)
        FRoot = result;
    try {
        // A component already being read gets its body directly. Otherwise the free function of
        // the same name wraps the reading; without the qualifier the call would find this method.
        if (result->IsReading())
            ReadBody(result, name);
        else
            vcl::ReadComponent(result, [&] { ReadBody(result, name); });
    } catch (...) {
        // Cleared before the component is freed, so that Root() does not point to a destroyed
        // object and the reader can take a new root. A component passed in by the caller is not
        // freed.
        if (isRoot)
            FRoot = nullptr;
        if (created)
            Free(result);
        throw;
    }
    return result;
}

void TReader::ReadBody(TComponent* component, const std::string& name) {
    // An unnamed component keeps the name it has, and an unchanged name is not set again. A name
    // that SetName rejects becomes a read error.
    if (!name.empty() && name != component->Name()) {
        try {
            component->SetName(name);
        } catch (const rtl::Exception& e) {
            throw rtl::EReadError("Error reading " + name + ": " + e.Message());
        }
    }
    // A zero byte here is the empty name that ends the list. Peeking leaves any other length byte
    // in place for ReadShortString; the ReadByte after the loop then consumes the end mark.
    while (PeekByte() != 0)
        ReadProperty(component);
    ReadByte();
    while (PeekByte() != 0) {
        TComponent* child = ReadComponent(nullptr);
        auto* control = dynamic_cast<TControl*>(child);
        auto* parent = dynamic_cast<TWinControl*>(component);
        // The parent is the component the child lies in, while its owner is the root. It is set
        // once the child has been read completely. Children that are not controls get no parent.
        if (control && parent && control != parent)
            control->SetParent(parent);
    }
    ReadByte();
}

// Follows the path through nested objects to the last name, then reads a published value, or
// offers the name to the object's DefineProperties. A name nobody takes is an error, because the
// size of its value is unknown and the reader could not skip it.
void TReader::ReadProperty(TComponent* component) {
    const std::string path = ReadShortString();
    try {
        const std::vector<std::string> parts = SplitPath(path);
        TPersistent* instance = component;
        // All parts but the last must lead to a nested persistent object. Components are refused
        // on the way, matching the writer, which does not write through references to them.
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            const TPropInfo* info = GetPropInfo(*instance, parts[i]);
            TObject* object =
                info && info->Kind == tkClass && info->GetObj ? info->GetObj(*instance) : nullptr;
            instance = dynamic_cast<TPersistent*>(object);
            if (!instance || dynamic_cast<TComponent*>(instance))
                throw rtl::EPropertyError("Property " + path + " does not exist");
        }
        const std::string& last = parts.back();
        const TPropInfo* info = GetPropInfo(*instance, last);
        if (info && info->Kind != tkClass && info->Kind != tkMethod) {
            ReadPropValue(*instance, *info);
            return;
        }
        // DefineProperties calls DefineBinaryProperty for the values the object knows; the one
        // whose name equals FPropName reads the value and sets FPropHandled.
        FPropName = last;
        FPropHandled = false;
        if (!last.empty())
            instance->DefineProperties(*this);
        const bool handled = FPropHandled;
        // Reset before a possible throw, so a later DefineProperties call does not match this
        // name.
        FPropName.clear();
        FPropHandled = false;
        if (!handled)
            throw rtl::EPropertyError("Property " + path + " does not exist");
    } catch (const rtl::EReadError&) {
        // Passed on unchanged, so an error that already names its place is not wrapped again at
        // each outer level. Other exceptions gain the component and the path below.
        throw;
    } catch (const std::exception& e) {
        throw rtl::EReadError("Error reading " + component->Name() + "." + path + ": " + e.what());
    }
}

void TReader::ReadPropValue(TPersistent& instance, const TPropInfo& info) {
    const TValueType type = ReadValueType();
    switch (info.Kind) {
    case tkInteger:
    case tkInt64: {
        const int64_t value = ReadInteger(type);
        // Integer properties hold signed or unsigned 32-bit values.
        if (info.Kind == tkInteger &&
            (value < INT32_MIN || value > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())))
            InvalidValue();
        if (!info.SetOrd)
            throw rtl::EPropertyError("Property " + info.Name + " is read-only");
        info.SetOrd(instance, value);
        return;
    }
    case tkEnumeration: {
        int64_t value;
        if (IsBoolean(info) && (type == TValueType::vaFalse || type == TValueType::vaTrue))
            value = type == TValueType::vaTrue ? 1 : 0;
        else if (type == TValueType::vaIdent) {
            // Names are matched without regard to case; an unknown name gives -1 and is refused
            // before it can reach the setter.
            value = NameIndex(info, ReadShortString());
            if (value < 0)
                InvalidValue();
        } else {
            value = ReadInteger(type);
            if (value < 0 || value >= static_cast<int64_t>(info.EnumNames.size()))
                InvalidValue();
        }
        if (!info.SetOrd)
            throw rtl::EPropertyError("Property " + info.Name + " is read-only");
        info.SetOrd(instance, value);
        return;
    }
    case tkSet: {
        if (type != TValueType::vaSet)
            InvalidValue();
        uint64_t bits = 0;
        for (;;) {
            const std::string name = ReadShortString();
            if (name.empty())
                break;
            const int index = NameIndex(info, name);
            // An index of 64 or more has no bit in the 64-bit mask.
            if (index < 0 || index >= 64)
                InvalidValue();
            bits |= uint64_t(1) << index;
        }
        if (!info.SetOrd)
            throw rtl::EPropertyError("Property " + info.Name + " is read-only");
        info.SetOrd(instance, static_cast<int64_t>(bits));
        return;
    }
    case tkFloat: {
        // Integer values are accepted too: a vaInt8 of 3 becomes 3.0.
        const double value = type == TValueType::vaDouble ? std::bit_cast<double>(ReadLittleEndian(8))
                                                          : static_cast<double>(ReadInteger(type));
        if (!info.SetFloat)
            throw rtl::EPropertyError("Property " + info.Name + " is read-only");
        info.SetFloat(instance, value);
        return;
    }
    case tkString: {
        if (type != TValueType::vaUTF8String)
            InvalidValue();
        std::string text(ReadLength(), '\0');
        Read(text.data(), text.size());
        if (!info.SetStr)
            throw rtl::EPropertyError("Property " + info.Name + " is read-only");
        info.SetStr(instance, text);
        return;
    }
    default:
        InvalidValue();
    }
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
    // Called for each binary value the object defines, in its own order; all but the one the
    // stream names return here without reading a byte.
    if (FPropHandled || !readData || FPropName.empty() || !rtl::SameText(name, FPropName))
        return;
    FPropHandled = true;
    if (ReadValueType() != TValueType::vaBinary)
        InvalidValue();
    // All the bytes leave the stream before readData sees them, so a readData that uses only some
    // of them does not shift the position of the next property.
    std::string bytes(ReadLength(), '\0');
    Read(bytes.data(), bytes.size());
    rtl::TMemoryStream data(std::move(bytes));
    // The value's own reading may define further values: the name is this one's no more.
    FPropName.clear();
    readData(data);
}

// Whole streams

void WriteComponentToStream(rtl::TStream& stream, TComponent* instance) {
    TWriter writer(stream);
    writer.WriteRootComponent(instance);
}

void ReadComponentFromStream(rtl::TStream& stream, TComponent* instance) {
    if (!instance)
        throw rtl::EReadError("Cannot read into a nil component");
    // The reader's destructor puts the stream back to the first unused byte, also when reading
    // throws.
    TReader reader(stream);
    reader.ReadRootComponent(instance);
}

TComponent* CreateComponentFromStream(rtl::TStream& stream, TComponent* owner) {
    // The result is a plain pointer, so without an owner nothing would be responsible for freeing
    // it.
    if (!owner)
        throw EComponentError("A component without owner must be made with vcl::MakeComponentFromStream");
    TReader reader(stream);
    reader.SetOwner(owner);
    return reader.ReadRootComponent(nullptr);
}

TOwned<TComponent> MakeComponentFromStream(rtl::TStream& stream) {
    TReader reader(stream);
    // No owner is set on the reader, so the factory gets nullptr and the new component belongs to
    // the caller, here the returned TOwned.
    return TOwned<TComponent>(reader.ReadRootComponent(nullptr));
}

} // namespace vcl
