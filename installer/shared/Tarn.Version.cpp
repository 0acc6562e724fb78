/*
 * Reads, compares and prints four-part version numbers. Parse fills the fields from left to right
 * and raises on a bad part; TryParse wraps it for callers that need a plain yes or no. Comparison
 * and printing follow the same order, from Major to Build.
 */
#include "installer/shared/Tarn.Version.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace Tarn {

namespace {

// The platform's integer conversion, which also refuses blanks after the digits.
uint32_t PartToNumber(std::string_view part) {
    if (!part.empty() && static_cast<unsigned char>(part.back()) <= 0x20)
        throw rtl::EConvertError("'" + std::string(part) + "' is not a valid integer value");
    return static_cast<uint32_t>(rtl::StrToInt(part));
}

} // namespace

void TVersion::Parse(std::string_view From) {
    Clear();
    if (From.empty())
        return;
    char separator = 0;
    // The separator is chosen by this order and not by position: "1-2.3" is split at the dot, and
    // its part "1-2" is refused. Without a separator the whole text is Major.
    for (const char candidate : {'.', ',', '-'}) {
        if (From.find(candidate) != std::string_view::npos) {
            separator = candidate;
            break;
        }
    }
    uint32_t* const parts[] = {&Major, &Minor, &Maintenance, &Build};
    size_t start = 0;
    for (uint32_t* part : parts) {
        const size_t end = separator ? From.find(separator, start) : std::string_view::npos;
        *part = PartToNumber(From.substr(start, end == std::string_view::npos ? end : end - start));
        // Parts not reached keep the 0 from Clear, so "1.2" becomes 1.2.0.0.
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

bool TVersion::TryParse(std::string_view From) {
    TVersion parsed;
    try {
        parsed.Parse(From);
    } catch (const rtl::EConvertError&) {
        Clear();
        return false;
    }
    *this = parsed;
    return true;
}

int TVersion::CompareTo(const TVersion& Version) const {
    const auto order = *this <=> Version;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string TVersion::ToString(char Separator) const {
    std::string text;
    for (const uint32_t part : {Major, Minor, Maintenance, Build}) {
        if (!text.empty())
            text += Separator;
        // A part of 4294967295 prints as "-1".
        text += std::to_string(static_cast<int32_t>(part));
    }
    return text;
}

} // namespace Tarn
