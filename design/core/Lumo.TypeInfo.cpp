/*
 * Tests for a null instance before dereferencing it for the platform's property lookup.
 */
#include "design/core/Lumo.TypeInfo.h"

#include "platform/vcl/TypInfo.h"

namespace Lumo {

bool HasPublishedProperty(const vcl::TObject* Instance, std::string_view Name) {
    return Instance && vcl::IsPublishedProp(*Instance, Name);
}

} // namespace Lumo
