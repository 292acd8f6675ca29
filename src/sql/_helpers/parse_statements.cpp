// The text as a list of statements, the parser's shared token and failure helpers, and the
// entry point parse_sql.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

#include "sql/_helpers/parser.hpp"
#include "text/ascii.hpp"
#include "text/fill.hpp"

namespace vesk::sql {
namespace _helpers {
namespace {

// The first words of statements that are not queries. They are told apart only so that the
// caller can say "expected a query" instead of failing to parse; their contents are kept as
// tokens.
constexpr std::string_view kStatementWords[] = {
    "ABORT",   "ALTER",    "ANALYZE",  "ATTACH",  "BEGIN",  "CACHE",      "CALL",      "CHECKPOINT",
    "CLUSTER", "COMMENT",  "COMMIT",   "COPY",    "CREATE", "DEALLOCATE", "DECLARE",   "DELETE",
    "DESC",    "DESCRIBE", "DETACH",   "DISCARD", "DO",     "DROP",       "END",       "EXEC",
    "EXECUTE", "EXPLAIN",  "EXPORT",   "FLUSH",   "GET",    "GRANT",      "IMPORT",    "INSERT",
    "INSTALL", "KILL",     "LIST",     "LISTEN",  "LOAD",   "LOCK",       "MERGE",     "MSCK",
    "NOTIFY",  "OPTIMIZE", "PRAGMA",   "PREPARE", "PUT",    "REFRESH",    "REINDEX",   "RELEASE",
    "REMOVE",  "RENAME",   "REPLACE",  "RESET",   "REVOKE", "ROLLBACK",   "SAVEPOINT", "SET",
    "SHOW",    "START",    "TRUNCATE", "UNCACHE", "UNDROP", "UNLISTEN",   "UNLOAD",    "UPDATE",
    "UPSERT",  "USE",      "VACUUM",
};

bool is_statement_word(std::string_view word) {
    return std::any_of(
        std::begin(kStatementWords), std::end(kStatementWords),
        [&](std::string_view candidate) { return equals_ignoring_case(word, candidate); });
}

// A token as an error message shows it: its text in single quotes, cut at a line break and
// after 40 bytes.
std::string describe_found(const Token& token, std::string_view source) {
    if (token.kind == TokenKind::End) {
        return "end of input";
    }
    std::string_view text = token.text(source);
    bool cut = false;
    if (const std::size_t line_break = text.find('\n'); line_break != std::string_view::npos) {
        text = text.substr(0, line_break);
        cut = true;
    }
    if (text.size() > 40) {
        std::size_t end = 40;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        text = text.substr(0, end);
        cut = true;
    }
    return text::fill("'{}{}'", text, cut ? "..." : "");
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return text::ascii_upper(x) == text::ascii_upper(y);
           });
}

bool begins_expression(Keyword keyword) {
    switch (keyword) {
        case Keyword::Case:
        case Keyword::Not:
        case Keyword::Null:
        case Keyword::True:
        case Keyword::False:
            return true;
        default:
            return false;
    }
}

void DepthGuard::fail_too_deep() {
    parser_.fail(text::fill("nesting deeper than {} levels", max_nesting_depth), parser_.peek());
}

std::nullptr_t Parser::fail(std::string_view message, const Token& at) {
    if (!error_) {
        error_ = ParseError{
            text::fill("{} at line {}, column {}", message, at.position.line, at.position.column),
            at.position};
    }
    return nullptr;
}

std::nullptr_t Parser::fail_expected(std::string_view what) {
    return fail(text::fill("expected {}, found {}", what, describe_found(peek(), source_)), peek());
}

std::nullptr_t Parser::refuse_clickhouse(std::string_view form) {
    return fail(text::fill("ClickHouse {} is not supported", form), peek());
}

bool Parser::clause_keyword_starts(bool after_relation) const {
    const Token& token = peek();
    if (token.kind != TokenKind::Word) {
        return false;
    }
    switch (token.keyword) {
        case Keyword::Settings:
            return at_any_name(1) && at(TokenKind::Equal, 2);
        case Keyword::Sort:
        case Keyword::Distribute:
        case Keyword::Cluster:
            return at_keyword(Keyword::By, 1);
        default:
            break;
    }
    if (!after_relation) {
        return false;
    }
    switch (token.keyword) {
        case Keyword::Final:
        case Keyword::Prewhere:
            return true;
        case Keyword::Array:
            return at_keyword(Keyword::Join, 1);
        case Keyword::Start:
            return at_keyword(Keyword::With, 1);
        case Keyword::Connect:
            return at_keyword(Keyword::By, 1);
        case Keyword::MatchRecognize:
            return at(TokenKind::LeftParen, 1);
        case Keyword::At:
        case Keyword::Before:
            // AT | BEFORE (name => ...)
            return at(TokenKind::LeftParen, 1) && at_any_name(2) && at(TokenKind::FatArrow, 3);
        case Keyword::Timestamp:
        case Keyword::Version:
            return at_keyword(Keyword::As, 1) && at_keyword(Keyword::Of, 2);
        default:
            return false;
    }
}

bool Parser::at_join_prefix() const {
    auto kind_at = [&](std::size_t ahead) {
        return at_keyword(Keyword::Join, ahead) || at_keyword(Keyword::Inner, ahead) ||
               at_keyword(Keyword::Left, ahead) || at_keyword(Keyword::Right, ahead) ||
               at_keyword(Keyword::Full, ahead) || at_keyword(Keyword::Cross, ahead) ||
               at_keyword(Keyword::Asof, ahead) || at_keyword(Keyword::Semi, ahead) ||
               at_keyword(Keyword::Anti, ahead) || at_keyword(Keyword::Any, ahead) ||
               at_keyword(Keyword::All, ahead);
    };
    return (at_keyword(Keyword::Global) || at_keyword(Keyword::Any)) && kind_at(1) &&
           set_side_length(1) == 0;
}

bool Parser::reserved_word_names_column(std::size_t ahead) const {
    const Token& word = peek(ahead);
    if (word.kind != TokenKind::Word) {
        return false;
    }
    const AsName as_name = keyword_as_name(word.keyword);
    if (as_name != AsName::Column && as_name != AsName::ColumnSigned) {
        return false;
    }
    const Token& next = peek(ahead + 1);
    switch (next.kind) {
        case TokenKind::Plus:
        case TokenKind::Minus:
            return as_name == AsName::ColumnSigned;
        case TokenKind::End:
        case TokenKind::Semicolon:
        case TokenKind::Comma:
        case TokenKind::RightParen:
        case TokenKind::RightBracket:
        case TokenKind::Dot:
        case TokenKind::DoubleColon:
        case TokenKind::Equal:
        case TokenKind::DoubleEqual:
        case TokenKind::NotEqual:
        case TokenKind::BangEqual:
        case TokenKind::Less:
        case TokenKind::Greater:
        case TokenKind::LessEqual:
        case TokenKind::GreaterEqual:
        case TokenKind::Spaceship:
        case TokenKind::Concat:
        case TokenKind::Star:
        case TokenKind::Slash:
        case TokenKind::Percent:
            return true;
        case TokenKind::Word:
            // A reserved word that can neither start an expression nor a query: AS, FROM, IS,
            // AND, WHERE, END, ...
            switch (next.keyword) {
                case Keyword::Left:
                case Keyword::Right:
                case Keyword::Select:
                case Keyword::With:
                    return false;
                default:
                    return is_reserved(next.keyword) && !begins_expression(next.keyword);
            }
        default:
            return false;
    }
}

bool Parser::operand_follows() const {
    const Token& colon = peek(1);
    const Token& name = peek(2);
    const bool placeholder = colon.kind == TokenKind::Colon && colon.begin != peek().end &&
                             name.begin == colon.end &&
                             (name.kind == TokenKind::Word || name.kind == TokenKind::Number);
    return at_operand_start(1) || placeholder || reserved_word_is_operand(1);
}

bool Parser::reserved_word_is_operand(std::size_t ahead) const {
    const Token& word = peek(ahead);
    if (word.kind != TokenKind::Word) {
        return false;
    }
    if (at(TokenKind::Dot, ahead + 1) &&
        (at_any_name(ahead + 2) || at(TokenKind::Star, ahead + 2))) {
        return !begins_expression(word.keyword);
    }
    if (keyword_as_name(word.keyword) != AsName::Operand) {
        return reserved_word_names_column(ahead);
    }
    // LEFT JOIN, LEFT OUTER JOIN, LEFT SEMI JOIN, LEFT ANY JOIN, LEFT ARRAY JOIN and ALL INNER
    // JOIN begin a join, and LEFT UNION a set operation; the word is no column there.
    if (set_side_length(ahead) > 0) {
        return false;
    }
    const Token& next = peek(ahead + 1);
    if (next.kind != TokenKind::Word) {
        return true;
    }
    switch (next.keyword) {
        case Keyword::Join:
            return false;
        case Keyword::Outer:
        case Keyword::Semi:
        case Keyword::Anti:
        case Keyword::Any:
        case Keyword::All:
        case Keyword::Array:
            return word.keyword != Keyword::Left && word.keyword != Keyword::Right;
        case Keyword::Inner:
        case Keyword::Left:
        case Keyword::Right:
        case Keyword::Full:
            return word.keyword != Keyword::All;
        default:
            return true;
    }
}

bool Parser::reserved_word_names_table() {
    const Token& word = peek();
    if (word.kind != TokenKind::Word || !is_reserved(word.keyword) ||
        begins_expression(word.keyword)) {
        return false;
    }
    if (at(TokenKind::Dot, 1) && at_any_name(2)) {
        return true;
    }
    if (!cte_keywords_noted_) {
        note_keyword_ctes();
    }
    return cte_keywords_.test(static_cast<std::size_t>(word.keyword));
}

bool Parser::expect(TokenKind kind) {
    if (accept(kind)) {
        return true;
    }
    fail_expected(token_kind_description(kind));
    return false;
}

bool Parser::expect_keyword(Keyword keyword) {
    if (accept_keyword(keyword)) {
        return true;
    }
    fail_expected(keyword_spelling(keyword));
    return false;
}

bool Parser::at_name(std::size_t ahead) const {
    const Token& token = peek(ahead);
    switch (token.kind) {
        case TokenKind::Word:
            return !is_reserved(token.keyword);
        case TokenKind::QuotedIdentifier:
        case TokenKind::BacktickIdentifier:
        case TokenKind::BracketIdentifier:
            return true;
        default:
            return false;
    }
}

bool Parser::at_any_name(std::size_t ahead) const {
    const TokenKind kind = peek(ahead).kind;
    return kind == TokenKind::Word || kind == TokenKind::QuotedIdentifier ||
           kind == TokenKind::BacktickIdentifier || kind == TokenKind::BracketIdentifier;
}

bool Parser::at_operand_start(std::size_t ahead) const {
    const Token& token = peek(ahead);
    switch (token.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::EscapedString:
        case TokenKind::UnicodeString:
        case TokenKind::NationalString:
        case TokenKind::HexString:
        case TokenKind::BitString:
        case TokenKind::RawString:
        case TokenKind::DollarString:
        case TokenKind::Placeholder:
        case TokenKind::QuotedIdentifier:
        case TokenKind::BacktickIdentifier:
        case TokenKind::BracketIdentifier:
        case TokenKind::LeftParen:
        case TokenKind::LeftBracket:
        case TokenKind::LeftBrace:
        case TokenKind::Minus:
        case TokenKind::Plus:
        case TokenKind::Tilde:
            return true;
        case TokenKind::Word:
            // NOT may go on with the expression before it (a NOT IN b).
            return !is_reserved(token.keyword) ||
                   (begins_expression(token.keyword) && token.keyword != Keyword::Not);
        default:
            return false;
    }
}

// Whether the parenthesis at `ahead` holds a query rather than an expression or a nested join.
// Behind a run of parentheses the innermost one holds a query when a SELECT, WITH, VALUES or FROM
// follows it; each enclosing one then holds a query only when what follows the inner one's
// closing parenthesis continues a query (its own closing parenthesis, a set operator with or
// without its side, ORDER BY, LIMIT, ...). So ((SELECT 1) UNION (SELECT 2)) is a query,
// ((SELECT 1) + 1) an expression and ((SELECT 1) t JOIN u ON ...) a nested join.
bool Parser::parenthesis_opens_query(std::size_t ahead) const {
    // A run longer than the nesting limit fails on depth whatever it opens, so the look-ahead
    // stops there and stays linear over the text.
    std::size_t run = 0;
    while (at(TokenKind::LeftParen, ahead + run) && run <= max_nesting_depth) {
        ++run;
    }
    const std::size_t inside = ahead + run;
    if (run == 0 || !(at_keyword(Keyword::Select, inside) || at_keyword(Keyword::With, inside) ||
                      at_keyword(Keyword::Values, inside) || at_keyword(Keyword::From, inside))) {
        return false;
    }
    std::size_t at_token = inside;
    for (std::size_t level = run - 1; level > 0; --level) {
        for (int depth = 1; depth > 0; ++at_token) {
            const TokenKind kind = peek(at_token).kind;
            if (kind == TokenKind::End) {
                return true;  // unbalanced: the query grammar reports it
            }
            depth += kind == TokenKind::LeftParen ? 1 : kind == TokenKind::RightParen ? -1 : 0;
        }
        const Token& next = peek(at_token);
        const bool continues_query =
            next.kind == TokenKind::RightParen || set_side_length(at_token) > 0 ||
            (next.kind == TokenKind::Word &&
             (next.keyword == Keyword::Union || next.keyword == Keyword::Except ||
              next.keyword == Keyword::Minus || next.keyword == Keyword::Intersect ||
              next.keyword == Keyword::Order || next.keyword == Keyword::Limit ||
              next.keyword == Keyword::Offset || next.keyword == Keyword::Fetch));
        if (!continues_query) {
            return false;
        }
    }
    return true;
}

void* Parser::allocate_chunk(std::size_t size, std::size_t alignment) {
    // Chunks grow with the tree, from about four times the text (at least 8 KiB) up to 1 MiB;
    // a larger request gets its own.
    const std::size_t first = std::max<std::size_t>(8192, source_.size() * 4);
    const std::size_t next =
        std::min<std::size_t>(chunk_size_ == 0 ? first : chunk_size_ * 2, 1 << 20);
    const std::size_t wanted = std::max(next, size + alignment);
    chunk_ = static_cast<std::byte*>(arena_.allocate(wanted, alignof(std::max_align_t)));
    chunk_size_ = wanted;
    chunk_used_ = 0;
    return allocate(size, alignment);
}

Ident Parser::take_ident() {
    const Token& token = peek();
    advance();
    const std::string_view text = text_of(token);
    if (token.kind == TokenKind::Word) {
        return Ident{text, QuoteStyle::None, token.position};
    }
    const QuoteStyle style = token.kind == TokenKind::QuotedIdentifier     ? QuoteStyle::Double
                             : token.kind == TokenKind::BacktickIdentifier ? QuoteStyle::Backtick
                                                                           : QuoteStyle::Bracket;
    // The quote that is doubled inside: the closing one.
    const char quote = text.back();
    std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.find(quote) != std::string_view::npos) {
        // A doubled quote inside stands for one quote.
        char* out = static_cast<char*>(allocate(inner.size(), 1));
        std::size_t length = 0;
        for (std::size_t i = 0; i < inner.size(); ++i) {
            out[length++] = inner[i];
            if (inner[i] == quote) {
                ++i;
            }
        }
        inner = std::string_view(out, length);
    }
    return Ident{inner, style, token.position};
}

