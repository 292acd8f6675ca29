/*
 * Gives the escape text for each byte a JSON string must escape, and three scans that find the
 * first such byte: byte by byte, eight bytes per 64-bit word, and sixteen per SSE2 vector. Each
 * wider scan hands the tail it cannot fill to the next narrower one, so all three return the same
 * index. find_escape picks the widest scan built in, and the escape table is computed at compile
 * time.
 */
#include "json/_helpers/escape_scan.hpp"

#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::json::_helpers {

namespace {

// Six bytes per escape, the short ones padded; the length is kept beside them.
struct EscapeRow {
    std::array<char, 6> text{};
    // Only the first size characters of text are returned; the rest are zero padding.
    std::size_t size = 0;
};

constexpr std::array<EscapeRow, 0x20> control_escapes = [] {
    constexpr std::string_view hex = "0123456789abcdef";
    std::array<EscapeRow, 0x20> rows{};
    for (std::size_t c = 0; c < rows.size(); ++c) {
        rows[c] = EscapeRow{{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]}, 6};
    }
    for (const auto& [c, name] : {std::pair{'\b', 'b'}, std::pair{'\t', 't'}, std::pair{'\n', 'n'},
                                  std::pair{'\f', 'f'}, std::pair{'\r', 'r'}}) {
        // The five named control bytes overwrite their hex rows with a two-byte escape, padded to
        // six.
        rows[static_cast<std::size_t>(c)] = EscapeRow{{'\\', name}, 2};
    }
    return rows;
}();

}  // namespace

std::string_view escape_text(unsigned char c) {
    if (c == '"') {
        return "\\\"";
    }
    if (c == '\\') {
        return "\\\\";
    }
    // Quote and backslash are answered above, so under the needs_escape precondition c is below
    // 0x20 and indexes within the 32 rows.
    const EscapeRow& row = control_escapes[c];
    return {row.text.data(), row.size};
}

std::size_t find_escape_bytes(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (needs_escape(static_cast<unsigned char>(text[i]))) {
            return i;
        }
    }
    return text.size();
}

std::size_t find_escape_words(std::string_view text, std::size_t from) {
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (escape_marks(word) != 0) {
            // A mark means the word holds a byte to escape, so the byte scan, cut off at the
            // word's end, finds it within these eight bytes.
            return find_escape_bytes(text.substr(0, i + 8), i);
        }
    }
    // Fewer than eight bytes remain here.
    return find_escape_bytes(text, i);
}

#if defined(__SSE2__)
std::size_t find_escape_sse2(std::string_view text, std::size_t from) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i below_space = _mm_set1_epi8(0x1F);
    std::size_t i = from;
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // A byte is at most 0x1F exactly when the unsigned minimum with 0x1F leaves it as it is.
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, below_space), chunk);
        const __m128i special =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash));
        // One mask bit per byte: bit k stands for the byte at i + k.
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, special));
        if (mask != 0) {
            // The lowest set bit is the earliest byte; a mask of 0b100 points at i + 2.
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
    // The last fewer than sixteen bytes go to the word scan.
    return find_escape_words(text, i);
}
#endif

std::size_t find_escape(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    return find_escape_sse2(text, from);
#else
    return find_escape_words(text, from);
#endif
}

}  // namespace vesk::json::_helpers
