// The tokenizer proper: one forward pass over the bytes, with line and column kept up to date
// as it goes, and the keyword table behind find_keyword.
#include "sql/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "text/fill.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace vesk::sql {
namespace {

constexpr std::string_view kTokenDescriptions[] = {
#define VESK_SQL_TOKEN(name, description) description,
#include "sql/token_kinds.def"
#undef VESK_SQL_TOKEN
};

enum Reservation : bool { Unreserved = false, Reserved = true };
using enum AsName;

struct KeywordEntry {
    std::string_view spelling;
    Keyword keyword;
    bool reserved;
    AsName as_name;
};

constexpr KeywordEntry kKeywords[] = {
#define VESK_SQL_KEYWORD(name, spelling, reservation, as_name) \
    {spelling, Keyword::name, reservation, as_name},
#include "sql/keywords.def"
#undef VESK_SQL_KEYWORD
};

constexpr bool names_follow_reservation() {
    for (const KeywordEntry& entry : kKeywords) {
        if (entry.reserved == (entry.as_name == Always)) {
            return false;
        }
    }
    return true;
}
static_assert(names_follow_reservation(),
              "keywords.def: unreserved words are names Always, reserved ones never Always");

constexpr bool keywords_sorted() {
    for (std::size_t i = 1; i < std::size(kKeywords); ++i) {
        if (!(kKeywords[i - 1].spelling < kKeywords[i].spelling)) {
            return false;
        }
    }
    return true;
}
static_assert(keywords_sorted(), "keywords.def must list spellings in ascending byte order");

constexpr std::size_t kLongestKeyword = [] {
    std::size_t longest = 0;
    for (const KeywordEntry& entry : kKeywords) {
        longest = std::max(longest, entry.spelling.size());
    }
    return longest;
}();

constexpr char upper_ascii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// A hash of the length and the first and last two bytes, upper-cased: constant time per word,
// and spread well enough over the keywords (collisions only cost a probe).
constexpr std::uint32_t keyword_hash(std::string_view word) {
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(upper_ascii(word[i])));
    };
    const std::size_t n = word.size();
    std::uint32_t hash = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
    hash ^= byte(0) | (byte(n > 1 ? 1 : 0) << 8) | (byte(n - 1) << 16) |
            (byte(n > 1 ? n - 2 : 0) << 24);
    hash ^= hash >> 15;
    hash *= 0x2C1B3C6Du;
    hash ^= hash >> 12;
    return hash;
}

// Open addressing, linear probing: a slot holds the index into kKeywords + 1 in its low 16 bits
// (0 when empty) and the high 16 bits of the spelling's hash in its high ones, so that a word
// that is no keyword is mostly turned away without reading a spelling.
constexpr std::size_t kKeywordSlots = 1024;
static_assert(std::size(kKeywords) * 4 < kKeywordSlots, "keep the keyword table sparse");
static_assert(std::size(kKeywords) < 0xFFFF, "a keyword's index fits a slot's low 16 bits");

constexpr std::array<std::uint32_t, kKeywordSlots> kKeywordTable = [] {
    std::array<std::uint32_t, kKeywordSlots> table{};
    for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
        const std::uint32_t hash = keyword_hash(kKeywords[i].spelling);
        std::size_t slot = hash % kKeywordSlots;
        while (table[slot] != 0) {
            slot = (slot + 1) % kKeywordSlots;
        }
        table[slot] = (hash & 0xFFFF0000u) | static_cast<std::uint32_t>(i + 1);
    }
    return table;
}();

inline Keyword find_hashed_keyword(std::string_view word, std::uint32_t hash) {
    const std::uint32_t tag = hash & 0xFFFF0000u;
    for (std::size_t slot = hash % kKeywordSlots; kKeywordTable[slot] != 0;
         slot = (slot + 1) % kKeywordSlots) {
        if ((kKeywordTable[slot] & 0xFFFF0000u) != tag) {
            continue;
        }
        const KeywordEntry& entry = kKeywords[(kKeywordTable[slot] & 0xFFFFu) - 1];
        if (entry.spelling.size() == word.size() &&
            std::equal(word.begin(), word.end(), entry.spelling.begin(),
                       [](char a, char b) { return upper_ascii(a) == b; })) {
            return entry.keyword;
        }
    }
    return Keyword::None;
}

// Most names are longer than any keyword and are never hashed.
inline Keyword lookup_keyword(std::string_view word) {
    if (word.empty() || word.size() > kLongestKeyword) {
        return Keyword::None;
    }
    return find_hashed_keyword(word, keyword_hash(word));
}

// Byte classes of the ASCII range; bytes from 0x80 up are of no class here and are decoded and
// judged by their Unicode properties instead.
enum CharClass : std::uint8_t {
    kOther = 0,
    kWordStart = 1,     // letters, '_', '#', '@'
    kWordContinue = 2,  // the above, digits and '$'
    kDigit = 4,
    kLetter = 8,  // letters and '_': a word starts here whatever follows
};

constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[c] = kWordStart | kWordContinue | kLetter;
        classes[c - 'a' + 'A'] = kWordStart | kWordContinue | kLetter;
    }
    for (int c = '0'; c <= '9'; ++c) {
        classes[c] = kWordContinue | kDigit;
    }
    for (char c : {'_', '#', '@'}) {
        classes[static_cast<unsigned char>(c)] = kWordStart | kWordContinue;
    }
    classes['_'] |= kLetter;
    classes['$'] = kWordContinue;
    return classes;
}();