std::optional<NodeList> Parser::parse_statements() {
    List<const Node*> statements(&scratch_);
    while (true) {
        while (accept(TokenKind::Semicolon)) {
        }
        if (at(TokenKind::End)) {
            break;
        }
        const Node* statement = parse_statement();
        if (statement == nullptr) {
            return std::nullopt;
        }
        statements.push_back(statement);
        if (!at(TokenKind::End) && !at(TokenKind::Semicolon)) {
            fail_expected("end of statement");
            return std::nullopt;
        }
    }
    return copy(statements);
}

const Node* Parser::parse_statement() {
    const Token& first = peek();
    if (first.kind == TokenKind::LeftParen || at_keyword(Keyword::Select) ||
        at_keyword(Keyword::With) || at_keyword(Keyword::Values) || at_keyword(Keyword::Table) ||
        at_keyword(Keyword::From)) {
        statement_start_ = position_;
        cte_keywords_noted_ = false;
        cte_keywords_.reset();
        return parse_query();
    }
    if (first.kind != TokenKind::Word || !is_statement_word(text_of(first))) {
        return fail_expected("a statement");
    }
    auto* statement = make<OtherStatement>(first.position);
    statement->keyword = text_of(first);
    if (!capture_tokens(statement->tokens)) {
        return nullptr;
    }
    return statement;
}

