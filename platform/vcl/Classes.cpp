/*
 * Implements the component tree: ownership, names, state flags, and the messages that keep
 * references from outliving their targets. An owner holds its components in FComponents and frees
 * them last first; components that refer to each other across owners are linked through
 * FFreeNotifies and hear opRemove when the other goes. ReadComponent marks a tree as reading while
 * its values are set, then clears the mark and runs Loaded from the leaves up to the root.
 */
#include "platform/vcl/Classes.h"

#include "platform/vcl/TypInfo.h"

#include <algorithm>
#include <cctype>

namespace vcl {

namespace {

bool IsIdentifier(const std::string& name) {
    // The casts matter: the cctype functions are undefined for negative char values. "Button1" and
    // "_x" pass, "1Button" and the empty name do not.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

const TClassInfo& TObject::ClassInfo() const {
    static const TClassInfo info{"TObject", nullptr, {}};
    return info;
}

const char* TObject::ClassName() const {
    return ClassInfo().ClassName.c_str();
}

const TClassInfo& TPersistent::ClassInfo() const {
    static const TClassInfo info{"TPersistent", &TObject::ClassInfo(), {}};
    return info;
}

void TPersistent::Assign(const TPersistent* source) {
    if (source) {
        // The source does the copying, so a class can learn new targets by overriding AssignTo;
        // the base AssignTo raises the error naming both classes.
        source->AssignTo(this);
        return;
    }
    throw rtl::EConvertError(std::string("Cannot assign a nil to a ") + ClassName() + ".");
}

void TPersistent::AssignTo(TPersistent* dest) const {
    throw rtl::EConvertError(std::string("Cannot assign a ") + ClassName() + " to a " +
                             (dest ? dest->ClassName() : "nil") + ".");
}

const TClassInfo& TComponent::ClassInfo() const {
    static const TClassInfo info{"TComponent",
                                 &TPersistent::ClassInfo(),
                                 {props::String("Name", &TComponent::Name, &TComponent::SetName),
                                  props::Integer("Tag", &TComponent::Tag, &TComponent::SetTag)}};
    return info;
}

TComponent::TComponent(TComponent* owner) {
    // Only the TComponent part exists during this call, so the owner's Notification must not rely
    // on the derived class of the new component.
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Everyone watching this component hears of its end, then it stops watching others.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // The entry is taken off before the calls, and the other side drops its link back, so
        // neither list keeps a pointer to the dying component.
        FFreeNotifies.pop_back();
        other->RemoveNotification(this);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    // Still set only when the component is deleted directly; DestroyComponents clears FOwner
    // before it frees a component.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
    return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(int value) {
    if (!FOwner)
        return;
    auto& list = FOwner->FComponents;
    const int count = static_cast<int>(list.size());
    // Out-of-range positions move to the nearest end: with three components, 10 becomes 2 and -1
    // becomes 0.
    value = std::clamp(value, 0, count - 1);
    const int current = ComponentIndex();
    if (current == value)
        return;
    // The position counts in the list after the removal. Moving A to 2 in A B C D leaves B C D,
    // then inserts before D: B C A D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameName(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::SetName(const std::string& value) {
    if (value == FName)
        return;
    if (!value.empty() && !IsIdentifier(value))
        throw EComponentError("'" + value + "' is not a valid component name");
    // Without an owner there are no siblings to compare with; the null component makes
    // ValidateRename skip the duplicate test.
    if (FOwner)
        FOwner->ValidateRename(this, FName, value);
    else
        ValidateRename(nullptr, FName, value);
    FName = value;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName) {
    // A change of case alone, such as "edit1" to "Edit1", must pass: the search ignores case and
    // would find the component itself.
    if (component && !SameName(curName, newName) && FindComponent(newName))
        throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::SetReading(bool value) {
    if (value)
        FComponentState.Include(csReading).Include(csLoading);
    else
        FComponentState.Exclude(csReading);
}

void TComponent::Loaded() {
    FComponentState.Exclude(csLoading);
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    // The link is kept on both sides so that whichever component dies first can remove itself from
    // the other's list. The searches keep repeated requests from adding duplicates.
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
        other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other)
        return;
    RemoveNotification(other);
    other->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component),
                        FFreeNotifies.end());
}

void TComponent::DestroyComponents() {
    // The list is looked at afresh on each pass, since freeing one component may free or remove
    // others.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        Remove(last);
        last->FOwner = nullptr;
        Free(last); // owned
    }
}

void Free(TComponent* component) {
    if (!component)
        return;
    // A virtual call that must come before delete, while the derived parts still exist.
    component->BeforeDestruction();
    delete component;
}

void TComponent::Destroying() {
    // Also stops the walk down the tree from being repeated when BeforeDestruction and the
    // destructors each call this.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component->FOwner == this)
        return;
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    // Checked before Insert; afterwards FindComponent would find the component under its own name
    // and refuse it.
    if (!component->FName.empty())
        ValidateRename(component, "", component->FName);
    Insert(component);
    // Components created while their owner is being read join the reading state, so ReadComponent
    // later runs Loaded for them too.
    if (FComponentState.Contains(csReading))
        component->FComponentState.Include(csReading).Include(csLoading);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->FOwner != this)
        return;
    // Sent while the component is still in the list and still knows its owner.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component) {
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
    component->FOwner = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The owner tells its other components of removals, so references among siblings are cleared.
    if (operation == opRemove && component)
        RemoveNotification(component);
    // An owner in destruction skips the broadcast, because its other components are about to go as
    // well.
    if (operation == opRemove && !FComponentState.Contains(csDestroying))
        for (TComponent* c : FComponents)
            if (c != component)
                c->Notification(component, operation);
}

namespace {

void SetReadingTree(TComponent* c, bool value) {
    c->SetReading(value);
    for (TComponent* owned : c->ComponentList())
        SetReadingTree(owned, value);
}

void LoadedTree(TComponent* c) {
    // Loaded may create or free components: walk a copy.
    const std::vector<TComponent*> owned = c->ComponentList();
    for (TComponent* o : owned)
        LoadedTree(o);
    // The flag is tested so that a component whose Loaded has already run is not loaded twice.
    if (c->IsLoading())
        c->Loaded();
}

} // namespace

void ReadComponent(TComponent* root, const std::function<void()>& build) {
    SetReadingTree(root, true);
    try {
        build();
    } catch (...) {
        // After a failure only csReading is cleared; Loaded does not run on a half-built tree.
        SetReadingTree(root, false);
        throw;
    }
    // Cleared for the whole tree before the first Loaded, so that code run from there finds no
    // component still ignoring layout requests.
    SetReadingTree(root, false);
    LoadedTree(root);
}

} // namespace vcl