// Bytes of prefixed string literals: the letters a prefix starts with, what may follow
// such a letter (a quote, or the second letter of rb and br), and what may end the one or two
// letters of a prefix ("&" for U&'..').
enum PrefixByte : std::uint8_t {
    kPrefixLetter = 1,
    kAfterPrefixLetter = 2,
    kQuoteAfterPrefix = 4,
};

constexpr std::array<std::uint8_t, 256> kPrefixBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (const char c : std::string_view("benrxBENRX")) {
        bytes[static_cast<unsigned char>(c)] |= kPrefixLetter;
    }
    for (const char c : std::string_view("'\"bBrR")) {
        bytes[static_cast<unsigned char>(c)] |= kAfterPrefixLetter;
    }
    for (const char c : std::string_view("'\"&")) {
        bytes[static_cast<unsigned char>(c)] |= kQuoteAfterPrefix;
    }
    return bytes;
}();

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Bytes that end a run of digits as a whole number: no fraction, exponent, base prefix, digit
// separator or letter can follow.
constexpr std::array<bool, 256> kPlainNumberEnd = [] {
    std::array<bool, 256> ends{};
    for (const char c : std::string_view(" \t\n\r,;()[]+-*/%=<>|:!")) {
        ends[static_cast<unsigned char>(c)] = true;
    }
    return ends;
}();

// The literals that a '...' on a later line may continue.
bool is_string_kind(TokenKind kind) {
    return kind == TokenKind::String || kind == TokenKind::EscapedString ||
           kind == TokenKind::NationalString;
}

struct Failure {
    ParseError error;
    bool unterminated_string = false;
};

class Tokenizer {
  public:
    Tokenizer(std::string_view text, bool backslash_escapes, Brackets brackets, Quotes quotes,
              std::vector<Token>& out)
        : text_(text),
          backslash_escapes_(backslash_escapes),
          brackets_(brackets),
          quotes_(quotes),
          out_(out) {}

    // Fills the vector given at construction, End token included.
    std::optional<Failure> run();

  private:
    // Moves the cursor to `to`, counting the lines and characters passed over.
    void advance_to(std::size_t to);
    void push(TokenKind kind, std::size_t end, Keyword keyword = {});
    // For tokens of ASCII characters on one line: the column moves by the length.
    [[gnu::always_inline]] void push_ascii(TokenKind kind, std::size_t end, Keyword keyword = {}) {
        append(Token{kind, keyword, static_cast<std::uint32_t>(at_),
                     static_cast<std::uint32_t>(end), Position{line_, column_}});
        column_ += static_cast<std::uint32_t>(end - at_);
        at_ = end;
    }
    // The vector's capacity is reserved ahead of use (never filled in advance), so the common
    // append is a store and a count.
    void append(const Token& token) {
        out_.push_back(token);
        ++count_;
    }

    Failure fail(std::string_view what) const { return fail_at(what, {line_, column_}); }
    static Failure fail_at(std::string_view what, Position at) {
        return {ParseError{text::fill("{} at line {}, column {}", what, at.line, at.column), at}};
    }

    // End of the quoted text opened at `open`, or nullopt when it is never closed. A doubled
    // quote stands for one quote; with `escapes`, a backslash also hides the next byte.
    std::optional<std::size_t> quoted_end(std::size_t open, char quote, bool escapes) const;
    // With Quotes::Tripled, the end of the triple-quoted string opened at `open` by three
    // `quote`s (a backslash hides the next byte), or nullopt when there is none; without it, or
    // when no three quotes open there, `open` itself.
    [[nodiscard]] std::optional<std::size_t> triple_quoted_end(std::size_t open, char quote) const;
    // The end of a word; clears `ascii` when it holds a non-ASCII letter.
    std::size_t word_end(std::size_t from, bool& ascii) const;
    // Whether the byte at `i` is a '#' that begins #>, #>> or #-, which no name holds.
    [[nodiscard]] bool hash_operator_at(std::size_t i) const {
        return text_[i] == '#' && i + 1 < text_.size() &&
               (text_[i + 1] == '>' || text_[i + 1] == '-');
    }
    // The same from the first byte from 0x80 up in a word, read by its Unicode properties.
    std::size_t unicode_word_end(std::size_t from, bool& ascii) const;
    // The end of the number literal at `from`: decimal (with '_' between digits, a fraction and
    // an exponent), 0x hexadecimal or 0b binary; only digits and '_' when `integer_only`. When a
    // letter, digit or '_' follows directly, the literal is malformed: nullopt, and `bad_end` is
    // where that word ends.
    std::optional<std::size_t> number_end(std::size_t from, bool integer_only,
                                          std::size_t& bad_end) const;
    // The end of the bracket-quoted name at the cursor ("]]" inside stands for "]"), or nullopt
    // when it is never closed or holds what would open a string, a quoted name, a comment or
    // another bracket if the brackets were read as arrays ('"`$[, "--", "/*", "//" and line
    // breaks), or a ";" or parentheses or braces that do not pair up inside it: read either
    // way, its text then stays inside its brackets and leaves the nesting around it as it was,
    // so that a statement rendered with it ends where it did and reads back the same.
    [[nodiscard]] std::optional<std::size_t> bracket_name_end() const;
    // Pushes the number literal at the cursor, or fails on a malformed one.
    std::optional<Failure> push_number();
    // The previous token ends right here and is a name (not a reserved word), ')', ']' or an
    // element number: a '.' directly after it selects an element (t.1, t.1.2), never starts a
    // number. So does a reserved word before a name led by digits (order.3d_views).
    [[nodiscard]] bool ends_operand_here() const;
    // Whether "//" starts a line comment here: only where no operand precedes it, so that no
    // operator could stand there (see tokenizer.hpp).
    [[nodiscard]] bool line_comment_may_start() const;
    // Whether a statement starts here, where no name can stand: at the start of the text or
    // after ";".
    [[nodiscard]] bool statement_starts_here() const {
        return count_ == 0 || out_[count_ - 1].kind == TokenKind::Semicolon;
    }
    // Reads the "#" at the cursor: an operator, the start of a name, or a comment that is passed
    // over (see tokenizer.hpp). Returns false when it starts a name.
    bool take_hash();
    // The length of the prefix of a prefixed string literal at the cursor (E'..', r"..",
    // rb'..'), 0 when none starts here, and the literal's kind.
    [[nodiscard]] std::size_t string_prefix(TokenKind& kind) const;
    // Pushes the prefixed string literal at the cursor and returns true, or sets `failure` when it
    // is never closed; returns false when none starts here.
    bool push_prefixed_string(std::optional<Failure>& failure);
    // Pushes the triple-quoted string opening at the cursor and returns true, or sets `failure`
    // when it is never closed; returns false when none opens here.
    bool push_triple_quoted(std::optional<Failure>& failure);
    // Whether the word at `from`, which begins with a digit and is no number, is a name: see
    // tokenizer.hpp. `word_end` is where the word ends.
    [[nodiscard]] bool digits_start_name(std::size_t from, std::size_t word_end) const;
    // Whether the string literal opening at the cursor continues the one just read, a string
    // literal of is_string_kind: only blanks holding a line break lie between them.
    [[nodiscard]] bool continues_string() const;