bool Parser::capture_tokens(std::span<const RawToken>& out) {
    List<RawToken> tokens(&scratch_);
    int depth = 0;
    while (!at(TokenKind::End)) {
        const Token& token = peek();
        if (token.kind == TokenKind::Semicolon && depth == 0) {
            break;
        }
        if (token.kind == TokenKind::LeftParen || token.kind == TokenKind::LeftBracket ||
            token.kind == TokenKind::LeftBrace) {
            ++depth;
        } else if (token.kind == TokenKind::RightParen || token.kind == TokenKind::RightBracket ||
                   token.kind == TokenKind::RightBrace) {
            if (depth == 0) {
                break;  // closes a parenthesis opened before the statement
            }
            --depth;
        }
        tokens.push_back(RawToken{token.kind, text_of(token)});
        advance();
    }
    out = copy(tokens);
    return true;
}

}  // namespace _helpers

namespace {

// Whether every statement of the bracket-name reading renders to a text that reads back, the
// usual way first, as one statement rendering the same. The reading and the text it renders to
// can part where a bracket name stood in what the usual reading takes for something else (the
// rest of a comment, a string read with backslash escapes); such a text is refused rather than
// read two ways. The check reads each rendering once, never checking that reading in turn.
bool renders_back(NodeList statements) {
    thread_local bool checking = false;
    if (checking) {
        return true;
    }
    struct Checking {
        Checking() { checking = true; }
        ~Checking() { checking = false; }
        Checking(const Checking&) = delete;
        Checking& operator=(const Checking&) = delete;
    } const scope;
    return std::all_of(statements.begin(), statements.end(), [](const Node* statement) {
        const std::string first = render(*statement);
        auto again = parse_sql(first);
        return again && again->statements().size() == 1 && render(*again->statements()[0]) == first;
    });
}

// A second reading of `text` from `tokens`, the statements read by `statements_of`: it stands
// only when every statement renders back to itself.
std::optional<NodeList> read_again(const std::expected<std::vector<Token>, ParseError>& tokens,
                                   std::string_view text, std::pmr::memory_resource& arena,
                                   std::optional<NodeList> (_helpers::Parser::*statements_of)()) {
    if (!tokens) {
        return std::nullopt;
    }
    _helpers::Parser parser(*tokens, text, arena);
    std::optional<NodeList> statements = (parser.*statements_of)();
    if (!statements || !renders_back(*statements)) {
        return std::nullopt;
    }
    return statements;
}

}  // namespace

