// The dependency calls of a SQL text, found by a plain text scan that knows nothing of SQL.
// Each name's next occurrence is kept and searched again only once the cursor has passed it,
// so a text full of names that are not calls is scanned in linear time.
#include <string>

#include "rules/_helpers/evaluation/query_facts.hpp"
#include "text/ascii.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

constexpr std::string_view kRef = "__ref";
constexpr std::string_view kSource = "__source";

// Past any Unicode white space from `at`; an invalid UTF-8 byte is not white space.
std::size_t skip_white_space(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        const text::Decoded decoded = text::decode_utf8(text, at);
        if (!decoded.valid || !text::is_white_space(decoded.code_point)) {
            break;
        }
        at += decoded.length;
    }
    return at;
}

}  // namespace

std::vector<std::string> dependency_calls(std::string_view text) {
    const std::string lowered = text::ascii_lowercase(text);
    const std::string_view s = lowered;
    std::vector<std::string> calls;
    std::size_t next_ref = s.find(kRef);
    std::size_t next_source = s.find(kSource);
    std::size_t cursor = 0;
    while (cursor < s.size()) {
        if (next_ref != std::string_view::npos && next_ref < cursor) {
            next_ref = s.find(kRef, cursor);
        }
        if (next_source != std::string_view::npos && next_source < cursor) {
            next_source = s.find(kSource, cursor);
        }
        const std::size_t at = std::min(next_ref, next_source);
        if (at == std::string_view::npos) {
            break;
        }
        const std::size_t name_end = at + (at == next_source ? kSource.size() : kRef.size());
        const std::size_t open = skip_white_space(s, name_end);
        if (open >= s.size() || s[open] != '(') {
            cursor = name_end;
            continue;
        }
        const std::size_t close = s.find(')', at);
        if (close == std::string_view::npos) {
            calls.emplace_back(s.substr(at));
            break;
        }
        calls.emplace_back(s.substr(at, close - at + 1));
        cursor = close + 1;
    }
    return calls;
}

}  // namespace vesk::rules::_helpers::evaluation
