#pragma once
// The component model: small sets over enumerations, TPersistent (assignment and the published
// property table), TComponent (owner tree, names, state flags, free notification) and the events.

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vcl {

// A set of values of an enumeration with at most 64 members, as the framework's "set of" types.
template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            FBits |= Bit(e);
    }
    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr TSet& Include(E e) {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet& Exclude(E e) {
        FBits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint64_t Bits() const { return FBits; }
    static constexpr TSet FromBits(uint64_t bits) {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr TSet operator+(TSet o) const { return FromBits(FBits | o.FBits); }
    constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
    constexpr TSet operator*(TSet o) const { return FromBits(FBits & o.FBits); }
    constexpr TSet operator+(E e) const { return FromBits(FBits | Bit(e)); }
    constexpr TSet operator-(E e) const { return FromBits(FBits & ~Bit(e)); }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
    uint64_t FBits = 0;
};

struct TClassInfo;
class TFiler;

// The root of the framework's classes: a class name and the published-property table.
class TObject {
public:
    virtual ~TObject() = default;
    // The class's published properties (TypInfo.h); the root has none.
    virtual const TClassInfo& ClassInfo() const;
    const char* ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// An object that can copy itself to another of a related class.
class TPersistent : public TObject {
public:
    const TClassInfo& ClassInfo() const override;
    // Copies source into this object: asks source to AssignTo this; raises rtl::EConvertError
    // "Cannot assign a <source class> to a <this class>." when neither knows the other.
    virtual void Assign(const TPersistent* source);
    // Declares the values a component stream holds beside the published properties
    // (TFiler::DefineBinaryProperty, Streaming.h); the base declares none.
    virtual void DefineProperties(TFiler& filer) {}

protected:
    virtual void AssignTo(TPersistent* dest) const;
};

enum class TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using enum TComponentStateItem;
using TComponentState = TSet<TComponentStateItem>;

enum class TOperation { opInsert, opRemove };
using enum TOperation;

// A component: created with an owner that deletes it with itself; the owner keeps its components
// in creation order (ComponentIndex). A deleted component leaves its owner's list, and every
// component that asked for a free notification about it hears opRemove first.
// Create components with Create<T>(owner, ...), which also runs AfterConstruction.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const TClassInfo& ClassInfo() const override;

    // Runs once the object is complete (virtual calls reach the derived class here).
    virtual void AfterConstruction() {}
    // Runs once before the object is deleted (Free, the owner), while every derived part still
    // exists: the place for destroy events. Marks the component and its own as destroying.
    virtual void BeforeDestruction() { Destroying(); }

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // Raises rtl::EArgumentOutOfRangeException for a bad index.
    TComponent* Components(int index) const;
    const std::vector<TComponent*>& ComponentList() const { return FComponents; }
    int ComponentIndex() const;
    void SetComponentIndex(int value);
    // Case-insensitive; nullptr when none.
    TComponent* FindComponent(const std::string& name) const;

    const std::string& Name() const { return FName; }
    // Raises EComponentError for a name that is not an identifier or that a sibling already has.
    void SetName(const std::string& value);
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t value) { FTag = value; }

    TComponentState ComponentState() const { return FComponentState; }
    bool IsReading() const { return FComponentState.Contains(csReading); }
    bool IsLoading() const { return FComponentState.Contains(csLoading); }
    bool IsDestroying() const { return FComponentState.Contains(csDestroying); }
    // Reading brackets around building a component tree from designed values (see ReadComponent).
    void SetReading(bool value);
    // Runs after the designed values were read; clears csLoading.
    virtual void Loaded();

    // Asks to hear Notification(this component, opRemove) when other is freed (and vice versa).
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Deletes the owned components, last first.
    void DestroyComponents();
    // Sets csDestroying on this component and every owned one (derived destructors call it first).
    void Destroying();

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // The components a component stream writes inside this one, in order (root: the component
    // the stream starts with); the base lists none.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {}

protected:
    // Another component was inserted into or removed from the owner, or a component this one
    // watches is being freed.
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    intptr_t FTag = 0;
    TComponentState FComponentState;
};

class EComponentError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// An operation that the object's state does not allow (focusing a hidden control, showing a
// visible form modally).
class EInvalidOperation : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Creates a component with its owner, then runs AfterConstruction. The owner deletes it; with a
// null owner the caller must keep the result in a unique_ptr (see Make).
template <class T, class... A> T* Create(TComponent* owner, A&&... args) {
    static_assert(std::is_base_of_v<TComponent, T>);
    if (!owner)
        throw EComponentError("A component without owner must be made with vcl::Make");
    T* made = new T(owner, std::forward<A>(args)...); // owned by owner from here on
    try {
        made->AfterConstruction();
    } catch (...) {
        delete made;
        throw;
    }
    return made;
}

// Creates a component without owner, owned by the returned pointer.
// Deletes a component as its owner does: BeforeDestruction, then the destructors.
void Free(TComponent* component);

struct TComponentDeleter {
    void operator()(TComponent* component) const { Free(component); }
};
// A component without owner, held by its creator.
template <class T> using TOwned = std::unique_ptr<T, TComponentDeleter>;

template <class T, class... A> TOwned<T> Make(A&&... args) {
    static_assert(std::is_base_of_v<TComponent, T>);
    TOwned<T> made(new T(nullptr, std::forward<A>(args)...));
    made->AfterConstruction();
    return made;
}

// Builds a component tree from designed values: the root and every component it owns carry
// csReading and csLoading while build runs; then Loaded runs depth first: the owned components
// in owner order (each after its own components), the root last.
void ReadComponent(TComponent* root, const std::function<void()>& build);

} // namespace vcl
