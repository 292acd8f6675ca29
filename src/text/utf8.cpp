/*
 * Decodes one UTF-8 character at a time, checking it byte by byte, and builds validation, encoding
 * and lossy decoding on that step. is_valid_utf8 and decode_lossy walk a text by adding each
 * result's length, which is at least one inside the text. append_utf8 is the inverse and writes
 * code points, U+FFFD included, back out.
 */
#include "text/utf8.hpp"

#include <cstdint>

namespace vesk::text {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

constexpr bool is_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

Decoded decode_utf8(std::string_view bytes, std::size_t at) {
    // The length is 0 past the end, so a loop that advances by length must bound itself by the
    // size.
    if (at >= bytes.size()) {
        return {replacement_character, 0, false};
    }
    const auto byte_at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte_at(at);
    if (lead < 0x80) {
        return {lead, 1, true};
    }

    std::size_t length = 0;
    char32_t code_point = 0;
    // The first continuation byte is narrowed for some leads so that overlong forms,
    // surrogates and values past U+10FFFF are rejected as early as possible.
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) {
            second_low = 0xA0;
        } else if (lead == 0xED) {
            // ED followed by A0..BF would encode the surrogates D800..DFFF.
            second_high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        // F0 followed by 80..8F would be overlong, and F4 followed by 90 or above would pass
        // U+10FFFF.
        if (lead == 0xF0) {
            second_low = 0x90;
        } else if (lead == 0xF4) {
            second_high = 0x8F;
        }
    } else {
        // C0 and C1 (always overlong), F5..FF, and stray continuation bytes 80..BF are each
        // rejected alone.
        return {replacement_character, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) {
            // A truncated sequence consumes only the bytes present: C3 at the end of the text
            // returns length 1.
            return {replacement_character, i, false};
        }
        const std::uint8_t byte = byte_at(at + i);
        const bool fits =
            i == 1 ? (byte >= second_low && byte <= second_high) : is_continuation(byte);
        if (!fits) {
            // The offending byte is not consumed, so it is decoded again as the start of the next
            // character.
            return {replacement_character, i, false};
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    return {code_point, length, true};
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // ASCII bytes skip the call to decode_utf8.
        if (static_cast<std::uint8_t>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Decoded decoded = decode_utf8(bytes, at);
        if (!decoded.valid) {
            return false;
        }
        at += decoded.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t code_point) {
    // Surrogates and values past U+10FFFF have no UTF-8 form.
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
        code_point = replacement_character;
    }
    const auto push = [&](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (code_point < 0x80) {
        push(code_point);
    } else if (code_point < 0x800) {
        // U+00E9 gives C0|0x03 = C3, then 80|0x29 = A9.
        push(0xC0 | (code_point >> 6));
        push(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        push(0xE0 | (code_point >> 12));
        push(0x80 | ((code_point >> 6) & 0x3F));
        push(0x80 | (code_point & 0x3F));
    } else {
        // The largest value, U+10FFFF, gives F4 8F BF BF.
        push(0xF0 | (code_point >> 18));
        push(0x80 | ((code_point >> 12) & 0x3F));
        push(0x80 | ((code_point >> 6) & 0x3F));
        push(0x80 | (code_point & 0x3F));
    }
}

std::string decode_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded decoded = decode_utf8(bytes, at);
        if (decoded.valid) {
            // Valid characters are copied as their original bytes, not re-encoded.
            out.append(bytes.substr(at, decoded.length));
        } else {
            // One U+FFFD per maximal subpart, because length covers the whole subpart.
            append_utf8(out, replacement_character);
        }
        at += decoded.length;
    }
    return out;
}

}  // namespace vesk::text
