// The reader's numeric member kinds: u32, u64, i64 and f64, with their type and range faults.
#include <limits>
#include <string>

#include "json/_helpers/number.hpp"
#include "json/errors.hpp"
#include "json/reader.hpp"

namespace vesk::json {

using _helpers::Number;
using _helpers::NumberKind;

namespace {

// Reads the next number for a field of kind `expected`; anything else is a type error.
Result<Number> read_number(Reader& reader, const char* begin, const char*& p, const char* end,
                           std::string_view expected, auto&& fail_scan) {
    // A failed peek is passed on unchanged, before any type check is made.
    auto next = reader.peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    // Only a minus sign or a digit can start a number, so input such as "true" or "\"7\"" for a
    // numeric field is reported as a wrong type naming `expected`, not as a syntax error.
    if (*next != '-' && (*next < '0' || *next > '9')) {
        return std::unexpected(reader.fail_invalid_type(expected));
    }
    // `p` is passed by reference, so a successful scan leaves the reader just past the number.
    auto number = _helpers::scan_number(begin, p, end);
    if (!number) {
        // The caller's `fail_scan` turns the scanner's error into a reader failure; every caller
        // here keeps the scanner's message and offset.
        return std::unexpected(fail_scan(number.error()));
    }
    return *number;
}

}  // namespace

Status Reader::read_u64(std::uint64_t& out) {
    auto number = read_number(*this, begin_, p_, end_, expected::u64, [this](const auto& e) {
        return fail_at(std::string(e.message), e.offset);
    });
    if (!number) {
        return std::unexpected(number.error());
    }
    switch (number->kind) {
        case NumberKind::unsigned_integer:
            out = number->u;
            return {};
        // A negative integer such as -1 has the right type but is out of range, so it is an
        // invalid value. A floating number, even 1.0, falls through to the invalid type error
        // after the switch.
        case NumberKind::signed_integer:
            return std::unexpected(
                fail_at_consumed(invalid_value(describe_i64(number->i), expected::u64)));
        case NumberKind::floating:
            break;
    }
    return std::unexpected(fail_at_consumed(invalid_type(describe_f64(number->d), expected::u64)));
}

Status Reader::read_u32(std::uint32_t& out) {
    auto number = read_number(*this, begin_, p_, end_, expected::u32, [this](const auto& e) {
        return fail_at(std::string(e.message), e.offset);
    });
    if (!number) {
        return std::unexpected(number.error());
    }
    switch (number->kind) {
        case NumberKind::unsigned_integer:
            // The value is checked before the narrowing cast: 4294967295 is accepted, while
            // 4294967296 fails here instead of wrapping to 0.
            if (number->u > std::numeric_limits<std::uint32_t>::max()) {
                return std::unexpected(
                    fail_at_consumed(invalid_value(describe_u64(number->u), expected::u32)));
            }
            out = static_cast<std::uint32_t>(number->u);
            return {};
        case NumberKind::signed_integer:
            return std::unexpected(
                fail_at_consumed(invalid_value(describe_i64(number->i), expected::u32)));
        case NumberKind::floating:
            break;
    }
    return std::unexpected(fail_at_consumed(invalid_type(describe_f64(number->d), expected::u32)));
}

Status Reader::read_i64(std::int64_t& out) {
    auto number = read_number(*this, begin_, p_, end_, expected::i64, [this](const auto& e) {
        return fail_at(std::string(e.message), e.offset);
    });
    if (!number) {
        return std::unexpected(number.error());
    }
    switch (number->kind) {
        case NumberKind::unsigned_integer:
            // The largest accepted value is 9223372036854775807. A value of 9223372036854775808 or
            // more is an invalid value, not a wrapped negative number.
            if (number->u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return std::unexpected(
                    fail_at_consumed(invalid_value(describe_u64(number->u), expected::i64)));
            }
            out = static_cast<std::int64_t>(number->u);
            return {};
        case NumberKind::signed_integer:
            out = number->i;
            return {};
        case NumberKind::floating:
            break;
    }
    return std::unexpected(fail_at_consumed(invalid_type(describe_f64(number->d), expected::i64)));
}

Status Reader::read_f64(double& out) {
    auto number = read_number(*this, begin_, p_, end_, expected::f64, [this](const auto& e) {
        return fail_at(std::string(e.message), e.offset);
    });
    if (!number) {
        return std::unexpected(number.error());
    }
    switch (number->kind) {
        case NumberKind::unsigned_integer:
            // Every integer kind is accepted. Integers above 2^53 may be rounded to the nearest
            // double.
            out = static_cast<double>(number->u);
            return {};
        case NumberKind::signed_integer:
            out = static_cast<double>(number->i);
            return {};
        case NumberKind::floating:
            out = number->d;
            return {};
    }
    // Each listed kind returns inside the switch.
    return {};
}

}  // namespace vesk::json
