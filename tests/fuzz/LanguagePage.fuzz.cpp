// Fuzz target for the language-page reader. Any bytes either load as a page or raise the stream read
// error; a loaded page is sorted, holds no more text than its bytes can carry, and answers every
// lookup with the text of its first entry under that key. A damaged page keeps raising from the
// manager's lookups. Built for libFuzzer (QUELLORA_LIBFUZZER, clang) and everywhere with the
// stand-alone driver in FuzzDriver.cpp.

#include "utility/Tarn.Languages.AppLocalizations.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Tarn;

namespace {

const std::string PageName = "p";
// Enough lookups to reach past the first entries without making a long page slow.
constexpr size_t MaxLookups = 64;

// Serves the input as the page "p" of every language.
class InputReader : public TLanguageManagerReader {
public:
    explicit InputReader(const std::string& bytes) : FBytes(bytes) {}
    std::unique_ptr<rtl::TStream> ReadPage(const std::string& Page, TLanguageISO639) override {
        if (Page != PageName)
            return nullptr;
        return std::make_unique<rtl::TMemoryStream>(FBytes);
    }
    std::vector<TLanguageISO639> GetLanguages() override { return {ISO_en}; }

private:
    const std::string& FBytes;
};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "LanguagePage fuzz target: %s\n", what);
        std::abort();
    }
}

std::unique_ptr<TLanguageManager> ManagerOver(const std::string& bytes) {
    auto manager = std::make_unique<TLanguageManager>(ISO_en);
    manager->SetReader(std::make_unique<InputReader>(bytes));
    return manager;
}

void CheckDamagedPage(const std::string& bytes) {
    auto manager = ManagerOver(bytes);
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool raised = false;
        try {
            manager->Str("k", PageName);
        } catch (const rtl::EReadError&) {
            raised = true;
        }
        Check(raised, "a damaged page did not raise from the lookup");
    }
}

void CheckLoadedPage(const std::string& bytes, const TLanguageManager::TPage& page) {
    // Each entry takes at least 8 bytes of counts; each UTF-16 unit (2 bytes) gives at most 3 UTF-8
    // bytes.
    size_t text = 0;
    for (const auto& entry : page)
        text += entry.ID.size() + entry.Value.size();
    Check(page.size() * 8 <= bytes.size(), "more entries than the bytes can hold");
    Check(text <= bytes.size() / 2 * 3, "more text than the bytes can hold");
    Check(std::is_sorted(page.begin(), page.end(), [](const auto& a, const auto& b) { return a.ID < b.ID; }),
          "the page is not sorted by key");

    auto manager = ManagerOver(bytes);
    for (size_t i = 0; i < page.size() && i < MaxLookups; ++i) {
        const auto first =
            std::find_if(page.begin(), page.end(), [&](const auto& entry) { return entry.ID == page[i].ID; });
        Check(manager->Str(page[i].ID, PageName) == first->Value, "a lookup found another text");
        manager->ParseStrAll(page[i].Value); // texts with any markup in them terminate
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    rtl::TMemoryStream stream(bytes);
    TLanguageManager::TPage page;
    try {
        TLanguageManager::ReadPageStream(stream, page);
    } catch (const rtl::EReadError&) {
        CheckDamagedPage(bytes);
        return 0;
    }
    CheckLoadedPage(bytes, page);
    // The input as a text with references into itself.
    ManagerOver(bytes)->ParseStrAll(bytes);
    return 0;
}
