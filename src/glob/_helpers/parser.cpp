// Parsing a glob into tokens, left to right; the first fault met ends the parse, except that
// an alternate group still open at the end is reported there.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glob/main.hpp"
#include "text/fill.hpp"
#include "text/utf8.hpp"

namespace vesk::glob {
namespace {

using _helpers::ClassRange;
using _helpers::Token;
using _helpers::TokenKind;

constexpr std::string_view kUnclosedClass = "unclosed character class; missing ']'";
constexpr std::string_view kUnclosedGroup =
    "unclosed alternate group; missing '}' (maybe escape '{' with '[{]'?)";
constexpr std::string_view kUnopenedGroup =
    "unopened alternate group; missing '{' (maybe escape '}' with '[}]'?)";
constexpr std::string_view kNestedGroup = "nested alternate groups are not allowed";
constexpr std::string_view kDanglingEscape = "dangling '\\'";

// One character of the pattern: its code point (U+FFFD for an invalid sequence) and its bytes.
struct PatternChar {
    char32_t code_point;
    std::string_view bytes;
};

PatternChar char_at(std::string_view text, std::size_t at) {
    const text::Decoded decoded = text::decode_utf8(text, at);
    return PatternChar{decoded.code_point, text.substr(at, decoded.length)};
}

Token token_of(TokenKind kind) {
    Token token;
    token.kind = kind;
    return token;
}

void push_literal(std::vector<Token>& tokens, std::string_view bytes) {
    if (tokens.empty() || tokens.back().kind != TokenKind::Literal) {
        tokens.push_back(token_of(TokenKind::Literal));
    }
    tokens.back().literal.append(bytes);
}

void push_star(std::vector<Token>& tokens) {
    // Adjacent stars match the same texts as one star.
    if (tokens.empty() || tokens.back().kind != TokenKind::Star) {
        tokens.push_back(token_of(TokenKind::Star));
    }
}

// Whether a "**" that starts here stands where a whole path component may begin: at the very
// start of the pattern, after a "/", or right after another "**/". The start of an alternative
// counts when the group itself opened at such a place, since "a/{b,**/c}" means "a/b" or
// "a/**/c".
bool at_component_start(const std::vector<Token>& tokens, bool group_at_component_start) {
    if (tokens.empty()) {
        return group_at_component_start;
    }
    const Token& last = tokens.back();
    return last.kind == TokenKind::DeepDirs ||
           (last.kind == TokenKind::Literal && last.literal.back() == '/');
}

class Parser {
  public:
    Parser(std::string_view text, const Options& options) : text_(text), options_(options) {}

    std::expected<std::vector<Token>, std::string> run() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            std::optional<std::string> fault;
            switch (c) {
                case '?':
                    current().push_back(token_of(TokenKind::AnyChar));
                    ++at_;
                    break;
                case '*':
                    take_stars();
                    break;
                case '[':
                    fault = take_class();
                    break;
                case '{':
                    fault = open_group();
                    break;
                case ',':
                    if (group_) {
                        close_branch();
                    } else {
                        push_literal(current(), ",");
                    }
                    ++at_;
                    break;
                case '}':
                    fault = close_group();
                    break;
                case '\\':
                    if (options_.backslash_escape) {
                        fault = take_escape();
                        break;
                    }
                    push_literal(current(), "\\");
                    ++at_;
                    break;
                default:
                    push_literal(current(), text_.substr(at_, 1));
                    ++at_;
                    break;
            }
            if (fault) {
                return std::unexpected(std::move(*fault));
            }
        }
        if (group_) {
            return std::unexpected(std::string(kUnclosedGroup));
        }
        return std::move(tokens_);
    }

  private:
    std::vector<Token>& current() { return group_ ? branch_ : tokens_; }

