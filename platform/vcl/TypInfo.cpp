/*
 * Finds published properties in the class tables and reads or writes them through the getters and
 * setters stored there. The accessors first turn a name or dotted path into the owning object and
 * its table entry, then check the kind, then call the entry's function on that owner. Failures on
 * the way are raised as exceptions, so a setter runs only after its checks and text conversion
 * have passed. The lists of properties per class and kind set are the only state kept between
 * calls, and a mutex guards them.
 */
#include "platform/vcl/TypInfo.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace vcl {

namespace {

// Like the two helpers below, it never returns, so callers can go on to use the entry after a
// check without a return of their own.
[[noreturn]] void Unknown(std::string_view name) {
    throw rtl::EPropertyError("Unknown property: " + std::string(name));
}
[[noreturn]] void ReadOnly(const TPropInfo& info) {
    throw rtl::EPropertyError("Property " + info.Name + " is read-only");
}
[[noreturn]] void WrongKind(const TPropInfo& info) {
    throw rtl::EPropertyError("Invalid property type: " + info.Name);
}

// These four kinds share GetOrd and SetOrd, so a Boolean or a set can also be read and written as
// a plain number.
bool IsOrdinal(const TPropInfo& p) {
    return p.Kind == tkInteger || p.Kind == tkInt64 || p.Kind == tkEnumeration || p.Kind == tkSet;
}

// Object is the owner of the path's last property, which for a dotted path is not the object the
// path started from.
struct TResolved {
    TObject* Object;
    const TPropInfo* Info;
};

// Works on a local pointer because FindPropPath moves the pointer it is given along the path.
TResolved Resolve(TObject& object, std::string_view path) {
    TObject* target = &object;
    const TPropInfo* info = nullptr;
    if (!FindPropPath(target, info, path))
        Unknown(path);
    return {target, info};
}

// The position in EnumNames is the ordinal: with the names "False" and "True", the text "true"
// gives 1. Only names match, so "1" raises the error here.
int EnumOrdinal(const TPropInfo& info, std::string_view text) {
    for (size_t i = 0; i < info.EnumNames.size(); ++i)
        if (rtl::SameText(info.EnumNames[i], text))
            return static_cast<int>(i);
    throw rtl::EConvertError("Invalid property value: " + std::string(text));
}

} // namespace

// The walk goes from the class up to its ancestors, so the first match is the most derived entry.
// Gives null when no table in the chain has the name.
const TPropInfo* GetPropInfo(const TClassInfo& info, std::string_view name) {
    for (const TClassInfo* c = &info; c; c = c->Parent)
        for (const TPropInfo& p : c->Properties)
            if (rtl::SameText(p.Name, name))
                return &p;
    return nullptr;
}

const TPropInfo* GetPropInfo(const TObject& object, std::string_view name) {
    return GetPropInfo(object.ClassInfo(), name);
}

bool IsPublishedProp(const TObject& object, std::string_view name) {
    return GetPropInfo(object, name) != nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds) {
    // Class tables are static and never change: each list is made once (streaming and language
    // passes ask for it for every component).
    static std::mutex lock;
    // The kinds are part of the key, since one class has a different list for each filter.
    static std::map<std::pair<const TClassInfo*, uint64_t>, std::vector<const TPropInfo*>> made;
    std::lock_guard<std::mutex> guard(lock);
    auto [entry, fresh] = made.try_emplace({&info, kinds.Bits()});
    if (!fresh)
        return entry->second;
    std::vector<const TPropInfo*>& list = entry->second;
    for (const TClassInfo* c = &info; c; c = c->Parent)
        for (const TPropInfo& p : c->Properties) {
            if (!kinds.Contains(p.Kind))
                continue;
            // A derived class's entry hides the base's entry of the same name.
            const bool hidden = std::any_of(
                list.begin(), list.end(), [&](const TPropInfo* q) { return rtl::SameText(q->Name, p.Name); });
            // The lookup catches what the hidden test cannot: a redeclaration whose kind was
            // filtered out never enters the list, yet it must still hide the base's entry.
            if (!hidden && GetPropInfo(info, p.Name) == &p)
                list.push_back(&p);
        }
    std::sort(list.begin(), list.end(), [](const TPropInfo* a, const TPropInfo* b) {
        const int c = rtl::CompareText(a->Name, b->Name);
        return c != 0 ? c < 0 : a->Name < b->Name;
    });
    // Returns a copy, made while the lock is still held. The pointers in it lead into the class
    // tables themselves.
    return list;
}

