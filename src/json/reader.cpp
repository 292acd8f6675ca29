/*
 * Implements the streaming reader. A cursor p_ walks from begin_ to end_, and each read call peeks
 * the next value, takes any colon left pending by next_key, and consumes that value. Objects and
 * arrays fill a Frame on entry that counts members and records whether a comma is due, and
 * end_object and end_array pop it whatever the body returned. Only the first fault is kept.
 * fail_at records its offset at once, while fail leaves it unplaced until a container closes, and
 * message turns the offset into a line and a column.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "json/_helpers/number.hpp"
#include "json/_helpers/string_scan.hpp"
#include "json/errors.hpp"
#include "text/fill.hpp"

namespace vesk::json {

namespace {

using _helpers::Number;
using _helpers::NumberKind;

// Only the four JSON whitespace bytes count; any other byte stops the skip.
bool is_whitespace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Describes a scanned number for type errors with the same words that describe uses for a Value.
std::string describe_number(const Number& n) {
    switch (n.kind) {
        case NumberKind::unsigned_integer:
            return describe_u64(n.u);
        case NumberKind::signed_integer:
            return describe_i64(n.i);
        case NumberKind::floating:
            return describe_f64(n.d);
    }
    return {};
}

}  // namespace

Reader::Reader(std::string_view text, ReaderMode mode)
    : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), mode_(mode) {}

// ---- faults ---------------------------------------------------------------------------------

Failed Reader::fail_at(std::string message, std::size_t offset) {
    // Only the first fault is kept. Later failures during unwinding leave its message and offset
    // alone but still return Failed.
    if (!failed_) {
        failed_ = true;
        placed_ = true;
        fault_offset_ = offset;
        fault_ = std::move(message);
    }
    return Failed{};
}

Failed Reader::fail_at_peek(std::string_view message) {
    const auto error = _helpers::at_peek(message, begin_, p_, end_);
    return fail_at(std::string(error.message), error.offset);
}

Failed Reader::fail_at_consumed(std::string message) {
    // The offset is the current cursor, just after the bytes the failing step consumed.
    return fail_at(std::move(message), static_cast<std::size_t>(p_ - begin_));
}

Failed Reader::fail(std::string message) {
    if (!failed_) {
        failed_ = true;
        // placed_ false marks the fault as waiting for a position, which end_object, end_array or
        // message later supplies from the cursor.
        placed_ = false;
        fault_ = std::move(message);
    }
    return Failed{};
}

// Gives an unplaced fault the current cursor as its offset; a placed fault keeps its own.
void Reader::place_pending_fault() {
    if (failed_ && !placed_) {
        placed_ = true;
        fault_offset_ = static_cast<std::size_t>(p_ - begin_);
    }
}

std::string Reader::message() const {
    // In value mode the text came from the writer, so no position is added.
    if (mode_ == ReaderMode::value) {
        return fault_;
    }
    const std::size_t offset = placed_ ? fault_offset_ : static_cast<std::size_t>(p_ - begin_);
    const std::string_view before(begin_, offset);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t column =
        last_newline == std::string_view::npos ? offset : offset - last_newline - 1;
    return text::fill("{} at line {} column {}", fault_, line, column);
}

// ---- whole document -------------------------------------------------------------------------

void Reader::skip_whitespace() {
    while (p_ < end_ && is_whitespace(*p_)) {
        ++p_;
    }
}

// Runs after the top-level value; the fault points at the first non-whitespace byte left.
Status Reader::finish() {
    skip_whitespace();
    if (p_ != end_) {
        return std::unexpected(fail_at_peek(message::trailing_characters));
    }
    return {};
}

// ---- scalars --------------------------------------------------------------------------------

Status Reader::take_colon() {
    // The flag is cleared first, so a colon fault is not retried by a later peek.
    pending_colon_ = false;
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_object));
    }
    if (*p_ != ':') {
        return std::unexpected(fail_at_peek(message::expected_colon));
    }
    ++p_;
    return {};
}

Result<char> Reader::peek_value() {
    // The colon after a key is left pending by next_key and taken by whichever read comes next.
    if (pending_colon_) {
        if (auto status = take_colon(); !status) {
            return std::unexpected(status.error());
        }
    }
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_value));
    }
    return *p_;
}

// Matches the rest of a literal whose first byte the caller consumed. On a mismatch the cursor has
// already moved past the bad byte, so the offset lies after it.
Status Reader::read_ident(std::string_view rest) {
    for (const char expected : rest) {
        if (p_ == end_) {
            return std::unexpected(fail_at_consumed(std::string(message::eof_value)));
        }
        if (*p_++ != expected) {
            return std::unexpected(fail_at_consumed(std::string(message::expected_ident)));
        }
    }
    return {};
}

Result<std::string_view> Reader::scan_string() {
    // Called with the cursor just past the opening quote; a scan fault keeps the offset the helper
    // reports.
    auto text = _helpers::scan_string(begin_, p_, end_, scratch_);
    if (!text) {
        return std::unexpected(fail_at(std::string(text.error().message), text.error().offset));
    }
    return *text;
}

// Consumes a scalar far enough to describe it, so the position lands after it: 42 read as a string
// gives invalid type: integer `42`, expected a string. For [ and { nothing is consumed and the
// position is the bracket.
Failed Reader::fail_invalid_type(std::string_view expected) {
    auto next = peek_value();
    if (!next) {
        // If the peek itself failed, that fault already stands and is passed on.
        return next.error();
    }
    std::string found;
    switch (*next) {
        case 'n':
            ++p_;
            if (auto status = read_ident("ull"); !status) {
                return status.error();
            }
            found = "null";
            break;
        case 't':
            ++p_;
            if (auto status = read_ident("rue"); !status) {
                return status.error();
            }
            found = describe_bool(true);
            break;
        case 'f':
            ++p_;
            if (auto status = read_ident("alse"); !status) {
                return status.error();
            }
            found = describe_bool(false);
            break;
        case '"': {
            ++p_;
            auto text = scan_string();
            if (!text) {
                return text.error();
            }
            found = describe_string(*text);
            break;
        }
        case '[':
            found = "sequence";
            break;
        case '{':
            found = "map";
            break;
        default:
            // A byte that can start no JSON value gives expected value at that byte instead of a
            // type error.
            if (*next == '-' || (*next >= '0' && *next <= '9')) {
                auto number = _helpers::scan_number(begin_, p_, end_);
                if (!number) {
                    return fail_at(std::string(number.error().message), number.error().offset);
                }
                found = describe_number(*number);
                break;
            }
            return fail_at_peek(message::expected_value);
    }
    return fail_at_consumed(invalid_type(found, expected));
}

Result<std::string_view> Reader::read_string_view() {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    if (*next != '"') {
        return std::unexpected(fail_invalid_type(expected::string));
    }
    ++p_;
    return scan_string();
}

Status Reader::read_string(std::string& out) {
    auto text = read_string_view();
    if (!text) {
        return std::unexpected(text.error());
    }
    out.assign(text->data(), text->size());
    return {};
}

Status Reader::read_bool(bool& out) {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    if (*next == 't') {
        ++p_;
        out = true;
        // out is written before the rest of the literal is checked.
        return read_ident("rue");
    }
    if (*next == 'f') {
        ++p_;
        out = false;
        return read_ident("alse");
    }
    return std::unexpected(fail_invalid_type(expected::boolean));
}

Result<bool> Reader::read_null() {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    // Any byte other than n answers false, leaving the cursor on the value's first byte after any
    // pending colon and whitespace.
    if (*next != 'n') {
        return false;
    }
    ++p_;
    if (auto status = read_ident("ull"); !status) {
        return std::unexpected(status.error());
    }
    return true;
}

// ---- containers -----------------------------------------------------------------------------

Status Reader::enter() {
    // With depth_ at 127, 128 >= 128 rejects, so 127 levels fit. The check comes before ++p_, so
    // the fault points at the rejected bracket.
    if (depth_ + 1 >= max_depth) {
        return std::unexpected(fail_at_peek(message::recursion_limit));
    }
    ++p_;
    // The slot is reset on entry because an earlier sibling container may have left its count and
    // first flag there.
    frames_[depth_] = Frame{};
    ++depth_;
    return {};
}

Status Reader::enter_object() {
    return enter();
}

Status Reader::enter_array() {
    return enter();
}

Status Reader::begin_object(std::string_view expected) {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    if (*next != '{') {
        return std::unexpected(fail_invalid_type(expected));
    }
    return enter_object();
}

Status Reader::begin_array(std::string_view expected) {
    auto next = peek_value();
    if (!next) {
        return std::unexpected(next.error());
    }
    if (*next != '[') {
        return std::unexpected(fail_invalid_type(expected));
    }
    return enter_array();
}

Result<bool> Reader::next_key(std::string_view& key) {
    // Requires an open object, because frames_[depth_ - 1] is the innermost container entered.
    Frame& frame = frames_[depth_ - 1];
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_object));
    }
    // The closing brace is left for end_object to consume, so both {} and the end after the last
    // member answer false here.
    if (*p_ == '}') {
        return false;
    }
    // The first key needs no comma, and each later key must follow one. A comma followed by }, as
    // in {"a":1,}, fails as a trailing comma at the brace.
    if (frame.first) {
        frame.first = false;
        if (*p_ != '"') {
            return std::unexpected(fail_at_peek(message::key_must_be_string));
        }
    } else if (*p_ == ',') {
        ++p_;
        skip_whitespace();
        if (p_ == end_) {
            return std::unexpected(fail_at_peek(message::eof_value));
        }
        if (*p_ == '}') {
            return std::unexpected(fail_at_peek(message::trailing_comma));
        }
        if (*p_ != '"') {
            return std::unexpected(fail_at_peek(message::key_must_be_string));
        }
    } else {
        return std::unexpected(fail_at_peek(message::expected_object_comma_or_end));
    }
    ++p_;
    auto text = scan_string();
    if (!text) {
        return std::unexpected(text.error());
    }
    key = *text;
    // Marks the colon as pending, so the next read call takes it before reading this key's value.
    ++frame.count;
    pending_colon_ = true;
    return true;
}

Status Reader::end_object(Status body) {
    // Drops a pending colon whose value was never read, so it does not carry into the parent's
    // next read.
    pending_colon_ = false;
    --depth_;
    if (!body) {
        // For a fault from fail, the cursor steps past this object's closing brace when it is
        // next, and the position is fixed there. A fault that already has a position is left
        // alone.
        if (failed_ && !placed_) {
            skip_whitespace();
            if (p_ < end_ && *p_ == '}') {
                ++p_;
            }
            place_pending_fault();
        }
        return body;
    }
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_object));
    }
    if (*p_ == '}') {
        ++p_;
        return {};
    }
    // If the body succeeded without reaching the brace, a following comma is reported as a
    // trailing comma and any other byte as trailing characters.
    if (*p_ == ',') {
        return std::unexpected(fail_at_peek(message::trailing_comma));
    }
    return std::unexpected(fail_at_peek(message::trailing_characters));
}

Result<bool> Reader::next_element() {
    Frame& frame = frames_[depth_ - 1];
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_list));
    }
    if (*p_ == ']') {
        return false;
    }
    // The comma rules match those for objects, but any value may start an element, so its first
    // byte is checked by the read that follows.
    if (frame.first) {
        frame.first = false;
    } else if (*p_ == ',') {
        ++p_;
        skip_whitespace();
        if (p_ == end_) {
            return std::unexpected(fail_at_peek(message::eof_list));
        }
        if (*p_ == ']') {
            return std::unexpected(fail_at_peek(message::trailing_comma));
        }
    } else {
        return std::unexpected(fail_at_peek(message::expected_list_comma_or_end));
    }
    ++frame.count;
    return true;
}

Failed Reader::fail_trailing_elements() {
    // The text was written from a value, so it is well formed: count what remains.
    std::size_t total = frames_[depth_].count;
    Value ignored;
    while (true) {
        skip_whitespace();
        if (p_ == end_ || *p_ != ',') {
            break;
        }
        ++p_;
        // If a remaining element fails to read, the fault raised inside read_value stands.
        if (!read_value(ignored)) {
            return Failed{};
        }
        ++total;
    }
    return fail(invalid_length(total, "fewer elements in array"));
}

Status Reader::end_array(Status body) {
    --depth_;
    if (!body) {
        if (failed_ && !placed_) {
            skip_whitespace();
            if (p_ < end_ && *p_ == ']') {
                ++p_;
            } else if (p_ < end_ && *p_ == ',') {
                ++p_;
                skip_whitespace();
            }
            place_pending_fault();
        }
        return body;
    }
    skip_whitespace();
    if (p_ == end_) {
        return std::unexpected(fail_at_peek(message::eof_list));
    }
    if (*p_ == ']') {
        ++p_;
        return {};
    }
    // In value mode a comma after a fully read record means the array has more elements than
    // fields, which is reported by count.
    if (mode_ == ReaderMode::value && *p_ == ',') {
        return std::unexpected(fail_trailing_elements());
    }
    // In text mode a comma followed by ] is a trailing comma at the bracket. Any other byte gives
    // trailing characters, placed after the comma when one was skipped.
    if (*p_ == ',') {
        ++p_;
        skip_whitespace();
        if (p_ < end_ && *p_ == ']') {
            return std::unexpected(fail_at_peek(message::trailing_comma));
        }
    }
    return std::unexpected(fail_at_peek(message::trailing_characters));
}

}  // namespace vesk::json
