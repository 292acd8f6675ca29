// Writes rendered tokens with canonical spacing: one space between tokens unless one side is
// glued ("(" glues to what follows, ")" and "," to what precedes, "." and "::" to both), and
// never two tokens so close that they would read back as one token or as a comment (a "-"
// before "-5" stays "- -5").
//
//   Emitter out; out.emit("f", Glue::None); out.emit("(", Glue::Both); ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sql/tokenizer.hpp"

namespace vesk::sql::_helpers {

enum class Glue : std::uint8_t { None = 0, Before = 1, After = 2, Both = 3 };

[[nodiscard]] constexpr bool glues_before(Glue glue) {
    return (static_cast<std::uint8_t>(glue) & 1) != 0;
}
[[nodiscard]] constexpr bool glues_after(Glue glue) {
    return (static_cast<std::uint8_t>(glue) & 2) != 0;
}

// How a token of a statement kept as raw tokens is glued.
[[nodiscard]] Glue raw_token_glue(TokenKind kind);

class Emitter {
  public:
    void emit(std::string_view text, Glue glue);
    // The text with "a" to "z" upper-cased, for keywords kept from the source (units, fields).
    void emit_upper(std::string_view text, Glue glue);
    // ".number" right after what came before: a tuple's element (t.1), which the tokenizer reads
    // back as a dot and a number because the dot touches the name, ')', ']' or element before
    // it. After a string, a brace, a placeholder or a number (which end no operand there) a space
    // parts the dot from the number, which would otherwise read back as a number's fraction:
    // 'a'. 1x, and 1 . 0c with the dot apart from the number before it too.
    void emit_element(std::string_view number);
    // An unquoted name: as emit, except that a name starting with a digit (t.3d_views) touches a
    // "." glued before it, which the tokenizer reads back as a dot and that name, and that a "."
    // glued after it touches it even when the name ends with a digit (x1.y).
    void emit_name(std::string_view text, Glue glue) {
        if (glue_next_ && !out_.empty() && out_.back() == '.' && !text.empty()) {
            out_ += text;
            glue_next_ = glues_after(glue);
        } else {
            emit(text, glue);
        }
        // Digits alone would read back as a number before a ".".
        after_name_ =
            !text.empty() && (text.front() < '0' || text.front() > '9' ||
                              text.find_first_not_of("0123456789") != std::string_view::npos);
        element_apart_ = false;
    }

    [[nodiscard]] std::string take() { return std::move(out_); }

  private:
    void separate(char next, Glue glue);

    std::string out_;
    bool glue_next_ = true;
    // Whether the last token written is an unquoted name.
    bool after_name_ = false;
    // Whether the last token written is one after which the tokenizer reads ".1" as a number's
    // fraction: a string, a brace, a placeholder ($1, ?) or a number.
    bool element_apart_ = false;
};

}  // namespace vesk::sql::_helpers