std::vector<const TPropInfo*> GetPropList(const TObject& object, TTypeKinds kinds) {
    return GetPropList(object.ClassInfo(), kinds);
}

// For "Margins.Left" the first pass looks up "Margins", moves object to the object it holds and
// cuts the path to "Left"; the second pass finds no dot and sets info. When a later step fails,
// object may already have moved, while info is left untouched.
bool FindPropPath(TObject*& object, const TPropInfo*& info, std::string_view path) {
    if (!object)
        return false;
    for (;;) {
        const size_t dot = path.find('.');
        const std::string_view head = path.substr(0, dot);
        const TPropInfo* p = GetPropInfo(*object, head);
        if (!p)
            return false;
        if (dot == std::string_view::npos) {
            info = p;
            return true;
        }
        // Only the steps before the last must be readable objects; the last one may be of any
        // kind.
        if (p->Kind != tkClass || !p->GetObj)
            return false;
        TObject* next = p->GetObj(*object);
        if (!next)
            return false;
        object = next;
        path = path.substr(dot + 1);
    }
}

int64_t GetOrdProp(TObject& object, std::string_view path) {
    auto [o, p] = Resolve(object, path);
    if (!IsOrdinal(*p) || !p->GetOrd)
        WrongKind(*p);
    return p->GetOrd(*o);
}

void SetOrdProp(TObject& object, std::string_view path, int64_t value) {
    auto [o, p] = Resolve(object, path);
    // The kind is tested before the setter, so a read-only property of another kind is reported as
    // a wrong type, not as read-only.
    if (!IsOrdinal(*p))
        WrongKind(*p);
    if (!p->SetOrd)
        ReadOnly(*p);
    p->SetOrd(*o, value);
}

double GetFloatProp(TObject& object, std::string_view path) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkFloat)
        WrongKind(*p);
    return p->GetFloat(*o);
}

void SetFloatProp(TObject& object, std::string_view path, double value) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkFloat)
        WrongKind(*p);
    if (!p->SetFloat)
        ReadOnly(*p);
    p->SetFloat(*o, value);
}

std::string GetStrProp(TObject& object, std::string_view path) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkString)
        WrongKind(*p);
    return p->GetStr(*o);
}

void SetStrProp(TObject& object, std::string_view path, const std::string& value) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkString)
        WrongKind(*p);
    if (!p->SetStr)
        ReadOnly(*p);
    p->SetStr(*o, value);
}

TObject* GetObjectProp(TObject& object, std::string_view path) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkClass || !p->GetObj)
        WrongKind(*p);
    return p->GetObj(*o);
}

void SetObjectProp(TObject& object, std::string_view path, TObject* value) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkClass)
        WrongKind(*p);
    if (!p->SetObj)
        ReadOnly(*p);
    // The setter made by props::Object accepts null and raises EInvalidCast for an object of
    // another class.
    p->SetObj(*o, value);
}

std::string GetEnumProp(TObject& object, std::string_view path) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkEnumeration)
        WrongKind(*p);
    const int64_t v = p->GetOrd(*o);
    if (v >= 0 && v < static_cast<int64_t>(p->EnumNames.size()))
        return p->EnumNames[static_cast<size_t>(v)];
    // An ordinal without a name comes back as its decimal text instead of raising an error.
    return rtl::IntToStr(v);
}

void SetEnumProp(TObject& object, std::string_view path, std::string_view value) {
    auto [o, p] = Resolve(object, path);
    if (p->Kind != tkEnumeration)
        WrongKind(*p);
    if (!p->SetOrd)
        ReadOnly(*p);
    p->SetOrd(*o, EnumOrdinal(*p, value));
}

// Bit i stands for EnumNames[i]: with the names a, b, c the value 5 gives "[a,c]" and 0 gives
// "[]". Bits that have no name are left out of the text.
std::string SetToString(const TPropInfo& info, int64_t bits) {
    std::string text = "[";
    for (size_t i = 0; i < info.EnumNames.size() && i < 64; ++i)
        if (static_cast<uint64_t>(bits) & (uint64_t(1) << i)) {
            // The text already holds the opening bracket, so a length above 1 means that a name
            // came before.
            if (text.size() > 1)
                text += ',';
            text += info.EnumNames[i];
        }
    return text + "]";
}

