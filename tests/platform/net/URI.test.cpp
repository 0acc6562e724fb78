/*
 * Checks that ParamsEncode escapes a text byte by byte with uppercase hex digits: a space becomes
 * %20 and not "+", and the three UTF-8 bytes of "€" become %E2%82%AC.
 */
#include "platform/net/URI.h"

#include <gtest/gtest.h>

using net::TIdURI;

TEST(URI, ParamsEncodeKeepsOnlyUnreservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Feedback - Quellora", "Feedback%20-%20Quellora"},
        {"a&b=c?d#e+f", "a%26b%3Dc%3Fd%23e%2Bf"},
        {"line 1\r\nline 2", "line%201%0D%0Aline%202"},
        {"100%", "100%25"},
        {"~user_name.txt", "~user_name.txt"},
        {"Grüße €", "Gr%C3%BC%C3%9Fe%20%E2%82%AC"},
        {"a/b:c@d", "a%2Fb%3Ac%40d"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(TIdURI::ParamsEncode(text), encoded) << text;
}
