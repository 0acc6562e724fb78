#pragma once
// Published properties: every class that publishes properties declares a small table (name, kind,
// getter, optional setter, declared default) chained to its base class's table. Properties are
// found by name (case-insensitive) or by a path through object properties ("Margins.Left"),
// listed sorted by name, and read or written as ordinals, floats, texts, objects or variants.

#include "platform/vcl/Classes.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vcl {

enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkInt64,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod
};
using enum TTypeKind;
using TTypeKinds = TSet<TTypeKind>;
inline constexpr TTypeKinds tkAny{tkInteger, tkInt64, tkEnumeration, tkFloat,
                                  tkString,  tkSet,   tkClass,       tkMethod};
inline constexpr TTypeKinds tkProperties{tkInteger, tkInt64, tkEnumeration, tkFloat,
                                         tkString,  tkSet,   tkClass};

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = tkUnknown;
    // "Integer", "Int64", "Boolean", "TColor", "Single", "Double", "string", an enumeration's or a
    // class's own name.
    std::string TypeName;
    // Member names of an enumeration or of a set's element type, by ordinal.
    std::vector<std::string> EnumNames;

    std::function<int64_t(const TObject&)> GetOrd; // integer, Int64, enumeration, set (bits)
    std::function<void(TObject&, int64_t)> SetOrd;
    std::function<double(const TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    std::function<std::string(const TObject&)> GetStr;
    std::function<void(TObject&, const std::string&)> SetStr;
    std::function<TObject*(const TObject&)> GetObj;
    std::function<void(TObject&, TObject*)> SetObj;

    // The declared default of an ordinal property: a value equal to it is not stored.
    std::optional<int64_t> Default;

    bool HasSetter() const { return SetOrd || SetFloat || SetStr || SetObj; }
};

struct TClassInfo {
    std::string ClassName;
    const TClassInfo* Parent = nullptr;
    std::vector<TPropInfo> Properties;
};

// The value of a property as one type: ordinals as numbers, enumerations and sets as text
// ("alClient", "[akLeft,akTop]"), Booleans as "False"/"True"... as 0/1 numbers, objects as pointers.
using TPropValue = std::variant<std::monostate, int64_t, double, std::string, TObject*>;

// Lookup. Names compare case-insensitively; a derived table's entry hides the base's.
const TPropInfo* GetPropInfo(const TObject& object, std::string_view name);
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name);
bool IsPublishedProp(const TObject& object, std::string_view name);
// The published properties of the given kinds, sorted by name.
std::vector<const TPropInfo*> GetPropList(const TObject& object, TTypeKinds kinds = tkAny);
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds = tkAny);
// Follows a dotted path through object properties: on success object and info name the last
// step's owner and property. Returns false when a step is missing or an object is nil.
bool FindPropPath(TObject*& object, const TPropInfo*& info, std::string_view path);

// Accessors by name or path. Unknown names raise rtl::EPropertyError "Unknown property: <name>";
// writing a property without setter raises rtl::EPropertyError "Property <name> is read-only";
// reading with the wrong kind raises rtl::EPropertyError "Invalid property type: <name>".
int64_t GetOrdProp(TObject& object, std::string_view path);
void SetOrdProp(TObject& object, std::string_view path, int64_t value);
double GetFloatProp(TObject& object, std::string_view path);
void SetFloatProp(TObject& object, std::string_view path, double value);
std::string GetStrProp(TObject& object, std::string_view path);
void SetStrProp(TObject& object, std::string_view path, const std::string& value);
TObject* GetObjectProp(TObject& object, std::string_view path);
void SetObjectProp(TObject& object, std::string_view path, TObject* value);
// Enumeration members by name ("alClient"); a name that is not a member raises rtl::EConvertError
// "Invalid property value: <text>".
std::string GetEnumProp(TObject& object, std::string_view path);
void SetEnumProp(TObject& object, std::string_view path, std::string_view value);

TPropValue GetPropValue(TObject& object, std::string_view path, bool preferStrings = true);
void SetPropValue(TObject& object, std::string_view path, const TPropValue& value);
// Whether the property holds a value other than its declared default (always for non-ordinals).
bool IsStoredProp(TObject& object, const TPropInfo& info);

// Set texts of the form "[a,b]" over the element names.
std::string SetToString(const TPropInfo& info, int64_t bits);
int64_t StringToSet(const TPropInfo& info, std::string_view text);

