/*
 * Writes a double as JSON text. std::to_chars gives the shortest round-trip digits in scientific
 * form, and append_double splits them into a sign, a bare digit string and a decimal exponent. It
 * then lays the number out positionally or scientifically, and format_double wraps it for a fresh
 * string.
 */
#include "json/float_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace vesk::json {

void append_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02"; the layout is then
    // rebuilt from the digit string and the decimal exponent.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific);
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));

    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e_at = text.find('e');
    const std::string_view mantissa = text.substr(0, e_at);
    std::string_view exponent_text = text.substr(e_at + 1);
    const bool negative_exponent = exponent_text.front() == '-';
    exponent_text.remove_prefix(1);  // the sign is always there
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
    if (negative_exponent) {
        exponent = -exponent;
    }

    // Holds the mantissa digits without the point; the shortest round-trip form of a double has at
    // most 17 significant digits.
    std::array<char, 24> digits{};
    std::size_t count = 0;
    for (char c : mantissa) {
        if (c != '.') {
            digits[count++] = c;
        }
    }
    const std::string_view digit_text(digits.data(), count);

    // Positional layout. 1.2345e+02 gives digits 12345, exponent 2 and whole 3, so 123.45; 1e+02
    // has count 1 ≤ whole 3, so 100.0; 1.5e-03 gives 0. plus two zeros plus 15, so 0.0015.
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digit_text;
            return;
        }
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (count <= whole) {
            out += digit_text;
            out.append(whole - count, '0');
            out += ".0";
        } else {
            out += digit_text.substr(0, whole);
            out += '.';
            out += digit_text.substr(whole);
        }
        return;
    }
    // Scientific layout keeps one digit before the point and drops the point when there is only
    // one digit, e.g. 1.5e-07 becomes 1.5e-7 and 1e+16 stays 1e+16.
    out += digit_text.front();
    if (count > 1) {
        out += '.';
        out += digit_text.substr(1);
    }
    // The exponent goes out without the leading zeros of the two-digit form ("e-7", not "e-07").
    out += negative_exponent ? "e-" : "e+";
    // The exponent was negated above for negative powers, so it is flipped back to its magnitude
    // after the written sign.
    out += std::to_string(negative_exponent ? -exponent : exponent);
}

std::string format_double(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

}  // namespace vesk::json
