// Feeds arbitrary bytes through the text layer and checks the properties every caller relies on:
// lossy decoding always yields valid UTF-8 and leaves valid text unchanged, the quoted form is
// valid UTF-8 between double quotes, and trimming agrees with a forward-only reference.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/fill.hpp"
#include "text/quoted.hpp"
#include "text/trim.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace {

// Trimming done the slow way, decoding forward only.
std::string_view reference_trim(std::string_view bytes) {
    using namespace vesk::text;
    std::size_t start = 0;
    std::size_t end = 0;
    bool seen_other = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded decoded = decode_utf8(bytes, at);
        const bool white = decoded.valid && is_white_space(decoded.code_point);
        if (!white) {
            if (!seen_other) {
                start = at;
                seen_other = true;
            }
            end = at + decoded.length;
        }
        at += decoded.length;
    }
    return seen_other ? bytes.substr(start, end - start) : bytes.substr(bytes.size());
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace vesk::text;

    const std::string lossy = decode_lossy(bytes);
    require(is_valid_utf8(lossy));
    require(is_valid_utf8(bytes) == (lossy == bytes));

    std::size_t consumed = 0;
    while (consumed < bytes.size()) {
        const Decoded decoded = decode_utf8(bytes, consumed);
        require(decoded.length >= 1 && decoded.length <= 4);
        consumed += decoded.length;
    }
    require(consumed == bytes.size());

    const std::string shown = quoted(bytes);
    require(is_valid_utf8(shown));
    require(shown.size() >= 2 && shown.front() == '"' && shown.back() == '"');

    const std::string_view trimmed = trim_white_space(bytes);
    const std::string_view expected = reference_trim(bytes);
    require(trimmed.data() == expected.data() && trimmed.size() == expected.size());
    require(is_blank(bytes) == trimmed.empty());

    (void)fill(bytes, bytes, size);
    return 0;
}
