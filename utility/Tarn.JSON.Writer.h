#pragma once
// The text writer behind ToJSON, Format, SaveToFile and EscapeJSONString: one growing buffer that
// the values append to through raw pointers.

#include "utility/Tarn.JSON.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace Tarn {

class TJsonWriter {
public:
    TJsonWriter(bool pretty, int indentation);
    ~TJsonWriter();
    TJsonWriter(const TJsonWriter&) = delete;
    TJsonWriter& operator=(const TJsonWriter&) = delete;

    void Value(const TJValue& value, int baseIdent) { value.WriteTo(*this, baseIdent); }
    // Room for n more bytes; Commit marks how far they were used.
    char* Room(size_t n) {
        if (FCapacity - FLength < n)
            Grow(n);
        return FData + FLength;
    }
    void Commit(char* end) { FLength = static_cast<size_t>(end - FData); }
    void Put(char c) { *Room(1) = c, ++FLength; }
    void Put(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        FLength += text.size();
    }
    void Blanks(int count) {
        if (count > 0)
            Commit(std::fill_n(Room(static_cast<size_t>(count)), count, ' '));
    }
    // A member's key with its separators: [","] key ":".
    void Key(std::string_view key, bool first) {
        Room(key.size() * 6 + 4);
        if (!first)
            FData[FLength++] = ',';
        String(key);
        FData[FLength++] = ':';
    }
    // A quoted string with the escapes EscapeJSONString describes.
    void String(std::string_view text);
    std::string Take() const { return std::string(FData, FLength); }

    const bool Pretty;
    const int Indentation;

private:
    void Grow(size_t n);

    char* FData = nullptr;
    size_t FLength = 0;
    size_t FCapacity = 0;
};

} // namespace Tarn