std::expected<ParsedSql, ParseError> parse_sql(std::string_view text) {
    auto tokens = tokenize(text);
    // What a second reading would need; looked for only once the first one fails.
    const auto second_readings = [&] {
        return std::pair{text.find('[') != std::string_view::npos,
                         text.find("'''") != std::string_view::npos ||
                             text.find(R"(""")") != std::string_view::npos};
    };
    bool brackets = false;
    bool triple_quotes = false;
    if (!tokens) {
        std::tie(brackets, triple_quotes) = second_readings();
        if (!brackets && !triple_quotes) {
            return std::unexpected(std::move(tokens.error()));
        }
    }
    ParsedSql parsed;
    parsed.arena_ = std::make_unique<_helpers::TreeArena>();
    if (!text.empty()) {
        char* copy = static_cast<char*>(parsed.arena_->allocate(text.size(), 1));
        std::memcpy(copy, text.data(), text.size());
        parsed.text_ = std::string_view(copy, text.size());
    }
    ParseError first_error;
    if (tokens) {
        _helpers::Parser parser(*tokens, parsed.text_, *parsed.arena_);
        if (std::optional<NodeList> statements = parser.parse_statements()) {
            parsed.statements_ = *statements;
            return parsed;
        }
        first_error = parser.error();
        std::tie(brackets, triple_quotes) = second_readings();
        if (!brackets && !triple_quotes) {
            return std::unexpected(std::move(first_error));
        }
    } else {
        first_error = std::move(tokens.error());
    }
    // A text with brackets that does not parse: read once more with bracket-quoted names.
    if (brackets) {
        if (auto statements =
                read_again(tokenize(parsed.text_, Brackets::Names), parsed.text_, *parsed.arena_,
                           &_helpers::Parser::parse_statements_with_bracket_names)) {
            parsed.statements_ = *statements;
            return parsed;
        }
    }
    // A text with three quotes in a row that does not parse: read once more with BigQuery's
    // triple-quoted strings.
    if (triple_quotes) {
        if (auto statements =
                read_again(tokenize(parsed.text_, Brackets::Arrays, Quotes::Tripled), parsed.text_,
                           *parsed.arena_, &_helpers::Parser::parse_statements)) {
            parsed.statements_ = *statements;
            return parsed;
        }
    }
    return std::unexpected(std::move(first_error));
}

}  // namespace vesk::sql
