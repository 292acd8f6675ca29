// Feeds arbitrary bytes through the text layer and checks the properties every caller relies on:
// lossy decoding always yields valid UTF-8 and leaves valid text unchanged, the quoted form is
// valid UTF-8 between double quotes, and trimming returns a part of its input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/fill.hpp"
#include "text/quoted.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"

namespace {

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
    require(trimmed.data() >= bytes.data() &&
            trimmed.data() + trimmed.size() <= bytes.data() + bytes.size());
    require(is_blank(bytes) == trimmed.empty());

    (void)fill(bytes, bytes, size);
    return 0;
}