    void take_stars() {
        const bool double_star = at_ + 1 < text_.size() && text_[at_ + 1] == '*';
        if (!double_star) {
            push_star(current());
            ++at_;
            return;
        }
        const std::size_t after = at_ + 2;
        const bool component_start = group_ ? at_component_start(branch_, group_at_component_start_)
                                            : at_component_start(tokens_, true);
        if (component_start) {
            if (after < text_.size() && text_[after] == '/') {
                current().push_back(token_of(TokenKind::DeepDirs));
                at_ = after + 1;
                return;
            }
            // At the end of an alternative it stays a trailing "**" only if the group closes
            // the pattern; `close_group` settles that.
            const bool ends_alternative =
                group_ && after < text_.size() && (text_[after] == ',' || text_[after] == '}');
            if ((after == text_.size() && !group_) || ends_alternative) {
                current().push_back(token_of(TokenKind::DeepAny));
                at_ = after;
                return;
            }
        }
        // Anywhere else "**" is two stars, which match what one star matches.
        push_star(current());
        at_ = after;
    }

    std::optional<std::string> take_class() {
        std::size_t at = at_ + 1;
        Token token = token_of(TokenKind::Class);
        if (at < text_.size() && (text_[at] == '!' || text_[at] == '^')) {
            token.negated = true;
            ++at;
        }
        bool first = true;
        while (true) {
            if (at >= text_.size()) {
                return std::string(kUnclosedClass);
            }
            if (text_[at] == ']' && !first) {
                ++at;
                break;
            }
            first = false;
            const PatternChar low = char_at(text_, at);
            at += low.bytes.size();
            // "-" is a range only between two characters; first or last it is itself.
            if (at + 1 < text_.size() && text_[at] == '-' && text_[at + 1] != ']') {
                const PatternChar high = char_at(text_, at + 1);
                at += 1 + high.bytes.size();
                if (low.code_point > high.code_point) {
                    return text::fill("invalid range; '{}' > '{}'", low.bytes, high.bytes);
                }
                token.ranges.push_back(ClassRange{low.code_point, high.code_point});
            } else {
                token.ranges.push_back(ClassRange{low.code_point, low.code_point});
            }
        }
        current().push_back(std::move(token));
        at_ = at;
        return std::nullopt;
    }

    std::optional<std::string> take_escape() {
        if (at_ + 1 >= text_.size()) {
            return std::string(kDanglingEscape);
        }
        const PatternChar escaped = char_at(text_, at_ + 1);
        push_literal(current(), escaped.bytes);
        at_ += 1 + escaped.bytes.size();
        return std::nullopt;
    }

    std::optional<std::string> open_group() {
        if (group_) {
            return std::string(kNestedGroup);
        }
        group_at_component_start_ = at_component_start(tokens_, true);
        group_.emplace();
        branch_.clear();
        ++at_;
        return std::nullopt;
    }

    // An empty alternative is dropped, so "foo{,.txt}" matches only "foo.txt".
    void close_branch() {
        if (!branch_.empty()) {
            group_->push_back(std::move(branch_));
        }
        branch_.clear();
    }

    std::optional<std::string> close_group() {
        if (!group_) {
            return std::string(kUnopenedGroup);
        }
        close_branch();
        if (at_ + 1 < text_.size()) {
            // "{a/**,b}x": something follows the group, so a trailing "**" of an alternative
            // is not a whole last component after all and matches what one star matches.
            for (std::vector<Token>& branch : *group_) {
                if (branch.back().kind == TokenKind::DeepAny) {
                    branch.back().kind = TokenKind::Star;
                }
            }
        }
        Token token = token_of(TokenKind::Alternates);
        token.branches = std::move(*group_);
        group_.reset();
        tokens_.push_back(std::move(token));
        ++at_;
        return std::nullopt;
    }

    std::string_view text_;
    Options options_;
    std::size_t at_ = 0;
    std::vector<Token> tokens_;
    std::optional<std::vector<std::vector<Token>>> group_;
    std::vector<Token> branch_;
    bool group_at_component_start_ = false;
};

}  // namespace

std::expected<Pattern, GlobError> parse(std::string_view pattern, const Options& options) {
    auto tokens = Parser(pattern, options).run();
    if (!tokens) {
        return std::unexpected(GlobError{std::string(pattern), std::move(tokens.error())});
    }
    return Pattern(std::string(pattern), options, std::move(*tokens));
}

}  // namespace vesk::glob
