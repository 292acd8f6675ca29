// The strict streaming JSON reader. It pulls one value at a time from the text, straight into
// typed storage, and stops at the first fault in document order; the message then ends with
// " at line {} column {}" (line = 1 + newlines before the fault, column = bytes since the last
// newline). Records, enumerations and containers are read through codec.hpp and record.hpp; a
// hand-written reader for an odd record drives the same calls:
//
//   json::Status read_pair(json::Reader& r, Pair& out) {
//       if (auto s = r.begin_array(json::expected::sequence); !s) return s;
//       json::Status body = [&]() -> json::Status {
//           for (std::string* part : {&out.left, &out.right}) {
//               auto more = r.next_element();
//               if (!more) return std::unexpected(more.error());
//               if (!*more) return std::unexpected(r.fail(json::invalid_length(0, "a pair")));
//               if (auto s = r.read_string(*part); !s) return s;
//           }
//           return {};
//       }();
//       return r.end_array(body);
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace vesk::json {

// The reader keeps the message of its first fault; a failed step only says that it failed.
struct Failed {};
using Status = std::expected<void, Failed>;
template <class T>
using Result = std::expected<T, Failed>;

// Arrays and objects nested this deep fail: 127 levels read, the 128th bracket does not.
inline constexpr std::size_t max_depth = 128;

// `value` reads text that the writer produced from an in-memory value: messages carry no
// position, and an array longer than a record reports its length instead of trailing text.
enum class ReaderMode { text, value };

class Reader {
  public:
    explicit Reader(std::string_view text, ReaderMode mode = ReaderMode::text);

    // After the document only whitespace may follow.
    [[nodiscard]] Status finish();
    // The first fault's message, with its position in text mode.
    [[nodiscard]] std::string message() const;
    [[nodiscard]] bool failed() const { return failed_; }

    // The first byte of the next value (after a pending key's colon and any whitespace) without
    // consuming it; the end of the text fails with "EOF while parsing a value".
    [[nodiscard]] Result<char> peek_value();

    // Scalars. Each reads one whole value or fails with the type error naming what it found.
    [[nodiscard]] Status read_string(std::string& out);
    // The text stays valid until the next read.
    [[nodiscard]] Result<std::string_view> read_string_view();
    [[nodiscard]] Status read_bool(bool& out);
    [[nodiscard]] Status read_u32(std::uint32_t& out);
    [[nodiscard]] Status read_u64(std::uint64_t& out);
    [[nodiscard]] Status read_i64(std::int64_t& out);
    [[nodiscard]] Status read_f64(double& out);
    // Any value; objects keep the first position and the last value of a repeated key.
    [[nodiscard]] Status read_value(Value& out);
    // Reads `null` and answers true, or answers false and consumes nothing.
    [[nodiscard]] Result<bool> read_null();
    // An enumeration: a string naming a variant, or an object whose only key names one and whose
    // value is null. Answers the index of the name in `names`.
    [[nodiscard]] Result<std::size_t> read_variant(std::span<const std::string_view> names);

    // Objects: begin_object (or enter_object after peeking "{"), then next_key until it answers
    // false; the key's value is read by the next read call, which first takes the colon.
    // end_object closes the object and must be called whatever the body returned.
    [[nodiscard]] Status begin_object(std::string_view expected);
    [[nodiscard]] Status enter_object();
    // The key stays valid until the next read.
    [[nodiscard]] Result<bool> next_key(std::string_view& key);
    [[nodiscard]] Status end_object(Status body);

    // Arrays, in the same way: next_element answers whether another element follows.
    [[nodiscard]] Status begin_array(std::string_view expected);
    [[nodiscard]] Status enter_array();
    [[nodiscard]] Result<bool> next_element();
    [[nodiscard]] Status end_array(Status body);

    // Fails with the type error for the next value, which is consumed to describe it.
    [[nodiscard]] Failed fail_invalid_type(std::string_view expected);
    // Fails with a message of the record layer (unknown or missing field, a check). Its position
    // is set when the enclosing object or array closes: after whitespace and the closing bracket.
    [[nodiscard]] Failed fail(std::string message);

  private:
    struct Frame {
        bool first = true;
        std::size_t count = 0;
    };

    void skip_whitespace();
    [[nodiscard]] Failed fail_at(std::string message, std::size_t offset);
    [[nodiscard]] Failed fail_at_peek(std::string_view message);
    [[nodiscard]] Failed fail_at_consumed(std::string message);
    void place_pending_fault();
    [[nodiscard]] Status take_colon();
    [[nodiscard]] Status enter();
    [[nodiscard]] Status read_ident(std::string_view rest);
    [[nodiscard]] Result<std::string_view> scan_string();
    [[nodiscard]] Status read_array_value(Value& out);
    [[nodiscard]] Status read_object_value(Value& out);
    [[nodiscard]] Failed fail_trailing_elements();

    const char* begin_;
    const char* p_;
    const char* end_;
    ReaderMode mode_;
    bool pending_colon_ = false;
    std::size_t depth_ = 0;
    std::array<Frame, max_depth> frames_{};
    std::string scratch_;

    bool failed_ = false;
    bool placed_ = false;
    std::size_t fault_offset_ = 0;
    std::string fault_;
};

}  // namespace vesk::json
