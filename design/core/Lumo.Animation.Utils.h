#pragma once
// Published properties reached through a dotted path ("Margins.Left"): the animation controller
// reads and writes a property of a sub-object of its component this way. A path that does not
// exist raises rtl::EPropertyError.

#include "platform/vcl/TypInfo.h"

#include <string>

namespace Lumo {

// Follows every part of Path but the last through object properties, starting at Instance.
// Path is left holding the last name; the result is the object that owns it.
vcl::TObject* ResolvePropertyPath(vcl::TObject* Instance, std::string& Path);

vcl::TTypeKind GetPropertyPathKind(vcl::TObject* Component, std::string Path);
// Enumerations and sets come back as their ordinal values, not as text.
vcl::TPropValue GetPropertyPathValue(vcl::TObject* Component, std::string Path);
void SetPropertyPathValue(vcl::TObject* Component, std::string Path, const vcl::TPropValue& Value);

} // namespace Lumo