    std::string_view text_;
    bool backslash_escapes_;
    Brackets brackets_;
    Quotes quotes_;
    std::vector<Token>& out_;
    std::size_t count_ = 0;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::uint32_t column_ = 1;
};

void Tokenizer::advance_to(std::size_t to) {
    while (at_ < to) {
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
            ++at_;
        } else if (c < 0x80) {
            ++column_;
            ++at_;
        } else {
            ++column_;
            at_ += std::max<std::size_t>(text::decode_utf8(text_, at_).length, 1);
        }
    }
    at_ = to;
}

void Tokenizer::push(TokenKind kind, std::size_t end, Keyword keyword) {
    append(Token{kind, keyword, static_cast<std::uint32_t>(at_), static_cast<std::uint32_t>(end),
                 Position{line_, column_}});
    advance_to(end);
}

std::optional<std::size_t> Tokenizer::quoted_end(std::size_t open, char quote, bool escapes) const {
    std::size_t i = open + 1;
    while (true) {
        if (escapes) {
            while (i < text_.size() && text_[i] != quote && text_[i] != '\\') {
                ++i;
            }
        } else {
            i = text_.find(quote, i);
        }
        if (i >= text_.size()) {
            return std::nullopt;
        }
        if (text_[i] == '\\') {
            i += 2;
            continue;
        }
        if (i + 1 < text_.size() && text_[i + 1] == quote) {
            i += 2;
            continue;
        }
        return i + 1;
    }
}

std::optional<std::size_t> Tokenizer::triple_quoted_end(std::size_t open, char quote) const {
    const std::size_t n = text_.size();
    if (quotes_ != Quotes::Tripled || open + 2 >= n || text_[open + 1] != quote ||
        text_[open + 2] != quote) {
        return open;
    }
    for (std::size_t i = open + 3; i < n; ++i) {
        if (text_[i] == '\\') {
            ++i;
        } else if (text_[i] == quote && i + 2 < n && text_[i + 1] == quote &&
                   text_[i + 2] == quote) {
            return i + 3;
        }
    }
    return std::nullopt;
}

std::size_t Tokenizer::word_end(std::size_t from, bool& ascii) const {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t i = from;
    // Most words are ASCII to their end: one table test per byte.
    while (i < size && (kCharClasses[static_cast<unsigned char>(data[i])] & kWordContinue) != 0) {
        ++i;
    }
    if (i < size && static_cast<unsigned char>(data[i]) >= 0x80) [[unlikely]] {
        i = unicode_word_end(i, ascii);
    }
    // A '#' that begins #>, #>> or #- is the operator after the name, not part of it:
    // payload#>>'{a}'. Only the name's last byte can be such a '#', as '>' and '-' end a word.
    if (i > from && i < size && (data[i] == '>' || data[i] == '-') && hash_operator_at(i - 1))
        [[unlikely]] {
        --i;
    }
    return i;
}

[[gnu::noinline]] std::size_t Tokenizer::unicode_word_end(std::size_t from, bool& ascii) const {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t i = from;
    while (i < size) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            if ((kCharClasses[c] & kWordContinue) == 0) {
                break;
            }
            ++i;
            continue;
        }
        const text::Decoded decoded = text::decode_utf8(text_, i);
        if (!decoded.valid || !text::is_alphabetic(decoded.code_point)) {
            break;
        }
        ascii = false;
        i += decoded.length;
    }
    return i;
}

