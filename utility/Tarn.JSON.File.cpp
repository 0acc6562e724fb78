// JSON files: UTF-8 with or without a byte-order mark on reading, with one on writing.

#include "utility/Tarn.JSON.h"

#include "utility/Tarn.JSON.Writer.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Utf16.h"

namespace Tarn {

IJValue TJValue::LoadFromFile(const std::string& filePath) {
    std::string bytes = rtl::ReadFileBytes(filePath);
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Malformed UTF-8 becomes U+FFFD, as decoding the file's text does.
    if (rtl::IsWellFormedUtf8(text))
        return ParseJson(text);
    std::string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        rtl::AppendCodePoint(clean, rtl::DecodeUtf8(text, i));
    return ParseJson(clean);
}

void TJValue::SaveToFile(const IJValue& value, const std::string& filePath, TJValueWriteToFileFlags flags) {
    TJsonWriter writer((flags & PrettyPrint) != 0, 4);
    writer.Put("\xEF\xBB\xBF");
    if (value)
        writer.Value(*value, 0);
    else
        writer.Put("null");
    // Always flushed before the rename: that is what keeps the old file whole on a crash.
    rtl::WriteFileAtomically(filePath, writer.Take());
}

} // namespace Tarn
