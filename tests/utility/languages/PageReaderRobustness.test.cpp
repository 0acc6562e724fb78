// Damaged pages: a bounded, deterministic run of mutated pages through the page reader and the
// manager (under the sanitizers of the test build). Every page must either load or raise the
// stream read error: no crash, no other error, no huge allocation.

#include "tests/utility/languages/LanguagePageFixture.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <random>

using namespace Tarn;
using namespace languages_test;

namespace {

constexpr int Rounds = 20000;

std::string Mutate(std::string page, std::mt19937& random) {
    auto pick = [&](size_t bound) { return bound == 0 ? size_t(0) : size_t(random() % bound); };
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        switch (random() % 6) {
        case 0: // flip a byte
            if (!page.empty())
                page[pick(page.size())] ^= static_cast<char>(1 + random() % 255);
            break;
        case 1: // cut the page short
            page.resize(pick(page.size() + 1));
            break;
        case 2: // insert random bytes
            page.insert(pick(page.size() + 1), std::string(1 + random() % 8, static_cast<char>(random())));
            break;
        case 3: { // overwrite four bytes with a count, often a huge one
            if (page.size() >= 4) {
                const uint32_t count = random() % 2 ? random() : random() % 64;
                const size_t at = pick(page.size() - 3);
                for (int b = 0; b < 4; ++b)
                    page[at + b] = static_cast<char>(count >> (8 * b));
            }
            break;
        }
        case 4: // duplicate a stretch
            if (!page.empty()) {
                const size_t at = pick(page.size());
                page.insert(pick(page.size() + 1), page.substr(at, 1 + pick(16)));
            }
            break;
        default: // lone surrogates and odd units
            page += std::string("\x01\x00\x00\x00\x00\xD8", 6);
            break;
        }
    }
    return page;
}

TEST(PageReaderRobustness, MutatedPagesLoadOrRaiseReadError) {
    const std::vector<std::string> seeds = {
        PageBytes({{"L_OK", "Ok"}}),
        PageBytes({{"header_mode", "Mode"}, {"empty", ""}, {"multi", "one\r\ntwo"}, {"emoji", "😀 Grüße"}}),
        PageBytes({}),
        std::string(64, '\0'),
    };
    std::mt19937 random(20240611);
    int loaded = 0, rejected = 0;
    for (int round = 0; round < Rounds; ++round) {
        const std::string page = Mutate(seeds[round % seeds.size()], random);
        rtl::TMemoryStream stream(page);
        TLanguageManager::TPage entries;
        try {
            TLanguageManager::ReadPageStream(stream, entries);
            ++loaded;
            size_t units = 0;
            for (const auto& entry : entries)
                units += entry.ID.size() + entry.Value.size();
            EXPECT_LE(units, page.size() * 2) << "round " << round; // never more text than bytes
        } catch (const rtl::EReadError&) {
            ++rejected;
        }
    }
    // Both outcomes occur, so the mutations reach past the first count.
    EXPECT_GT(loaded, Rounds / 20);
    EXPECT_GT(rejected, Rounds / 20);
}

class DamagedPageFolder : public LanguageFolder {};

TEST_F(DamagedPageFolder, ManagerSurvivesDamagedPagesOnDisk) {
    WriteRoot("en");
    std::mt19937 random(7);
    const std::string seed = PageBytes({{"k", "value"}, {"other", "text"}});
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<TLanguageManagerDirectoryReader>(Dir));
    for (int round = 0; round < 200; ++round) {
        const std::string name = "page" + std::to_string(round);
        WriteRaw("en/" + name + ".locbin", Mutate(seed, random));
        try {
            const std::string text = manager.ParseStrAll("[[" + name + "@k]] and [[" + name + "@other]]");
            EXPECT_FALSE(text.empty());
        } catch (const rtl::EReadError&) {
        }
    }
}

TEST(ReferenceMarkupRobustness, RandomBracketTextsTerminateAndKeepUnknownReferences) {
    // A manager over an empty source: every reference stays as it is, so the text must too.
    class EmptyReader : public TLanguageManagerReader {
    public:
        std::unique_ptr<rtl::TStream> ReadPage(const std::string&, TLanguageISO639) override {
            return nullptr;
        }
        std::vector<TLanguageISO639> GetLanguages() override { return {}; }
    };
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::make_unique<EmptyReader>());
    const std::string alphabet = "[]@a ";
    std::mt19937 random(99);
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 24, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        EXPECT_EQ(manager.ParseStrAll(text), text) << text;
    }
}

} // namespace