std::optional<std::size_t> Tokenizer::number_end(std::size_t from, bool integer_only,
                                                 std::size_t& bad_end) const {
    const std::size_t n = text_.size();
    auto digit_at = [&](std::size_t i, int base) {
        if (i >= n) {
            return false;
        }
        const auto c = static_cast<unsigned char>(text_[i]);
        if (base == 2) {
            return c == '0' || c == '1';
        }
        if (base == 16) {
            return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
        }
        return is_digit(c);
    };
    // Digits of `base` with single '_' between them; returns how many digits were read.
    auto digits = [&](std::size_t& i, int base) {
        std::size_t count = 0;
        while (digit_at(i, base)) {
            ++i;
            ++count;
            if (i + 1 < n && text_[i] == '_' && digit_at(i + 1, base)) {
                ++i;
            }
        }
        return count;
    };
    std::size_t i = from;
    const bool prefixed = !integer_only && text_[i] == '0' && i + 1 < n &&
                          ((text_[i + 1] | 0x20) == 'x' || (text_[i + 1] | 0x20) == 'b');
    if (prefixed) {
        const int base = (text_[i + 1] | 0x20) == 'x' ? 16 : 2;
        i += 2;
        if (digits(i, base) == 0) {
            i = from + 1;  // "0x" alone, or 0b followed by other digits
        }
    } else {
        digits(i, 10);
        if (!integer_only && i < n && text_[i] == '.') {
            ++i;
            digits(i, 10);
        }
        if (!integer_only && i < n && (text_[i] == 'e' || text_[i] == 'E')) {
            std::size_t exponent = i + 1;
            if (exponent < n && (text_[exponent] == '+' || text_[exponent] == '-')) {
                ++exponent;
            }
            if (digit_at(exponent, 10)) {
                i = exponent;
                digits(i, 10);
            }
        }
    }
    if (i < n) {
        const auto c = static_cast<unsigned char>(text_[i]);
        const bool word_follows =
            c < 0x80 ? (kCharClasses[c] & kWordContinue) != 0 && c != '$' && !hash_operator_at(i)
                     : text::is_alphabetic(text::decode_utf8(text_, i).code_point);
        if (word_follows) {
            bool ascii = true;
            bad_end = word_end(i, ascii);
            return std::nullopt;
        }
    }
    return i;
}