// Table builders, used in the .cpp files of the classes that publish properties.
namespace props {

template <class C, class G> auto Getter(G get) {
    return [get](const TObject& o) { return (static_cast<const C&>(o).*get)(); };
}

template <class C, class V>
TPropInfo Ordinal(const char* name, TTypeKind kind, const char* typeName, V (C::*get)() const,
                  void (C::*set)(V), std::optional<int64_t> def = std::nullopt) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.TypeName = typeName;
    p.GetOrd = [get](const TObject& o) { return static_cast<int64_t>((static_cast<const C&>(o).*get)()); };
    if (set)
        p.SetOrd = [set](TObject& o, int64_t v) { (static_cast<C&>(o).*set)(static_cast<V>(v)); };
    p.Default = def;
    return p;
}

template <class C, class V>
TPropInfo Integer(const char* name, V (C::*get)() const, void (C::*set)(V), std::optional<int64_t> def = 0) {
    return Ordinal<C, V>(name, sizeof(V) > 4 ? tkInt64 : tkInteger, sizeof(V) > 4 ? "Int64" : "Integer", get,
                         set, def);
}
template <class C>
TPropInfo Boolean(const char* name, bool (C::*get)() const, void (C::*set)(bool),
                  std::optional<bool> def = false) {
    TPropInfo p = Ordinal<C, bool>(name, tkEnumeration, "Boolean", get, set,
                                   def ? std::optional<int64_t>(*def ? 1 : 0) : std::nullopt);
    p.EnumNames = {"False", "True"};
    return p;
}
template <class C, class V>
TPropInfo Color(const char* name, V (C::*get)() const, void (C::*set)(V),
                std::optional<int64_t> def = std::nullopt) {
    return Ordinal<C, V>(name, tkInteger, "TColor", get, set, def);
}
template <class C, class E>
TPropInfo Enum(const char* name, const char* typeName, std::vector<std::string> names, E (C::*get)() const,
               void (C::*set)(E), std::optional<std::type_identity_t<E>> def = std::nullopt) {
    TPropInfo p = Ordinal<C, E>(name, tkEnumeration, typeName, get, set,
                                def ? std::optional<int64_t>(static_cast<int64_t>(*def)) : std::nullopt);
    p.EnumNames = std::move(names);
    return p;
}
template <class C, class S>
TPropInfo Set(const char* name, const char* typeName, std::vector<std::string> names, S (C::*get)() const,
              void (C::*set)(S), std::optional<std::type_identity_t<S>> def = std::nullopt) {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkSet;
    p.TypeName = typeName;
    p.EnumNames = std::move(names);
    p.GetOrd = [get](const TObject& o) {
        return static_cast<int64_t>((static_cast<const C&>(o).*get)().Bits());
    };
    if (set)
        p.SetOrd = [set](TObject& o, int64_t v) {
            (static_cast<C&>(o).*set)(S::FromBits(static_cast<uint64_t>(v)));
        };
    if (def)
        p.Default = static_cast<int64_t>(def->Bits());
    return p;
}
template <class C, class V>
TPropInfo Float(const char* name, V (C::*get)() const, void (C::*set)(V), const char* typeName = "Double") {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkFloat;
    p.TypeName = typeName;
    p.GetFloat = [get](const TObject& o) { return static_cast<double>((static_cast<const C&>(o).*get)()); };
    if (set)
        p.SetFloat = [set](TObject& o, double v) { (static_cast<C&>(o).*set)(static_cast<V>(v)); };
    return p;
}
template <class C, class R, class A>
TPropInfo String(const char* name, R (C::*get)() const, void (C::*set)(A)) {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkString;
    p.TypeName = "string";
    p.GetStr = [get](const TObject& o) { return std::string((static_cast<const C&>(o).*get)()); };
    if (set)
        p.SetStr = [set](TObject& o, const std::string& v) { (static_cast<C&>(o).*set)(v); };
    return p;
}
// A published event: listed with the properties, never read or written as a value.
inline TPropInfo Event(const char* name, const char* typeName = "TNotifyEvent") {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkMethod;
    p.TypeName = typeName;
    return p;
}
// A published object that is not a framework object (a font, a picture): listed for its name and
// type, not reachable through a property path.
inline TPropInfo Listed(const char* name, const char* typeName) {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkClass;
    p.TypeName = typeName;
    return p;
}
template <class C, class T>
TPropInfo Object(const char* name, const char* typeName, T* (C::*get)() const, void (C::*set)(T*) = nullptr) {
    TPropInfo p;
    p.Name = name;
    p.Kind = tkClass;
    p.TypeName = typeName;
    p.GetObj = [get](const TObject& o) -> TObject* { return (static_cast<const C&>(o).*get)(); };
    if (set)
        p.SetObj = [set](TObject& o, TObject* v) {
            T* typed = v ? dynamic_cast<T*>(v) : nullptr;
            if (v && !typed)
                throw rtl::EInvalidCast("Invalid class typecast");
            (static_cast<C&>(o).*set)(typed);
        };
    return p;
}

} // namespace props

} // namespace vcl
