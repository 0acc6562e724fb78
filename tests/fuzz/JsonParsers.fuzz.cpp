// Differential fuzz target for the JSON text parsers: whatever the single-pass parser accepts, the
// rule parser reads to the same tree (kinds, keys in order, values), and ParseJson raises nothing
// but the library's error. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with the
// stand-alone driver in FuzzDriver.cpp.

#include "utility/Tarn.JSON.h"

#include "platform/rtl/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace Tarn;

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "JSON parsers fuzz target: %s\n", what);
        std::abort();
    }
}

bool Same(const IJValue& a, const IJValue& b) {
    if (a->IsObject() != b->IsObject() || a->IsArray() != b->IsArray() || a->IsString() != b->IsString() ||
        a->IsInteger() != b->IsInteger() || a->IsFloat() != b->IsFloat() || a->IsBoolean() != b->IsBoolean())
        return false;
    if (a->IsObject()) {
        const IJObject x = a->AsObject(), y = b->AsObject();
        if (x->Count() != y->Count())
            return false;
        for (int i = 0; i < x->Count(); ++i)
            if (x->GetItemKey(i) != y->GetItemKey(i) || !Same(x->GetMemory(i), y->GetMemory(i)))
                return false;
        return true;
    }
    if (a->IsArray()) {
        const IJArray x = a->AsArray(), y = b->AsArray();
        if (x->Count() != y->Count())
            return false;
        for (int i = 0; i < x->Count(); ++i)
            if (!Same(x->GetMemory(i), y->GetMemory(i)))
                return false;
        return true;
    }
    return a->ToJSON() == b->ToJSON();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const IJValue fast = JsonDetail::ParseFast(text)) {
        IJValue byRules;
        try {
            byRules = JsonDetail::ParseByRules(text);
        } catch (const rtl::Exception&) {
            Check(false, "the rule parser refuses a text the single-pass parser accepts");
        }
        Check(Same(fast, byRules), "the parsers read one text to different trees");
    }
    try {
        TJValue::ParseJson(text);
    } catch (const rtl::Exception&) {
    }
    return 0;
}