// The reverse of SetToString: with the names a, b, c the text "[a, c]" gives 1 | 4 = 5. The
// brackets are optional, blanks around names are trimmed and empty pieces are skipped, so "[]"
// gives 0. An unknown name raises EConvertError.
int64_t StringToSet(const TPropInfo& info, std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.front() == '[')
        body.remove_prefix(1);
    if (!body.empty() && body.back() == ']')
        body.remove_suffix(1);
    uint64_t bits = 0;
    while (!body.empty()) {
        const size_t comma = body.find(',');
        const std::string name = rtl::Trim(body.substr(0, comma));
        if (!name.empty())
            bits |= uint64_t(1) << EnumOrdinal(info, name);
        if (comma == std::string_view::npos)
            break;
        body.remove_prefix(comma + 1);
    }
    return static_cast<int64_t>(bits);
}

TPropValue GetPropValue(TObject& object, std::string_view path, bool preferStrings) {
    auto [o, p] = Resolve(object, path);
    switch (p->Kind) {
    case tkInteger:
    case tkInt64:
        return p->GetOrd(*o);
    case tkEnumeration:
        // Booleans are enumerations in the tables, so with preferStrings they come back as "False"
        // or "True", and as 0 or 1 without it.
        if (preferStrings)
            return GetEnumProp(*o, p->Name);
        return p->GetOrd(*o);
    case tkSet:
        if (preferStrings)
            return SetToString(*p, p->GetOrd(*o));
        return p->GetOrd(*o);
    case tkFloat:
        return p->GetFloat(*o);
    case tkString:
        return p->GetStr(*o);
    case tkClass:
        // An object the framework cannot hand out (a picture holder) has no value to read.
        if (!p->GetObj)
            WrongKind(*p);
        return p->GetObj(*o);
    default:
        // Events end up here and give an empty variant rather than an error.
        return std::monostate{};
    }
}

void SetPropValue(TObject& object, std::string_view path, const TPropValue& value) {
    auto [o, p] = Resolve(object, path);
    // Entries without any setter, such as events and listed objects, stop here whatever the value
    // holds.
    if (!p->HasSetter())
        ReadOnly(*p);
    const auto* text = std::get_if<std::string>(&value);
    const auto* number = std::get_if<int64_t>(&value);
    const auto* real = std::get_if<double>(&value);
    switch (p->Kind) {
    case tkInteger:
    case tkInt64:
        if (number)
            p->SetOrd(*o, *number);
        else if (real)
            p->SetOrd(*o, static_cast<int64_t>(std::nearbyint(*real)));
        else if (text)
            p->SetOrd(*o, rtl::StrToInt64(*text));
        else
            WrongKind(*p);
        return;
    case tkEnumeration:
        // A number is passed on as the ordinal without a look at EnumNames; only text is matched
        // against the names. A double is refused, for sets as well.
        if (number)
            p->SetOrd(*o, *number);
        else if (text)
            p->SetOrd(*o, EnumOrdinal(*p, rtl::Trim(*text)));
        else
            WrongKind(*p);
        return;
    case tkSet:
        // A number is taken as the whole bit mask, so it replaces the set rather than adding a
        // member.
        if (number)
            p->SetOrd(*o, *number);
        else if (text)
            p->SetOrd(*o, StringToSet(*p, *text));
        else
            WrongKind(*p);
        return;
    case tkFloat:
        if (real)
            p->SetFloat(*o, *real);
        else if (number)
            p->SetFloat(*o, static_cast<double>(*number));
        else if (text)
            p->SetFloat(*o, rtl::StrToFloat(*text, rtl::TFormatSettings{}));
        else
            WrongKind(*p);
        return;
    case tkString:
        if (text)
            p->SetStr(*o, *text);
        else if (number)
            p->SetStr(*o, rtl::IntToStr(*number));
        else if (real)
            p->SetStr(*o, rtl::FloatToStr(*real));
        else
            WrongKind(*p);
        return;
    case tkClass:
        // A null object pointer still counts as an object value and reaches the setter; an empty
        // variant does not.
        if (const auto* obj = std::get_if<TObject*>(&value))
            p->SetObj(*o, *obj);
        else
            WrongKind(*p);
        return;
    default:
        WrongKind(*p);
    }
}

bool IsStoredProp(TObject& object, const TPropInfo& info) {
    // Without a declared default there is nothing to compare with, so the property counts as
    // stored. With a default of 0, a value of 0 gives false and 1 gives true.
    if (!IsOrdinal(info) || !info.Default || !info.GetOrd)
        return true;
    return info.GetOrd(object) != *info.Default;
}

} // namespace vcl
