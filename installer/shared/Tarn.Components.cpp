/*
 * Copies one persistent object into another by property name through the published class
 * information, so the two may be of different classes and share only some names.
 */
#include "installer/shared/Tarn.Components.h"

#include "platform/vcl/TypInfo.h"

namespace Tarn {

const vcl::TClassInfo& TMPersistent::ClassInfo() const {
    static const vcl::TClassInfo info{
        "TMPersistent",
        &vcl::TPersistent::ClassInfo(),
        {vcl::props::Object<TMPersistent, vcl::TPersistent>("Owner", "TPersistent", &TMPersistent::Owner)}};
    return info;
}

void TMPersistent::Assign(const vcl::TPersistent* source) {
    const auto* from = dynamic_cast<const TMPersistent*>(source);
    // A null source fails the cast as well and goes to the base class.
    if (!from) {
        vcl::TPersistent::Assign(source);
        return;
    }
    if (from == this)
        return;
    // The property readers take a mutable object; reading changes nothing.
    auto& readable = const_cast<TMPersistent&>(*from);
    for (const vcl::TPropInfo* property : vcl::GetPropList(*from)) {
        const vcl::TPropInfo* mine = vcl::GetPropInfo(*this, property->Name);
        // Owner is passed over here, because ClassInfo publishes it with a getter only.
        if (!mine || !mine->HasSetter())
            continue;
        vcl::SetPropValue(*this, property->Name, vcl::GetPropValue(readable, property->Name, true));
    }
}

} // namespace Tarn
