#pragma once
// The installer's four-part version number: the packaged program's version, the version of an
// installation's registry record and the installer's own. Reads and prints like the design
// system's version record.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarn {

struct TVersion {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Maintenance = 0;
    uint32_t Build = 0;

    TVersion() = default;
    TVersion(uint32_t AMajor, uint32_t AMinor, uint32_t AMaintenance, uint32_t ABuild)
        : Major(AMajor), Minor(AMinor), Maintenance(AMaintenance), Build(ABuild) {}
    explicit TVersion(std::string_view AString) { Parse(AString); }

    static TVersion Empty() { return {}; }
    void Clear() { *this = TVersion(); }

    // Reads "1.2.3.4" (or "," or "-" as separator; missing parts are 0, parts after the fourth are
    // ignored). A part that is not an integer raises EConvertError "'<part>' is not a valid integer
    // value"; the parts before it stay set.
    void Parse(std::string_view From);
    // The same for text from outside (a registry record) where the caller must not fail: a damaged
    // text gives 0.0.0.0 and false.
    bool TryParse(std::string_view From);

    bool IsEmpty() const { return *this == Empty(); }
    // -1, 0 or 1, part by part from Major to Build.
    int CompareTo(const TVersion& Version) const;
    bool NewerThan(const TVersion& Version) const { return CompareTo(Version) == 1; }
    bool OlderThan(const TVersion& Version) const { return CompareTo(Version) == -1; }

    // The parts as signed 32-bit decimals, as the design system's record prints them.
    std::string ToString() const { return ToString('.'); }
    std::string ToString(char Separator) const;

    // Part by part, in field order.
    friend bool operator==(const TVersion&, const TVersion&) = default;
    friend std::strong_ordering operator<=>(const TVersion&, const TVersion&) = default;
};

} // namespace Tarn
