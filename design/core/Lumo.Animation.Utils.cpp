/*
 * Reads and writes properties by dotted path. Each accessor first walks to the object that owns
 * the last name and checks that the property exists, then makes the actual property call on that
 * owner.
 */
#include "design/core/Lumo.Animation.Utils.h"

#include "platform/rtl/Exception.h"

namespace Lumo {

namespace {

[[noreturn]] void Unknown(const std::string& path) {
    throw rtl::EPropertyError("Unknown property: " + path);
}

// The object and the name of the property a path leads to; raises when that property is missing.
vcl::TObject& ResolveExisting(vcl::TObject* component, std::string& path) {
    // The call shortens path to its last name, which the check below and the callers then use.
    vcl::TObject* owner = ResolvePropertyPath(component, path);
    if (!vcl::GetPropInfo(*owner, path))
        Unknown(path);
    return *owner;
}

} // namespace

vcl::TObject* ResolvePropertyPath(vcl::TObject* Instance, std::string& Path) {
    for (;;) {
        // Catches a null start as well as an empty object property along the way. The message
        // holds only the part of the path still unresolved.
        if (!Instance)
            Unknown(Path);
        const size_t dot = Path.find('.');
        if (dot == std::string::npos)
            return Instance;
        // For "Margins.Left" this fetches the object in "Margins" and leaves "Left" for the next
        // round.
        vcl::TObject* next = vcl::GetObjectProp(*Instance, Path.substr(0, dot));
        Path.erase(0, dot + 1);
        Instance = next;
    }
}

vcl::TTypeKind GetPropertyPathKind(vcl::TObject* Component, std::string Path) {
    vcl::TObject& owner = ResolveExisting(Component, Path);
    return vcl::GetPropInfo(owner, Path)->Kind;
}

vcl::TPropValue GetPropertyPathValue(vcl::TObject* Component, std::string Path) {
    vcl::TObject& owner = ResolveExisting(Component, Path);
    return vcl::GetPropValue(owner, Path, false);
}

void SetPropertyPathValue(vcl::TObject* Component, std::string Path, const vcl::TPropValue& Value) {
    vcl::TObject& owner = ResolveExisting(Component, Path);
    vcl::SetPropValue(owner, Path, Value);
}

} // namespace Lumo
