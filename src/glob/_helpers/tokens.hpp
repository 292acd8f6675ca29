// The parsed form of one glob: a flat token list in which an alternate group holds its
// branches, each again a flat list (groups never nest, so the depth is at most one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::glob::_helpers {

enum class TokenKind : std::uint8_t {
    Literal,     // `literal`, byte for byte
    AnyChar,     // "?": one UTF-8 character
    Star,        // "*": any run of characters
    DeepAny,     // a trailing "**" component: any run of bytes, "/" included
    DeepDirs,    // a leading or inner "**/": nothing, or any run of bytes that ends in "/"
    Class,       // "[...]": one character in (or, negated, not in) `ranges`
    Alternates,  // "{a,b}": any one of `branches`
};

struct ClassRange {
    char32_t first;
    char32_t last;
    bool operator==(const ClassRange&) const = default;
};

struct Token {
    TokenKind kind = TokenKind::Literal;
    std::string literal;
    std::vector<ClassRange> ranges;
    bool negated = false;
    std::vector<std::vector<Token>> branches;
};

}  // namespace vesk::glob::_helpers
