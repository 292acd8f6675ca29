/*
 * Scans one JSON number from a byte range and classifies it. A number with no fraction or exponent
 * becomes an unsigned or signed 64-bit integer. Anything else becomes a double, including integers
 * too large for those types and negative zero. The pointer p is advanced past what was read, so
 * the caller continues from there. When the double conversion reports a range fault, the decimal
 * exponent of the leading digit tells overflow, which is an error, from underflow, which becomes a
 * zero of the number's sign.
 */
#include "json/_helpers/number.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "json/errors.hpp"

namespace vesk::json::_helpers {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal exponent of the first significant digit of a number text, saturated far beyond the
// double range; used only to tell overflow from underflow when conversion reports a range fault.
long long leading_exponent(std::string_view text) {
    long long position = 0;  // exponent of the digit under consideration
    std::size_t i = text.front() == '-' ? 1 : 0;
    std::size_t integer_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++integer_digits;
        ++i;
    }
    long long first = 0;
    // A lone leading 0 is not significant; otherwise the first digit's exponent is the integer
    // digit count minus one, so 123.4e5 gives 2.
    if (!(integer_digits == 1 && text[i - 1] == '0')) {
        first = static_cast<long long>(integer_digits) - 1;
    } else if (i < text.size() && text[i] == '.') {
        ++i;
        position = -1;
        while (i < text.size() && text[i] == '0') {
            --position;
            ++i;
        }
        first = position;
    }
    // Skips the remaining fraction digits up to the exponent marker, if there is one.
    while (i < text.size() && text[i] != 'e' && text[i] != 'E') {
        ++i;
    }
    long long exponent = 0;
    if (i < text.size()) {
        ++i;
        const bool negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+') {
            ++i;
        }
        for (; i < text.size(); ++i) {
            // Digits past a billion are still consumed but no longer added, so the value cannot
            // overflow and stays far beyond any double exponent.
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // 123.4e5 gives 2 + 5 = 7, and 0.001e-400 gives -3 - 400 = -403.
    return first + exponent;
}

}  // namespace

// begin is the start of the whole input and is passed only to the error helpers; start keeps the
// number's own first byte, sign included, for the double conversion.
std::expected<Number, ScanError> scan_number(const char* begin, const char*& p, const char* end) {
    const char* start = p;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    if (p == end) {
        return std::unexpected(at_consumed(message::eof_value, begin, p));
    }
    const char first = *p++;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero may not be followed by more digits, so 01 is rejected.
    if (first == '0') {
        if (p < end && is_digit(*p)) {
            return std::unexpected(at_peek(message::invalid_number, begin, p, end));
        }
    } else if (first >= '1' && first <= '9') {
        magnitude = static_cast<std::uint64_t>(first - '0');
        while (p < end && is_digit(*p)) {
            const auto digit = static_cast<std::uint64_t>(*p - '0');
            // True when magnitude * 10 + digit would pass 2^64 - 1. From then on magnitude stops
            // growing, the remaining digits are still consumed, and the number takes the double
            // path.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                overflow = true;
            } else {
                magnitude = magnitude * 10 + digit;
            }
            ++p;
        }
    } else {
        return std::unexpected(at_consumed(message::invalid_number, begin, p));
    }

    bool floating = overflow;
    if (p < end && *p == '.') {
        ++p;
        // A point must be followed by at least one digit, so both 1. and 1.x are rejected.
        if (p == end) {
            return std::unexpected(at_peek(message::eof_value, begin, p, end));
        }
        if (!is_digit(*p)) {
            return std::unexpected(at_peek(message::invalid_number, begin, p, end));
        }
        while (p < end && is_digit(*p)) {
            ++p;
        }
        floating = true;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (p == end) {
            return std::unexpected(at_consumed(message::eof_value, begin, p));
        }
        // The exponent needs a digit after its optional sign; 1e+x fails here, while 1e+ at the
        // end of input fails just above.
        if (!is_digit(*p++)) {
            return std::unexpected(at_consumed(message::invalid_number, begin, p));
        }
        while (p < end && is_digit(*p)) {
            ++p;
        }
        floating = true;
    }

    Number number;
    if (!floating) {
        if (!negative) {
            number.kind = NumberKind::unsigned_integer;
            number.u = magnitude;
            return number;
        }
        constexpr std::uint64_t min_magnitude = std::uint64_t{1} << 63;
        if (magnitude != 0 && magnitude <= min_magnitude) {
            number.kind = NumberKind::signed_integer;
            // A magnitude of 2^63 maps to the i64 minimum, because +2^63 does not fit in a signed
            // value; smaller magnitudes are negated directly.
            number.i = magnitude == min_magnitude ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(magnitude);
            return number;
        }
        // -0 and negative integers beyond i64 fall through to floating point.
    }

    number.kind = NumberKind::floating;
    // The conversion re-reads the text from start, sign and all digits included, rather than using
    // magnitude.
    const auto result = std::from_chars(start, p, number.d, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range ||
        (result.ec == std::errc{} && std::isinf(number.d))) {
        // The conversion reports both overflow and underflow as a range fault; only overflow is
        // one for us, underflow reads as a zero of the number's sign.
        if (leading_exponent(std::string_view(start, static_cast<std::size_t>(p - start))) > 0) {
            // 1e400 has leading exponent 400 and is rejected; 1e-400 gives -400 and falls through
            // to read as zero.
            return std::unexpected(at_consumed(message::number_out_of_range, begin, p));
        }
        number.d = negative ? -0.0 : 0.0;
    }
    return number;
}

}  // namespace vesk::json::_helpers
