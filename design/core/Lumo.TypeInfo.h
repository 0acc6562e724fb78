#pragma once
// Questions about the published properties of an object's class.

#include <string_view>

namespace vcl {
class TObject;
}

namespace Lumo {

// True when the instance's class publishes a property of that name (names compare without case);
// false for no instance.
bool HasPublishedProperty(const vcl::TObject* Instance, std::string_view Name);

} // namespace Lumo
