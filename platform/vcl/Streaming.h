#pragma once
// Binary component streams and the class registry.
//
// A stream is the signature "TPF0" and one component: its class name and name (short strings),
// its stored published properties as (name, typed value) pairs ended by an empty name, then its
// children (TComponent::GetChildren), each a component of the same form, ended by an empty class
// name. Nested persistent objects write their properties under dotted names ("Margins.Left");
// a persistent's DefineProperties adds values of its own, such as a binary value holding a list.
// Short strings have a one-byte length, texts and binary values a four-byte little-endian length.
//
// Reading raises rtl::EReadError (or EClassNotFound) for every damaged or unexpected stream.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Classes.h"

#include <functional>
#include <string>
#include <vector>

namespace vcl {

struct TPropInfo;

class EClassNotFound : public rtl::EReadError {
public:
    using rtl::EReadError::EReadError;
};

// The type tags of values in a stream.
enum class TValueType : uint8_t {
    vaNull = 0,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21
};

// Creates a component of a registered class with an owner (nullptr: the caller owns it).
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// The class registry: names compare case-insensitively; registering a name again replaces it.
// Modules register their classes in their explicit start-up.
void RegisterClass(const std::string& className, TComponentFactory factory);
template <class T> void RegisterClass(const std::string& className) {
    static_assert(std::is_base_of_v<TComponent, T>);
    RegisterClass(className, [](TComponent* owner) -> TComponent* {
        if (owner)
            return Create<T>(owner);
        return Make<T>().release(); // handed to the caller
    });
}
void UnRegisterClass(const std::string& className);
// The factory of a registered class, or an empty function.
TComponentFactory GetClass(const std::string& className);
// The factory of a registered class; raises EClassNotFound "Class <name> not found".
TComponentFactory FindClass(const std::string& className);

// What writers and readers share: the stream, the root component and the hook for values that
// are not published properties.
class TFiler {
public:
    explicit TFiler(rtl::TStream& stream) : FStream(stream) {}
    virtual ~TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;

    rtl::TStream& Stream() const { return FStream; }
    // The first component written or read (nullptr before).
    TComponent* Root() const { return FRoot; }

    using TStreamProc = std::function<void(rtl::TStream&)>;
    // A value of the persistent being filed, kept as bytes under name. A writer calls writeData
    // with an empty stream to fill when hasData; a reader calls readData with a stream holding
    // the bytes (positioned at 0) when the stream names this value.
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

protected:
    rtl::TStream& FStream;
    TComponent* FRoot = nullptr;
};

// Writes components at the stream's position. Writing raises rtl::EWriteError for names longer
// than 255 bytes and for nesting deeper than 64 levels.
class TWriter : public TFiler {
public:
    explicit TWriter(rtl::TStream& stream) : TFiler(stream) {}

    void WriteSignature();
    // The signature, then the component.
    void WriteRootComponent(TComponent* root);
    // The component's class name and name, its stored published properties and defined values,
    // then its children. Properties without setter, events and references to other components
    // are not written; a property equal to its declared default is left out.
    void WriteComponent(TComponent* component);

    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

private:
    void WriteProperties(TPersistent& instance, int depth);
    void WriteProperty(TPersistent& instance, const TPropInfo& info);
    void WriteByte(uint8_t value);
    void WriteValueType(TValueType type) { WriteByte(static_cast<uint8_t>(type)); }
    void WriteShortString(const std::string& text);
    void WriteLength(size_t length);
    void WriteInteger(int64_t value);
    void WriteLittleEndian(uint64_t value, int bytes);

    std::string FPropPath;
};

// Reads components through a buffer of its own: it reads ahead, and puts the stream back to the
// first byte it did not use when it is done (FlushBuffer, the destructor), so that data after a
// component can be read by others.
class TReader : public TFiler {
public:
    // Buffer sizes below 1 count as 1.
    explicit TReader(rtl::TStream& stream, int bufSize = 4096);
    ~TReader() override;

    // Raises rtl::EReadError "Invalid stream format" unless the next bytes are the signature.
    void ReadSignature();
    // The signature, then the component (see ReadComponent).
    TComponent* ReadRootComponent(TComponent* root);
    // Reads a component into component, or (nullptr) into a new component of the streamed class
    // from the registry: the first component read (the root) is owned by Owner (nullptr: by the
    // caller), every later one by the root. The component is read with csReading set unless it
    // already is, and Loaded runs after; a child that is a control gets the component it lies in
    // as its parent. A component created here is freed again when reading it fails.
    TComponent* ReadComponent(TComponent* component);

    TComponent* Owner() const { return FOwner; }
    void SetOwner(TComponent* value) { FOwner = value; }

    // Puts the stream back to the first byte not used yet and empties the buffer.
    void FlushBuffer();

    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

private:
    void ReadBody(TComponent* component, const std::string& name);
    void ReadProperty(TComponent* component);
    void ReadPropValue(TPersistent& instance, const TPropInfo& info);
    void Read(void* dest, size_t count);
    uint8_t ReadByte();
    uint8_t PeekByte();
    TValueType ReadValueType() { return static_cast<TValueType>(ReadByte()); }
    std::string ReadShortString();
    // A four-byte length that the rest of the stream can hold.
    size_t ReadLength();
    int64_t ReadInteger(TValueType type);
    uint64_t ReadLittleEndian(int bytes);
    int64_t Remaining();

    std::vector<uint8_t> FBuffer;
    size_t FBufPos = 0;
    size_t FBufEnd = 0;
    int64_t FStreamSize = 0;
    TComponent* FOwner = nullptr;
    // The defined value the stream names now, and whether a DefineProperties answered it.
    std::string FPropName;
    bool FPropHandled = false;
};

// Writes the signature and instance.
void WriteComponentToStream(rtl::TStream& stream, TComponent* instance);
// Reads the signature and a component into instance.
void ReadComponentFromStream(rtl::TStream& stream, TComponent* instance);
// Reads the signature and a new component of the streamed class, owned by owner.
TComponent* CreateComponentFromStream(rtl::TStream& stream, TComponent* owner);
// The same without owner.
TOwned<TComponent> MakeComponentFromStream(rtl::TStream& stream);

} // namespace vcl
