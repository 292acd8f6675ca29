#include "json/_helpers/string_scan.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/_helpers/escape_scan.hpp"
#include "json/errors.hpp"
#include "text/utf8.hpp"

namespace vesk::json::_helpers {

namespace {

constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Advances `p` to the next quote, backslash or control character (or `end`), noting whether a
// byte with the high bit set was passed.
void skip_plain(const char*& p, const char* end, std::uint64_t& high_bits) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: the quote, the backslash and bytes below 0x20 (a signed compare
    // against 0x20 also flags bytes of 0x80 and above, which are then looked at one by one).
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
            _mm_cmplt_epi8(chunk, space));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask == 0) {
            p += 16;
            continue;
        }
        const int first = std::countr_zero(mask);
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        if ((high & ((1u << first) - 1)) != 0) {
            high_bits |= 0x80;
        }
        p += first;
        if ((high >> first & 1u) == 0) {
            return;  // a true stop byte
        }
        // A byte of 0x80 or above: pass the run of them and go on.
        while (p < end && static_cast<unsigned char>(*p) >= 0x80) {
            ++p;
        }
        high_bits |= 0x80;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, p, 8);
            const std::uint64_t marks = escape_marks(w);
            if (marks != 0) {
                const int stop = std::countr_zero(marks) / 8;
                // Only the bytes before the stop belong to this run.
                const std::uint64_t before =
                    stop == 0 ? 0 : (w & (~std::uint64_t{0} >> (64 - 8 * stop)));
                high_bits |= before;
                p += stop;
                return;
            }
            high_bits |= w;
            p += 8;
        }
    }
    while (p < end && !needs_escape(static_cast<unsigned char>(*p))) {
        high_bits |= static_cast<unsigned char>(*p);
        ++p;
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the four hex digits of a \u escape.
std::expected<unsigned, ScanError> hex4(const char* begin, const char*& p, const char* end) {
    if (end - p < 4) {
        p = end;
        return std::unexpected(at_consumed(message::eof_string, begin, p));
    }
    unsigned value = 0;
    bool valid = true;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_value(p[i]);
        valid = valid && digit >= 0;
        value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
    }
    p += 4;
    if (!valid) {
        return std::unexpected(at_consumed(message::invalid_escape, begin, p));
    }
    return value;
}

// UTF-8 check of a string's text: whole words of ASCII are skipped, each other sequence goes
// through the shared decoder.
bool is_utf8(std::string_view bytes) {
    const std::size_t n = bytes.size();
    std::size_t at = 0;
    while (at < n) {
        while (n - at >= 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, bytes.data() + at, 8);
            if ((w & highs) != 0) {
                break;
            }
            at += 8;
        }
        if (at >= n) {
            break;
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const text::Decoded decoded = text::decode_utf8(bytes, at);
        if (!decoded.valid) {
            return false;
        }
        at += decoded.length;
    }
    return true;
}

// `p` stands after "\u"; a leading surrogate must be followed at once by a "\u" escape of a
// trailing one.
std::expected<void, ScanError> scan_unicode_escape(const char* begin, const char*& p,
                                                   const char* end, std::string& out) {
    auto first = hex4(begin, p, end);
    if (!first) {
        return std::unexpected(first.error());
    }
    const unsigned n = *first;
    if (n >= 0xDC00 && n <= 0xDFFF) {
        return std::unexpected(at_consumed(message::lone_leading_surrogate, begin, p));
    }
    if (n < 0xD800 || n > 0xDBFF) {
        text::append_utf8(out, n);
        return {};
    }
    for (const char expected : {'\\', 'u'}) {
        if (p == end) {
            return std::unexpected(at_consumed(message::eof_string, begin, p));
        }
        if (*p++ != expected) {
            return std::unexpected(at_consumed(message::unexpected_end_of_hex_escape, begin, p));
        }
    }
    auto second = hex4(begin, p, end);
    if (!second) {
        return std::unexpected(second.error());
    }
    const unsigned n2 = *second;
    if (n2 < 0xDC00 || n2 > 0xDFFF) {
        return std::unexpected(at_consumed(message::lone_leading_surrogate, begin, p));
    }
    text::append_utf8(out, 0x10000 + (((n - 0xD800) << 10) | (n2 - 0xDC00)));
    return {};
}

// `p` stands after the backslash.
std::expected<void, ScanError> scan_escape(const char* begin, const char*& p, const char* end,
                                           std::string& out) {
    if (p == end) {
        return std::unexpected(at_consumed(message::eof_string, begin, p));
    }
    const char c = *p++;
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return {};
        case 'b':
            out += '\b';
            return {};
        case 'f':
            out += '\f';
            return {};
        case 'n':
            out += '\n';
            return {};
        case 'r':
            out += '\r';
            return {};
        case 't':
            out += '\t';
            return {};
        case 'u':
            return scan_unicode_escape(begin, p, end, out);
        default:
            return std::unexpected(at_consumed(message::invalid_escape, begin, p));
    }
}

}  // namespace

std::expected<std::string_view, ScanError> scan_string(const char* begin, const char*& p,
                                                       const char* end, std::string& scratch) {
    const char* run = p;
    std::uint64_t high_bits = 0;
    bool escaped = false;
    while (true) {
        skip_plain(p, end, high_bits);
        if (p == end) {
            return std::unexpected(at_consumed(message::eof_string, begin, p));
        }
        const char c = *p;
        if (c == '"') {
            std::string_view text(run, static_cast<std::size_t>(p - run));
            if (escaped) {
                scratch.append(text);
                text = scratch;
            }
            ++p;
            // Escapes always produce whole UTF-8 sequences, so only raw high bytes need a check,
            // and the check of the joined text is the check of every raw run.
            if ((high_bits & highs) != 0 && !is_utf8(text)) {
                return std::unexpected(at_consumed(message::invalid_unicode, begin, p));
            }
            return text;
        }
        if (c == '\\') {
            if (!escaped) {
                scratch.clear();
                escaped = true;
            }
            scratch.append(run, static_cast<std::size_t>(p - run));
            ++p;
            if (auto status = scan_escape(begin, p, end, scratch); !status) {
                return std::unexpected(status.error());
            }
            run = p;
            continue;
        }
        ++p;  // a raw control character
        return std::unexpected(at_consumed(message::control_character, begin, p));
    }
}

}  // namespace vesk::json::_helpers
