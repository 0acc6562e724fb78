#pragma once
// Encoding of text for the query part of a URL (a "mailto:" subject and body, request parameters).

#include <string>
#include <string_view>

namespace net {

class TIdURI {
public:
    // Every UTF-8 byte except the unreserved characters A-Z, a-z, 0-9, "-", ".", "_" and "~" is
    // written as "%XX" (upper-case hex), so "&", "=", "?", "#", "+" and line breaks inside a
    // parameter can never split or end it. A space becomes "%20".
    static std::string ParamsEncode(std::string_view text);
};

} // namespace net