std::optional<std::size_t> Tokenizer::bracket_name_end() const {
    int parentheses = 0;
    int braces = 0;
    for (std::size_t i = at_ + 1; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == ']') {
            if (i + 1 < text_.size() && text_[i + 1] == ']') {
                ++i;
                continue;
            }
            if (parentheses != 0 || braces != 0) {
                return std::nullopt;
            }
            return i + 1;
        }
        parentheses += c == '(' ? 1 : c == ')' ? -1 : 0;
        braces += c == '{' ? 1 : c == '}' ? -1 : 0;
        const char next = i + 1 < text_.size() ? text_[i + 1] : '\0';
        if (c == '\'' || c == '"' || c == '`' || c == '$' || c == '[' || c == ';' || c == '\n' ||
            c == '\r' || parentheses < 0 || braces < 0 || (c == '-' && next == '-') ||
            (c == '/' && (next == '*' || next == '/'))) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<Failure> Tokenizer::push_number() {
    // An element number after a dot has no fraction; a number that starts with its own '.'
    // keeps it, so that no empty number is ever made.
    const bool integer_only = count_ > 0 && out_[count_ - 1].kind == TokenKind::Dot &&
                              out_[count_ - 1].end == at_ && text_[at_] != '.';
    std::size_t bad_end = at_;
    const auto end = number_end(at_, integer_only, bad_end);
    if (!end) {
        // A word of its own: no fraction or signed exponent was read into it.
        const std::string_view word = text_.substr(at_, bad_end - at_);
        if (word.find_first_of(".+-") == std::string_view::npos &&
            digits_start_name(at_, bad_end)) {
            push(TokenKind::Word, bad_end);
            return std::nullopt;
        }
        std::string_view bad = text_.substr(at_, bad_end - at_);
        std::string_view cut;
        if (bad.size() > 40) {
            std::size_t keep = 40;
            while (keep > 0 && (static_cast<unsigned char>(bad[keep]) & 0xC0) == 0x80) {
                --keep;
            }
            bad = bad.substr(0, keep);
            cut = "...";
        }
        return fail(text::fill("invalid number literal '{}{}'", bad, cut));
    }
    push_ascii(TokenKind::Number, *end);
    return std::nullopt;
}

bool Tokenizer::ends_operand_here() const {
    if (count_ == 0) {
        return false;
    }
    const Token& previous = out_[count_ - 1];
    if (previous.end != at_) {
        return false;
    }
    switch (previous.kind) {
        case TokenKind::Word: {  // not SELECT.5 or THEN.5, but order.3d_views
            if (!is_reserved(previous.keyword)) {
                return true;
            }
            bool ascii = true;
            return digits_start_name(at_ + 1, word_end(at_ + 1, ascii));
        }
        case TokenKind::QuotedIdentifier:
        case TokenKind::BacktickIdentifier:
        case TokenKind::BracketIdentifier:
        case TokenKind::RightParen:
        case TokenKind::RightBracket:
            return true;
        case TokenKind::Number:  // t.1.2
            return count_ >= 2 && out_[count_ - 2].kind == TokenKind::Dot &&
                   out_[count_ - 2].end == previous.begin;
        default:
            return false;
    }
}

bool Tokenizer::line_comment_may_start() const {
    if (count_ == 0) {
        return true;
    }
    const Token& previous = out_[count_ - 1];
    switch (previous.kind) {
        case TokenKind::Comma:
        case TokenKind::LeftParen:
        case TokenKind::Semicolon:
            return true;
        case TokenKind::Word:
            return is_reserved(previous.keyword) && previous.keyword != Keyword::End &&
                   previous.keyword != Keyword::Null && previous.keyword != Keyword::True &&
                   previous.keyword != Keyword::False;
        default:
            return false;
    }
}

[[gnu::noinline]] bool Tokenizer::take_hash() {
    const std::size_t n = text_.size();
    if (at_ + 1 < n && text_[at_ + 1] == '>') {
        const bool longer = at_ + 2 < n && text_[at_ + 2] == '>';
        push_ascii(longer ? TokenKind::HashLongArrow : TokenKind::HashArrow,
                   at_ + (longer ? 3 : 2));
        return true;
    }
    if (at_ + 1 < n && text_[at_ + 1] == '-' && !line_comment_may_start()) {
        push_ascii(TokenKind::HashMinus, at_ + 2);
        return true;
    }
    bool name_follows = false;
    if (at_ + 1 < n) {
        const auto next = static_cast<unsigned char>(text_[at_ + 1]);
        if (next < 0x80) {
            // A '#' that begins an operator (##>) leaves no name: this one starts a comment.
            name_follows = (kCharClasses[next] & kWordContinue) != 0 && !hash_operator_at(at_ + 1);
        } else {
            const text::Decoded decoded = text::decode_utf8(text_, at_ + 1);
            name_follows = decoded.valid && text::is_alphabetic(decoded.code_point);
        }
    }
    if (name_follows && !statement_starts_here()) {
        return false;
    }
    const std::size_t line_end = text_.find('\n', at_);
    advance_to(line_end == std::string_view::npos ? n : line_end);
    return true;
}

[[gnu::noinline]] std::size_t Tokenizer::string_prefix(TokenKind& kind) const {
    const std::size_t n = text_.size();
    auto lower_at = [&](std::size_t i) {
        return i < n ? static_cast<char>(text_[i] | 0x20) : '\0';
    };
    const char first = lower_at(at_);
    const char second = lower_at(at_ + 1);
    std::size_t length = 1;
    if ((first == 'r' && second == 'b') || (first == 'b' && second == 'r')) {
        length = 2;
        kind = TokenKind::RawString;
    } else if (first == 'r') {
        kind = TokenKind::RawString;
    } else if (first == 'b') {
        kind = TokenKind::BitString;
    } else if (first == 'e') {
        kind = TokenKind::EscapedString;
    } else if (first == 'n') {
        kind = TokenKind::NationalString;
    } else if (first == 'x') {
        kind = TokenKind::HexString;
    } else {
        return 0;
    }
    const char quote = at_ + length < n ? text_[at_ + length] : '\0';
    // Only BigQuery's raw and byte strings take double quotes; elsewhere "..." is a name.
    const bool bigquery = kind == TokenKind::RawString || kind == TokenKind::BitString;
    return quote == '\'' || (quote == '"' && bigquery) ? length : 0;
}

bool Tokenizer::digits_start_name(std::size_t from, std::size_t word_end) const {
    const std::string_view word = text_.substr(from, word_end - from);
    std::size_t digits = 0;
    while (digits < word.size() && is_digit(static_cast<unsigned char>(word[digits]))) {
        ++digits;
    }
    const bool letter =
        std::any_of(word.begin() + static_cast<std::ptrdiff_t>(digits), word.end(),
                    [](char c) { return c != '_' && !is_digit(static_cast<unsigned char>(c)); });
    if (digits == 0 || !letter) {
        return false;  // digits and separators only: 1_, 1__2
    }
    const char after = static_cast<char>(word[digits] | 0x20);
    if ((word[0] == '0' && digits == 1 && (after == 'x' || after == 'b')) || after == 'e') {
        return false;  // a malformed hexadecimal, binary or exponent form
    }
    std::string rest(word.substr(digits));
    for (char& c : rest) {
        c = static_cast<char>(c | 0x20);
    }
    // A number with a type letter (100L, 1d, 2BD) is a number of some warehouse, never a name.
    return !(rest == "l" || rest == "s" || rest == "y" || rest == "d" || rest == "f" ||
             rest == "bd");
}

[[gnu::noinline]] bool Tokenizer::push_triple_quoted(std::optional<Failure>& failure) {
    const auto end = triple_quoted_end(at_, text_[at_]);
    if (!end) {
        failure = fail("unterminated string literal");
        return true;
    }
    if (*end == at_) {
        return false;
    }
    push(TokenKind::String, *end);
    return true;
}

[[gnu::noinline]] bool Tokenizer::push_prefixed_string(std::optional<Failure>& failure) {
    TokenKind prefixed = TokenKind::End;
    const std::size_t prefix = string_prefix(prefixed);
    if (prefix == 0) {
        return false;
    }
    const char quote = text_[at_ + prefix];
    if (const auto triple = triple_quoted_end(at_ + prefix, quote); triple != at_ + prefix) {
        if (!triple) {
            failure = fail("unterminated string literal");
            return true;
        }
        push(prefixed, *triple);
        return true;
    }
    // BigQuery's own forms always take backslash escapes.
    const bool bigquery = quote == '"' || prefix == 2;
    const bool escapes = prefixed == TokenKind::EscapedString || backslash_escapes_ || bigquery;
    const auto end = quoted_end(at_ + prefix, quote, escapes);
    if (!end) {
        failure = fail("unterminated string literal");
        failure->unterminated_string = !escapes;
        return true;
    }
    push(prefixed, *end);
    return true;
}

[[gnu::noinline]] bool Tokenizer::continues_string() const {
    if (count_ == 0) {
        return false;
    }
    const Token& previous = out_[count_ - 1];
    const std::string_view between = text_.substr(previous.end, at_ - previous.end);
    return between.find('\n') != std::string_view::npos &&
           between.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::string describe_character(char32_t c) {
    if (c > 0x20 && c < 0x7F) {
        return text::fill("'{}'", std::string(1, static_cast<char>(c)));
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (char32_t rest = c; rest != 0 || hex.size() < 4; rest >>= 4) {
        hex.insert(hex.begin(), kHex[rest & 0xF]);
    }
    return "U+" + hex;
}

std::optional<Failure> Tokenizer::run() {
    const std::size_t n = text_.size();
    auto next_is = [&](std::size_t offset, char c) {
        return at_ + offset < n && text_[at_ + offset] == c;
    };
    while (at_ < n) {
        // Blanks and line breaks between tokens are passed over here, without a trip through
        // the dispatch below.
        char blank = text_[at_];
        while (blank == ' ' || blank == '\n' || blank == '\t') {
            if (blank == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
            if (++at_ == n) {
                break;
            }
            blank = text_[at_];
        }
        if (at_ == n) {
            break;
        }
        const auto c = static_cast<unsigned char>(text_[at_]);
        // Words are most of the tokens: read here, before the dispatch below, unless a letter or
        // two stand right before a quote or "&" and may be the prefix of a literal (E'..',
        // rb"..", U&'..'), which is looked for below.
        if ((kCharClasses[c] & kLetter) != 0) {
            bool ascii = true;
            const std::size_t end = word_end(at_ + 1, ascii);
            if (end - at_ > 2 || end == n ||
                (kPrefixBytes[static_cast<unsigned char>(text_[end])] & kQuoteAfterPrefix) == 0)
                [[likely]] {
                if (ascii) {
                    push_ascii(TokenKind::Word, end, lookup_keyword(text_.substr(at_, end - at_)));
                } else {
                    push(TokenKind::Word, end);
                }
                continue;
            }
        }
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
            case '\f':
            case '\v':
                do {
                    ++column_;
                    ++at_;
                } while (at_ < n && (text_[at_] == ' ' || text_[at_] == '\t'));
                continue;
            case '\n':
                ++line_;
                column_ = 1;
                ++at_;
                continue;
            case '(':
                push_ascii(TokenKind::LeftParen, at_ + 1);
                continue;
            case ')':
                push_ascii(TokenKind::RightParen, at_ + 1);
                continue;
            case '[':
                if (brackets_ == Brackets::Names) [[unlikely]] {
                    const auto end = bracket_name_end();
                    if (!end) {
                        return fail("invalid bracket-quoted name");
                    }
                    push(TokenKind::BracketIdentifier, *end);
                    continue;
                }
                push_ascii(TokenKind::LeftBracket, at_ + 1);
                continue;
            case ']':
                push_ascii(TokenKind::RightBracket, at_ + 1);
                continue;
            case '{':
                push_ascii(TokenKind::LeftBrace, at_ + 1);
                continue;
            case '}':
                push_ascii(TokenKind::RightBrace, at_ + 1);
                continue;
            case ',':
                push_ascii(TokenKind::Comma, at_ + 1);
                continue;
            case ';':
                push_ascii(TokenKind::Semicolon, at_ + 1);
                continue;
            case '+':
                push_ascii(TokenKind::Plus, at_ + 1);
                continue;
            case '*':
                push_ascii(TokenKind::Star, at_ + 1);
                continue;
            case '%':
                push_ascii(TokenKind::Percent, at_ + 1);
                continue;
            case '&':
                push_ascii(TokenKind::Ampersand, at_ + 1);
                continue;
            case '^':
                push_ascii(TokenKind::Caret, at_ + 1);
                continue;
            case '~':
                if (next_is(1, '*')) {
                    push_ascii(TokenKind::TildeStar, at_ + 2);
                } else {
                    push_ascii(TokenKind::Tilde, at_ + 1);
                }
                continue;
            case '?':
                push_ascii(TokenKind::Placeholder, at_ + 1);
                continue;
            case '.':
                if (at_ + 1 < n && is_digit(static_cast<unsigned char>(text_[at_ + 1])) &&
                    !ends_operand_here()) {
                    if (auto failure = push_number()) {
                        return failure;
                    }
                } else {
                    push_ascii(TokenKind::Dot, at_ + 1);
                }
                continue;
            case ':':
                if (next_is(1, ':')) {
                    push_ascii(TokenKind::DoubleColon, at_ + 2);
                } else if (next_is(1, '=')) {
                    push_ascii(TokenKind::ColonEquals, at_ + 2);
                } else {
                    push_ascii(TokenKind::Colon, at_ + 1);
                }
                continue;
            case '=':
                if (next_is(1, '>')) {
                    push_ascii(TokenKind::FatArrow, at_ + 2);
                } else if (next_is(1, '=')) {
                    push_ascii(TokenKind::DoubleEqual, at_ + 2);
                } else {
                    push_ascii(TokenKind::Equal, at_ + 1);
                }
                continue;
            case '<':
                if (next_is(1, '=') && next_is(2, '>')) {
                    push_ascii(TokenKind::Spaceship, at_ + 3);
                } else if (next_is(1, '=')) {
                    push_ascii(TokenKind::LessEqual, at_ + 2);
                } else if (next_is(1, '>')) {
                    push_ascii(TokenKind::NotEqual, at_ + 2);
                } else if (next_is(1, '<')) {
                    push_ascii(TokenKind::ShiftLeft, at_ + 2);
                } else if (next_is(1, '@')) {
                    push_ascii(TokenKind::ArrowAt, at_ + 2);
                } else {
                    push_ascii(TokenKind::Less, at_ + 1);
                }
                continue;
            case '>':
                if (next_is(1, '=')) {
                    push_ascii(TokenKind::GreaterEqual, at_ + 2);
                } else if (next_is(1, '>')) {
                    push_ascii(TokenKind::ShiftRight, at_ + 2);
                } else {
                    push_ascii(TokenKind::Greater, at_ + 1);
                }
                continue;
            case '!':
                if (next_is(1, '=')) {
                    push_ascii(TokenKind::BangEqual, at_ + 2);
                    continue;
                }
                if (next_is(1, '~')) {
                    if (next_is(2, '*')) {
                        push_ascii(TokenKind::BangTildeStar, at_ + 3);
                    } else {
                        push_ascii(TokenKind::BangTilde, at_ + 2);
                    }
                    continue;
                }
                return fail(text::fill("unexpected character {}", describe_character(c)));
            case '|':
                if (next_is(1, '|')) {
                    push_ascii(TokenKind::Concat, at_ + 2);
                } else {
                    push_ascii(TokenKind::Pipe, at_ + 1);
                }
                continue;
            case '-':
                if (next_is(1, '-')) {
                    const std::size_t line_end = text_.find('\n', at_);
                    advance_to(line_end == std::string_view::npos ? n : line_end);
                } else if (next_is(1, '>') && next_is(2, '>')) {
                    push_ascii(TokenKind::LongArrow, at_ + 3);
                } else if (next_is(1, '>')) {
                    push_ascii(TokenKind::Arrow, at_ + 2);
                } else {
                    push_ascii(TokenKind::Minus, at_ + 1);
                }
                continue;
            case '/':
                if (next_is(1, '*')) {
                    const Position start{line_, column_};
                    std::size_t i = at_ + 2;
                    std::size_t depth = 1;
                    while (depth > 0 && i < n) {
                        if (text_[i] == '/' && i + 1 < n && text_[i + 1] == '*') {
                            ++depth;
                            i += 2;
                        } else if (text_[i] == '*' && i + 1 < n && text_[i + 1] == '/') {
                            --depth;
                            i += 2;
                        } else {
                            ++i;
                        }
                    }
                    if (depth > 0) {
                        return fail_at("unterminated block comment", start);
                    }
                    advance_to(i);
                } else if (next_is(1, '/') && line_comment_may_start()) {
                    const std::size_t line_end = text_.find('\n', at_);
                    advance_to(line_end == std::string_view::npos ? n : line_end);
                } else {
                    push_ascii(TokenKind::Slash, at_ + 1);
                }
                continue;
            case '#':
                if (take_hash()) {
                    continue;
                }
                break;
            case '@':
                if (next_is(1, '>')) {
                    push_ascii(TokenKind::AtArrow, at_ + 2);
                    continue;
                }
                break;
            case '"':
            case '`': {
                if (c == '"' && quotes_ == Quotes::Tripled) [[unlikely]] {
                    std::optional<Failure> failure;
                    if (push_triple_quoted(failure)) {
                        if (failure) {
                            return failure;
                        }
                        continue;
                    }
                }
                const auto end = quoted_end(at_, static_cast<char>(c), false);
                if (!end) {
                    return fail("unterminated quoted identifier");
                }
                push(c == '"' ? TokenKind::QuotedIdentifier : TokenKind::BacktickIdentifier, *end);
                continue;
            }
            case '\'': {
                if (quotes_ == Quotes::Tripled) [[unlikely]] {
                    std::optional<Failure> failure;
                    if (push_triple_quoted(failure)) {
                        if (failure) {
                            return failure;
                        }
                        continue;
                    }
                }
                // Most strings follow an operator, a comma or a parenthesis.
                const bool continued =
                    count_ > 0 && is_string_kind(out_[count_ - 1].kind) && continues_string();
                const bool escapes =
                    backslash_escapes_ ||
                    (continued && out_[count_ - 1].kind == TokenKind::EscapedString);
                const auto end = quoted_end(at_, '\'', escapes);
                if (!end) {
                    Failure failure = fail("unterminated string literal");
                    failure.unterminated_string = true;
                    return failure;
                }
                if (continued) {
                    // 'one'
                    // 'literal': the pieces are one token, written as they are.
                    out_[count_ - 1].end = static_cast<std::uint32_t>(*end);
                    advance_to(*end);
                } else {
                    push(TokenKind::String, *end);
                }
                continue;
            }
            case '$': {
                std::size_t i = at_ + 1;
                if (i < n && is_digit(static_cast<unsigned char>(text_[i]))) {
                    while (i < n && is_digit(static_cast<unsigned char>(text_[i]))) {
                        ++i;
                    }
                    push_ascii(TokenKind::Placeholder, i);
                    continue;
                }
                // A dollar quote's tag: a letter or '_', then letters, digits and '_'.
                auto tag_char = [&](std::size_t k, bool first) {
                    const auto t = static_cast<unsigned char>(text_[k]);
                    return t == '_' || ((t | 0x20) >= 'a' && (t | 0x20) <= 'z') ||
                           (!first && is_digit(t));
                };
                if (i < n && tag_char(i, true)) {
                    while (i < n && tag_char(i, false)) {
                        ++i;
                    }
                }
                if (i >= n || text_[i] != '$') {
                    return fail(text::fill("unexpected character {}", describe_character(c)));
                }
                const std::string_view delimiter = text_.substr(at_, i + 1 - at_);
                const std::size_t close = text_.find(delimiter, i + 1);
                if (close == std::string_view::npos) {
                    return fail("unterminated dollar-quoted string");
                }
                push(TokenKind::DollarString, close + delimiter.size());
                continue;
            }
            default:
                break;
        }

        if (is_digit(c)) {
            // Most numbers are a few digits followed by a blank, a comma or a parenthesis.
            std::size_t digits_end = at_ + 1;
            while (digits_end < n && is_digit(static_cast<unsigned char>(text_[digits_end]))) {
                ++digits_end;
            }
            if (digits_end == n || kPlainNumberEnd[static_cast<unsigned char>(text_[digits_end])]) {
                push_ascii(TokenKind::Number, digits_end);
            } else if (auto failure = push_number()) {
                return failure;
            }
            continue;
        }

        // A letter or two right before a quote may be the prefix of a literal (see string_prefix).
        if ((kPrefixBytes[c] & kPrefixLetter) != 0 && at_ + 1 < n &&
            (kPrefixBytes[static_cast<unsigned char>(text_[at_ + 1])] & kAfterPrefixLetter) != 0)
            [[unlikely]] {
            std::optional<Failure> failure;
            if (push_prefixed_string(failure)) {
                if (failure) {
                    return failure;
                }
                continue;
            }
        }
        if ((c == 'u' || c == 'U') && next_is(1, '&') && next_is(2, '\'')) {
            const auto end = quoted_end(at_ + 2, '\'', backslash_escapes_);
            if (!end) {
                Failure failure = fail("unterminated string literal");
                failure.unterminated_string = true;
                return failure;
            }
            push(TokenKind::UnicodeString, *end);
            continue;
        }

        if (c < 0x80) {
            if ((kCharClasses[c] & kWordStart) != 0) {
                bool ascii = true;
                const std::size_t end = word_end(at_ + 1, ascii);
                if (ascii) {
                    push_ascii(TokenKind::Word, end, find_keyword(text_.substr(at_, end - at_)));
                } else {
                    push(TokenKind::Word, end);
                }
                continue;
            }
            return fail(text::fill("unexpected character {}", describe_character(c)));
        }

        const text::Decoded decoded = text::decode_utf8(text_, at_);
        if (!decoded.valid) {
            return fail("invalid UTF-8");
        }
        if (text::is_white_space(decoded.code_point)) {
            ++column_;
            at_ += decoded.length;
            continue;
        }
        if (text::is_alphabetic(decoded.code_point)) {
            bool ascii = false;
            push(TokenKind::Word, word_end(at_ + decoded.length, ascii));
            continue;
        }
        return fail(text::fill("unexpected character {}", describe_character(decoded.code_point)));
    }
    append(Token{TokenKind::End, Keyword::None, static_cast<std::uint32_t>(n),
                 static_cast<std::uint32_t>(n), Position{line_, column_}});
    return std::nullopt;
}

}  // namespace

std::string_view token_kind_description(TokenKind kind) {
    return kTokenDescriptions[static_cast<std::size_t>(kind)];
}

std::string_view keyword_spelling(Keyword keyword) {
    if (keyword == Keyword::None) {
        return {};
    }
    return kKeywords[static_cast<std::size_t>(keyword) - 1].spelling;
}

bool is_reserved(Keyword keyword) {
    return keyword != Keyword::None && kKeywords[static_cast<std::size_t>(keyword) - 1].reserved;
}

AsName keyword_as_name(Keyword keyword) {
    return keyword == Keyword::None ? Always
                                    : kKeywords[static_cast<std::size_t>(keyword) - 1].as_name;
}

Keyword find_keyword(std::string_view word) {
    return lookup_keyword(word);
}

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view text, Brackets brackets,
                                                       Quotes quotes) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return std::unexpected(ParseError{"the SQL text is too large to parse", Position{1, 1}});
    }
    // About one token per five bytes of SQL; the vector grows when that is too few.
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 5 + 16);
    std::optional<Failure> failure = Tokenizer(text, false, brackets, quotes, tokens).run();
    if (!failure) {
        return tokens;
    }
    // A first reading that fails is tried again with backslash escapes when a string was left
    // open or the text holds a backslash at all ('it\'s', 'O\'Brien'); should that fail too,
    // the first reading's message stands.
    if (failure->unterminated_string || text.find('\\') != std::string_view::npos) {
        std::vector<Token> escaped;
        escaped.reserve(text.size() / 5 + 16);
        if (!Tokenizer(text, true, brackets, quotes, escaped).run()) {
            return escaped;
        }
    }
    return std::unexpected(std::move(failure->error));
}

bool tokenizes_without_escapes(std::string_view text, Brackets brackets, Quotes quotes) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 5 + 16);
    return !Tokenizer(text, false, brackets, quotes, tokens).run();
}

}  // namespace vesk::sql
