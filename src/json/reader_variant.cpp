// The reader's enumerations: a string naming a variant, or an object whose only key names one and
// whose value is null.
#include <string>

#include "json/errors.hpp"
#include "json/reader.hpp"

namespace vesk::json {

// `find` maps a name to its index by a linear scan: with names {"a", "b"}, "b" gives 1. An unknown
// name fails, listing all names. A variant is accepted either as a string or as a one-key object
// whose value is null.
Result<std::size_t> Reader::read_variant(std::span<const std::string_view> names) {
    auto find = [&](std::string_view name) -> Result<std::size_t> {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return i;
            }
        }
        return std::unexpected(fail_at_consumed(unknown_variant(name, one_of(names))));
    };
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    if (*next == '"') {
        ++p_;
        auto text = scan_string();
        if (!text) {
            return std::unexpected(text.error());
        }
        return find(*text);
    }
    if (*next != '{') {
        return std::unexpected(fail_at_peek(message::expected_value));
    }
    // The depth taken by enter is given back by the decrement just before the successful return.
    if (auto status = enter(); !status) {
        return std::unexpected(status.error());
    }
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_object));
    }
    if (*p_ != '"') {
        // An empty object {} reports a missing value. Any other non-string key reports
        // key_must_be_string.
        return std::unexpected(
            fail_at_peek(*p_ == '}' ? message::expected_value : message::key_must_be_string));
    }
    ++p_;
    auto text = scan_string();
    if (!text) {
        return std::unexpected(text.error());
    }
    // The name is resolved before the colon, so an unknown name fails even if the rest of the
    // object is malformed.
    auto index = find(*text);
    if (!index) {
        return index;
    }
    if (auto status = take_colon(); !status) {
        return std::unexpected(status.error());
    }
    auto is_null = read_null();
    if (!is_null) {
        return std::unexpected(is_null.error());
    }
    // A non-null value such as {"a":1} is a type error expecting a unit.
    if (!*is_null) {
        return std::unexpected(fail_invalid_type(expected::unit));
    }
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_consumed(std::string(message::eof_object)));
    }
    // A second member, as in {"a":null,"b":null}, fails here.
    if (*p_ != '}') {
        return std::unexpected(fail_at_consumed(std::string(message::expected_value)));
    }
    ++p_;
    --depth_;
    return index;
}

}  // namespace vesk::json
