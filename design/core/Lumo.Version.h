#pragma once
// The design system's four-part version number: text form, comparison, and loading the newest
// version of an application from a text file on the web or from the maker's update service.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rtl {
class TJSONObject;
}

namespace Lumo {

struct FXVersion {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Maintenance = 0;
    uint32_t Build = 0;
    // The last reply of the update service, or nullptr. Shared: copies of the record see the same reply.
    std::shared_ptr<rtl::TJSONObject> APIResponse;

    FXVersion() = default;
    explicit FXVersion(std::string_view AString) { Parse(AString); }
    FXVersion(uint32_t AMajor, uint32_t AMinor, uint32_t AMaintenance, uint32_t ABuild)
        : Major(AMajor), Minor(AMinor), Maintenance(AMaintenance), Build(ABuild) {}

    // Sets the four numbers to 0; APIResponse stays.
    void Clear();

    // Reads "1.2.3.4" (or "," or "-" as separator; missing numbers are 0). A part that is not an
    // integer raises EConvertError "'<part>' is not a valid integer value"; the numbers before it
    // stay set, the rest are 0.
    void Parse(std::string_view From);
    // The same for text from outside (a settings file, a registry record, a server reply) where the
    // caller must not fail: a damaged text gives 0.0.0.0 and false.
    bool TryParse(std::string_view From);

    // The numbers as signed 32-bit decimals, so that every number up to 2147483647 reads back.
    std::string ToString() const { return ToString('.'); }
    std::string ToString(char Separator) const;

    // -1, 0 or 1; the numbers compare as unsigned values, APIResponse takes no part.
    int CompareTo(const FXVersion& Version) const;
    bool NewerThan(const FXVersion& Version) const { return CompareTo(Version) == 1; }
    bool OlderThan(const FXVersion& Version) const { return CompareTo(Version) == -1; }
    bool Empty() const { return Major == 0 && Minor == 0 && Maintenance == 0 && Build == 0; }
    bool operator==(const FXVersion& Version) const { return CompareTo(Version) == 0; }

    // HTTP GET of URL; the reply text is the version.
    void NetworkLoad(const std::string& URL);
    // HTTP GET of URL without caches; the reply is trimmed, line breaks removed and single quotes
    // around it taken away before it is read.
    void HtmlLoad(const std::string& URL);
    // Asks the update service at Endpoint for the newest version of AppName; afterwards the numbers
    // are the service's version and APIResponse its reply. Raises the HTTP client's errors, EJSONException
    // for a reply that is not JSON (APIResponse then nullptr) or has no "version", EInvalidCast for a
    // JSON reply that is not an object (APIResponse unchanged) and EConvertError for a damaged version;
    // the numbers change only when the whole version was read.
    void APILoad(const std::string& AppName, const std::string& Endpoint);
    void APILoad(const std::string& AppName, const FXVersion& Current, const std::string& Endpoint);

    // The text of a member (or JSON path) of APIResponse; empty when it or APIResponse is missing.
    std::string GetDownloadLink(std::string_view JSONValue) const;

private:
    void SetNumbers(const FXVersion& From);
};

} // namespace Lumo
