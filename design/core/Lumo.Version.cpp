/*
 * Turns version texts into four numbers and back, compares them, and fetches them over HTTP. A
 * text is split at one separator, each part is converted, and the first four fill the fields in
 * order. The loading methods and TryParse read into a separate record and copy its numbers only
 * after everything was converted, so an error in loading leaves the old numbers in place. The
 * service reply is held apart from the numbers and survives parsing and clearing.
 */
#include "design/core/Lumo.Version.h"

#include "platform/net/HTTP.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/JsonObject.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

namespace Lumo {

namespace {

// The separator of a version text: ".", else ",", else "-", else none (one part).
std::vector<std::string_view> SplitVersion(std::string_view text) {
    // The parts are views into text, which must outlive them. An empty text has no parts, so Parse
    // leaves 0.0.0.0.
    std::vector<std::string_view> parts;
    if (text.empty())
        return parts;
    char separator = 0;
    // The first candidate found anywhere wins: "1.2-3" splits into "1" and "2-3", and the second
    // part then fails to convert.
    for (const char candidate : {'.', ',', '-'}) {
        if (text.find(candidate) != std::string_view::npos) {
            separator = candidate;
            break;
        }
    }
    if (separator == 0) {
        parts.push_back(text);
        return parts;
    }
    size_t start = 0;
    while (true) {
        // Neighbouring or trailing separators give empty parts: "1." becomes "1" and "", and the
        // empty one is refused as a number.
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The platform's integer conversion, which also refuses blanks after the digits.
uint32_t PartToNumber(std::string_view part) {
    if (!part.empty() && static_cast<unsigned char>(part.back()) <= 0x20)
        throw rtl::EConvertError("'" + std::string(part) + "' is not a valid integer value");
    // The conversion is signed: the "-1" of "-1.0" is stored as 4294967295, and ToString writes it
    // as -1 again.
    return static_cast<uint32_t>(rtl::StrToInt(part));
}

int CompareNumber(uint32_t a, uint32_t b) {
    // Compared rather than subtracted, since 1 - 2 would wrap to 4294967295.
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

void FXVersion::Clear() {
    Major = 0;
    Minor = 0;
    Maintenance = 0;
    Build = 0;
}

void FXVersion::Parse(std::string_view From) {
    Clear();
    uint32_t* const fields[] = {&Major, &Minor, &Maintenance, &Build};
    size_t index = 0;
    for (const std::string_view part : SplitVersion(From)) {
        const uint32_t number = PartToNumber(part); // parts after the fourth must be numbers too
        if (index < 4)
            *fields[index] = number;
        ++index;
    }
}

bool FXVersion::TryParse(std::string_view From) {
    FXVersion parsed;
    try {
        parsed.Parse(From);
    } catch (const rtl::EConvertError&) {
        Clear();
        return false;
    }
    SetNumbers(parsed);
    return true;
}

std::string FXVersion::ToString(char Separator) const {
    std::string text;
    for (const uint32_t number : {Major, Minor, Maintenance, Build}) {
        // Each number adds at least one digit, so the text is empty only before the first.
        if (!text.empty())
            text += Separator;
        text += std::to_string(static_cast<int32_t>(number));
    }
    return text;
}

int FXVersion::CompareTo(const FXVersion& Version) const {
    if (const int result = CompareNumber(Major, Version.Major))
        return result;
    if (const int result = CompareNumber(Minor, Version.Minor))
        return result;
    if (const int result = CompareNumber(Maintenance, Version.Maintenance))
        return result;
    return CompareNumber(Build, Version.Build);
}

// APIResponse is left out on purpose: the source records here have none, and copying it would drop
// the reply APILoad has just stored.
void FXVersion::SetNumbers(const FXVersion& From) {
    Major = From.Major;
    Minor = From.Minor;
    Maintenance = From.Maintenance;
    Build = From.Build;
}

void FXVersion::NetworkLoad(const std::string& URL) {
    net::TIdHTTP http;
    const FXVersion loaded(http.Get(URL));
    SetNumbers(loaded);
}

void FXVersion::HtmlLoad(const std::string& URL) {
    net::TIdHTTP http;
    http.Request.CacheControl = "no-cache";
    std::string text = rtl::Trim(http.Get(URL));
    text = rtl::StringReplace(text, "\r", "", rtl::rfReplaceAll);
    // The length test keeps a lone quote, which is both first and last character, from counting as
    // a pair.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        text = rtl::AnsiDequotedStr(text, '\'');
    const FXVersion loaded(text);
    SetNumbers(loaded);
}

void FXVersion::APILoad(const std::string& AppName, const std::string& Endpoint) {
    APILoad(AppName, FXVersion(), Endpoint);
}

void FXVersion::APILoad(const std::string& AppName, const FXVersion& Current, const std::string& Endpoint) {
    net::TIdHTTP http; // redirects are not followed
    http.Request.ContentType = "application/json";

    rtl::TJSONObject request;
    request.AddPair("mode", "getversion");
    request.AddPair("app", AppName);
    if (!Current.Empty())
        request.AddPair("client-version", Current.ToString());
    // ToJSON escapes everything outside ASCII, so the text is its own UTF-8 encoding.
    const std::string reply = http.Post(Endpoint, request.ToJSON());

    // A JSON value of another kind raises before APIResponse changes; no JSON at all clears it.
    APIResponse = rtl::AsJSONObject(rtl::TJSONValue::ParseJSONValue(reply));
    if (!APIResponse)
        throw rtl::EJSONException("The reply of the update service is not JSON");
    // From here on an error leaves the old numbers beside the new reply.
    const FXVersion loaded(APIResponse->GetValue<std::string>("version"));
    SetNumbers(loaded);
}

std::string FXVersion::GetDownloadLink(std::string_view JSONValue) const {
    std::string link;
    if (!APIResponse || !APIResponse->TryGetValue(JSONValue, link))
        return {};
    return link;
}

} // namespace Lumo
