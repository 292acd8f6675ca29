// Parses, compiles and matches arbitrary patterns and paths under both option sets; checks
// short inputs against a plain backtracking matcher over the parsed tokens, and checks that a
// text written with every character escaped matches exactly itself.
//
// Input: one option byte, then the pattern, a newline and the path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "glob/main.hpp"
#include "text/utf8.hpp"

namespace {

using vesk::glob::GlobSet;
using vesk::glob::Options;
using vesk::glob::_helpers::Token;
using vesk::glob::_helpers::TokenKind;

// Every alternative spelled out: one flat token list per choice of branches.
std::vector<std::vector<const Token*>> expanded(const std::vector<Token>& tokens) {
    // Starts with one empty sequence, so a pattern without alternation yields exactly one flat
    // list. Each alternation multiplies the count by its number of branches: "{a,b}{c,d}" gives
    // four lists, "ac", "ad", "bc" and "bd".
    std::vector<std::vector<const Token*>> out = {{}};
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::Alternates) {
            for (auto& sequence : out) {
                sequence.push_back(&token);
            }
            continue;
        }
        // An alternation with no branches is skipped rather than expanded, because expanding it
        // would leave no sequences and the pattern would match nothing. Here it behaves as if it
        // matched the empty text.
        if (token.branches.empty()) {
            continue;
        }
        std::vector<std::vector<const Token*>> next;
        for (const auto& sequence : out) {
            for (const auto& branch : token.branches) {
                // Each prefix is copied once per branch. The copies hold pointers into the
                // pattern's own tokens, so the pattern must outlive the result.
                auto longer = sequence;
                for (const Token& inner : branch) {
                    longer.push_back(&inner);
                }
                next.push_back(std::move(longer));
            }
        }
        out = std::move(next);
    }
    return out;
}

// The obvious, exponential reading of a flat token list; only ever run on short inputs.
class Backtracker {
  public:
    Backtracker(const std::vector<const Token*>& tokens, bool no_slash, std::string_view path)
        : tokens_(tokens), no_slash_(no_slash), path_(path) {}

    // i indexes the flat tokens and at is a byte offset into the path. A match needs both the
    // tokens and the path to be used up together.
    bool match(std::size_t i, std::size_t at) const {
        if (i == tokens_.size()) {
            return at == path_.size();
        }
        const Token& token = *tokens_[i];
        switch (token.kind) {
            case TokenKind::Literal:
                return path_.substr(at).starts_with(token.literal) &&
                       match(i + 1, at + token.literal.size());
            case TokenKind::AnyChar:
                // AnyChar steps over one decoded UTF-8 sequence, not one byte. Under
                // literal_separator it refuses a slash.
                return at < path_.size() && !(no_slash_ && path_[at] == '/') &&
                       match(i + 1, at + length(at));
            case TokenKind::Class:
                return at < path_.size() && in_class(token, at) && match(i + 1, at + length(at));
            case TokenKind::Star:
            case TokenKind::DeepAny: {
                // Star and DeepAny try every end position from at, shortest first, stepping by
                // decoded characters. Only Star under literal_separator stops at a slash.
                const bool stop_at_slash = no_slash_ && token.kind == TokenKind::Star;
                for (std::size_t end = at;; end += length(end)) {
                    if (match(i + 1, end)) {
                        return true;
                    }
                    if (end == path_.size() || (stop_at_slash && path_[end] == '/')) {
                        return false;
                    }
                }
            }
            // DeepDirs matches either nothing or a run ending just after a slash. On "a/b/c" from
            // offset 0 it tries the rest at offsets 0, 2 and 4.
            case TokenKind::DeepDirs:
                if (match(i + 1, at)) {
                    return true;
                }
                for (std::size_t end = at; end < path_.size(); end += length(end)) {
                    if (path_[end] == '/' && match(i + 1, end + 1)) {
                        return true;
                    }
                }
                return false;
            case TokenKind::Alternates:
                break;
        }
        // Alternates were flattened away by expanded(), so reaching here means a token kind the
        // reference cannot read.
        std::abort();
    }

  private:
    std::size_t length(std::size_t at) const { return vesk::text::decode_utf8(path_, at).length; }

    bool in_class(const Token& token, std::size_t at) const {
        if (no_slash_ && path_[at] == '/') {
            return false;
        }
        const vesk::text::Decoded decoded = vesk::text::decode_utf8(path_, at);
        bool inside = false;
        for (const auto& range : token.ranges) {
            inside = inside || (decoded.valid && decoded.code_point >= range.first &&
                                decoded.code_point <= range.last);
        }
        // An invalid UTF-8 sequence lies in no range, so it fits only a negated class.
        return inside != token.negated;
    }

    // This is a reference: the sequence must outlive the matcher. reference_match only uses the
    // matcher within one loop iteration.
    const std::vector<const Token*>& tokens_;
    bool no_slash_;
    std::string_view path_;
};

bool reference_match(const vesk::glob::Pattern& pattern, std::string_view path) {
    for (const auto& sequence : expanded(pattern.tokens())) {
        if (Backtracker(sequence, pattern.options().literal_separator, path).match(0, 0)) {
            return true;
        }
    }
    return false;
}

// Escapes each decoded sequence whole, including invalid ones, by their decoded length. For
// example, "a*" becomes "\a\*".
std::string escaped_every_character(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const vesk::text::Decoded decoded = vesk::text::decode_utf8(text, at);
        out += '\\';
        out.append(text.substr(at, decoded.length));
        at += decoded.length;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Matching costs path length times pattern length; keep each run short.
    if (size == 0 || size > 2048) {
        return 0;
    }
    // The low bit of the first byte chooses the library options or the defaults.
    const Options options = (data[0] & 1) != 0 ? Options::library() : Options::defaults();
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t newline = input.find('\n');
    // Without a newline, everything after the option byte is the pattern and the path is empty.
    const std::string pattern(input.substr(0, newline));
    const std::string_view path =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    auto parsed = vesk::glob::parse(pattern, options);
    // The pattern and the path are compiled as one set. The path may itself fail to parse, so the
    // set is only matched, never compared.
    auto set = GlobSet::compile(std::vector<std::string>{pattern, std::string(path)}, options);
    if (parsed) {
        if (set.has_value()) {
            (void)set->is_match(path);
            (void)set->is_match(pattern);
        }
        const std::vector<vesk::glob::Pattern> one = {*parsed};
        const bool matched = GlobSet::build(one).is_match(path);
        // Only inputs of 16 bytes or fewer are checked against the exponential reference, which
        // tries every alternative separately.
        if (pattern.size() <= 16 && path.size() <= 16 &&
            matched != reference_match(*parsed, path)) {
            std::abort();
        }
    } else if (parsed.error().message().empty() || set.has_value()) {
        std::abort();
    }

    // With every character escaped, the path read as a pattern under the defaults must match the
    // path itself.
    auto exact = GlobSet::compile(std::vector<std::string>{escaped_every_character(path)},
                                  Options::defaults());
    if (!exact || !exact->is_match(path)) {
        std::abort();
    }
    // Appending one character must break the match, so the escaped pattern is exact and not a
    // prefix match.
    std::string longer(path);
    longer += 'x';
    if (exact->is_match(longer)) {
        std::abort();
    }
    return 0;
}
