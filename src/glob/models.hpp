// The glob matcher's records: the two option sets and a parsed pattern.
//
//   auto pattern = glob::parse("models/**/*.sql", glob::Options::library());
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "glob/_helpers/tokens.hpp"

namespace vesk::glob {

// How "*", "?", classes and backslashes behave. Matching is always case-sensitive and empty
// alternatives inside braces are always dropped.
struct Options {
    // "*", "?" and character classes never match "/"; only a "**" component crosses it.
    bool literal_separator = false;
    // A backslash takes the next character literally.
    bool backslash_escape = true;

    // Suppression patterns: separators are literal and backslashes are ordinary characters.
    [[nodiscard]] static Options library() { return Options{true, false}; }
    // Threshold-override paths and star allowances: "*" also matches "/" and "\" escapes.
    [[nodiscard]] static Options defaults() { return Options{false, true}; }

    bool operator==(const Options&) const = default;
};

// One pattern as parsed: its text as written, the options it was parsed with and its tokens.
class Pattern {
  public:
    Pattern(std::string text, Options options, std::vector<_helpers::Token> tokens)
        : text_(std::move(text)), options_(options), tokens_(std::move(tokens)) {}

    [[nodiscard]] const std::string& text() const { return text_; }
    [[nodiscard]] const Options& options() const { return options_; }
    [[nodiscard]] const std::vector<_helpers::Token>& tokens() const { return tokens_; }

  private:
    std::string text_;
    Options options_;
    std::vector<_helpers::Token> tokens_;
};

}  // namespace vesk::glob
