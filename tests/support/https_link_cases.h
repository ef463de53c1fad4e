// The web addresses a tap may or may not hand on: the engine's check, and
// every caller that admits web addresses, hold to this one table.
#pragma once

#include <string>
#include <vector>

namespace numberzoo::testing {

struct HttpsLinkCase {
    const char* name;
    std::string link;
    bool plain;  // an https address with a host, nothing hidden in it
};

inline const std::vector<HttpsLinkCase>& httpsLinkCases() {
    static const std::vector<HttpsLinkCase> cases = {
        {"path_query_fragment", "https://example.org/a?b=c#d", true},
        {"host_alone", "https://example.org", true},
        {"letters_beyond_ascii", "https://example.org/caf\xc3\xa9", true},
        {"http", "http://example.org/", false},
        {"no_host", "https://", false},
        {"path_for_host", "https:///path", false},
        {"query_for_host", "https://?x", false},
        {"fragment_for_host", "https://#x", false},
        {"javascript", "javascript:alert(1)", false},
        {"file", "file:///etc/passwd", false},
        {"upper_case_scheme", "HTTPS://example.org", false},
        {"newline", "https://example.org/\nrm", false},
        {"carriage_return", "https://example.org/\r\nx", false},
        {"tab", "https://example.org/\tx", false},
        {"nul_inside", std::string("https://example.org/\0x", 21), false},
        {"space", "https://example.org/a b", false},
        {"space_for_host", "https:// example.org", false},
        {"delete_char", "https://example.org/\x7f", false},
        {"leading_space", " https://example.org/", false},
        {"empty", "", false},
    };
    return cases;
}

}  // namespace numberzoo::testing
