#pragma once
// A list of strings that reports every change through OnChange.

#include "platform/vcl/Classes.h"

#include <string>
#include <vector>

namespace vcl {

class TStringList : public TPersistent {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items) : FItems(items) {}
    const TClassInfo& ClassInfo() const override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises rtl::EArgumentOutOfRangeException outside 0..Count-1.
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    int Add(const std::string& value);
    void Clear();
    // Copies another string list (nil empties this one); anything else as TPersistent does.
    void Assign(const TPersistent* source) override;
    const std::vector<std::string>& Items() const { return FItems; }
    // The items each followed by a line break; setting splits at CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& value);

    TNotifyEvent OnChange;

private:
    void Changed();
    std::vector<std::string> FItems;
};

} // namespace vcl
