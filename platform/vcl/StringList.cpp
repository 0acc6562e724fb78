/*
 * Holds strings in one vector and calls OnChange after editing it. Assign and SetText finish
 * filling the vector before they report, so a handler runs once per call and sees the complete new
 * content.
 */
#include "platform/vcl/StringList.h"

#include "platform/vcl/TypInfo.h"

namespace vcl {

const TClassInfo& TStringList::ClassInfo() const {
    static const TClassInfo info{"TStringList", &TPersistent::ClassInfo(), {}};
    return info;
}

const std::string& TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
    return FItems[static_cast<size_t>(index)];
}

int TStringList::Add(const std::string& value) {
    FItems.push_back(value);
    Changed();
    return Count() - 1;
}

void TStringList::Clear() {
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TStringList::Assign(const TPersistent* source) {
    if (!source) {
        FItems.clear();
        Changed();
        return;
    }
    if (const auto* list = dynamic_cast<const TStringList*>(source)) {
        // Assigning the list to itself skips the copy but still reports a change.
        if (list != this)
            FItems = list->FItems;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

std::string TStringList::Text() const {
    std::string result;
    for (const std::string& item : FItems)
        result += item + "\r\n";
    return result;
}

void TStringList::SetText(const std::string& value) {
    FItems.clear();
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            FItems.push_back(value.substr(start));
            break;
        }
        FItems.push_back(value.substr(start, end - start));
        // CR LF counts as one break: in "a\r\nb" end is 1 and start becomes 3. Two line feeds in a
        // row give an empty item between them, while a break at the very end adds none, so the
        // output of Text reads back as the same items.
        start = end + (value.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    Changed();
}

void TStringList::Changed() {
    if (OnChange)
        OnChange(this);
}

} // namespace vcl
