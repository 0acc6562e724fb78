#pragma once
// A persistent object with an owner that copies itself by its published properties.

#include "platform/vcl/Classes.h"

namespace Tarn {

class TMPersistent : public vcl::TPersistent {
public:
    explicit TMPersistent(vcl::TPersistent* owner) : FOwner(owner) {}
    const vcl::TClassInfo& ClassInfo() const override;

    // Published read-only: a copy keeps its own owner.
    vcl::TPersistent* Owner() const { return FOwner; }

    // From another TMPersistent: every published property of source that this object also
    // publishes with a setter, in the order of their names, read with text preferred. From
    // anything else: the base class's assignment.
    void Assign(const vcl::TPersistent* source) override;

private:
    vcl::TPersistent* FOwner = nullptr;
};

} // namespace Tarn
