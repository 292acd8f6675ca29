// Parses, compiles and matches arbitrary patterns and paths under both option sets, and checks
// that a text written with every character escaped matches exactly itself.
//
// Input: one option byte, then the pattern, a newline and the path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "glob/main.hpp"
#include "text/utf8.hpp"

namespace {

using vesk::glob::GlobSet;
using vesk::glob::Options;

std::string escaped_every_character(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const vesk::text::Decoded decoded = vesk::text::decode_utf8(text, at);
        out += '\\';
        out.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Matching costs path length times pattern length; keep each run short.
    if (size == 0 || size > 2048) {
        return 0;
    }
    const Options options = (data[0] & 1) != 0 ? Options::library() : Options::defaults();
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t newline = input.find('\n');
    const std::string pattern(input.substr(0, newline));
    const std::string_view path =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    auto parsed = vesk::glob::parse(pattern, options);
    auto set = GlobSet::compile(std::vector<std::string>{pattern, std::string(path)}, options);
    if (parsed) {
        if (set.has_value()) {
            (void)set->is_match(path);
            (void)set->is_match(pattern);
        }
    } else if (parsed.error().message().empty() || set.has_value()) {
        std::abort();
    }

    auto exact = GlobSet::compile(std::vector<std::string>{escaped_every_character(path)},
                                  Options::defaults());
    if (!exact || !exact->is_match(path)) {
        std::abort();
    }
    std::string longer(path);
    longer += 'x';
    if (exact->is_match(longer)) {
        std::abort();
    }
    return 0;
}
