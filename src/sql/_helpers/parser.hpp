// The parser: recursive descent for statements, queries and FROM relations, precedence climbing
// for expressions. One Parser reads one token list into nodes allocated from one arena. The
// grammar is split by construct over parse_*.cpp.
//
// Every parse function returns a node (or true) on success and nullptr (or false) on failure,
// with the message recorded by `fail` where the failure was found; the first message wins and
// the callers only pass the failure up.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "sql/_helpers/memory.hpp"
#include "sql/ast.hpp"
#include "sql/errors.hpp"
#include "sql/main.hpp"
#include "sql/tokenizer.hpp"

namespace vesk::sql::_helpers {

// How tightly an operator binds, weakest first. Postfix forms (::, [], COLLATE, AT TIME ZONE)
// bind tightest of all.
enum class Precedence : std::uint8_t {
    Lowest,
    Or,
    Xor,
    And,
    Not,         // prefix NOT
    Comparison,  // = <> < > <= >= <=> IS IN BETWEEN LIKE ...
    Bitwise,     // || | & ^ << >> and the JSON operators
    Additive,
    Multiplicative,
    Unary,  // prefix - + ~
    Postfix,
};

[[nodiscard]] Precedence precedence_of(BinaryOperator op);

enum class InfixForm : std::uint8_t { None, Binary, Is, In, Between, Like, Ternary };

// An infix operator found at the current token: its form, and for the binary and LIKE forms
// which operator; `negated` for NOT IN, NOT BETWEEN, NOT LIKE, ...; `global` for GLOBAL [NOT] IN.
struct Infix {
    InfixForm form = InfixForm::None;
    BinaryOperator op = BinaryOperator::Equal;
    LikeOperator like = LikeOperator::Like;
    bool negated = false;
    Precedence precedence = Precedence::Lowest;
    bool global = false;
};

[[nodiscard]] bool equals_ignoring_case(std::string_view a, std::string_view b);

// The reserved words that begin an expression of their own: CASE, NOT, NULL, TRUE, FALSE.
[[nodiscard]] bool begins_expression(Keyword keyword);

// The SQL/JSON function a call names, unqualified and unquoted: JSON_OBJECT and JSON_OBJECTAGG
// (Object) take key-value pairs as well as the clauses JSON_QUERY, JSON_VALUE, JSON_EXISTS,
// JSON_ARRAY and JSON_ARRAYAGG (Other) take.
enum class JsonFunction : std::uint8_t { None, Object, Other };
[[nodiscard]] JsonFunction json_function(Name name);

// A list being collected while its construct is parsed; its memory comes from the parser's
// scratch arena and the finished list is copied into the tree's arena.
template <typename T>
using List = std::pmr::vector<T>;

class Parser {
  public:
    Parser(std::span<const Token> tokens, std::string_view source, std::pmr::memory_resource& arena)
        : tokens_(tokens), source_(source), arena_(arena) {}

    [[nodiscard]] std::optional<NodeList> parse_statements();
    // The second reading of a text that did not parse, its tokens made with Brackets::Names:
    // statement by statement, the statement's text read with brackets as arrays when that
    // parses on its own as one statement, else these tokens (see parse_bracket_names.cpp).
    [[nodiscard]] std::optional<NodeList> parse_statements_with_bracket_names();
    // The first failure recorded. Every failing path records one; should one ever not, the
    // parse still fails with a message rather than reading an empty record.
    [[nodiscard]] ParseError error() const {
        return error_ ? *error_ : ParseError{"could not parse the SQL text", Position{1, 1}};
    }

  private:
    friend class DepthGuard;

    // ---- tokens
    [[nodiscard]] const Token& peek(std::size_t ahead = 0) const {
        const std::size_t at = position_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    [[nodiscard]] std::string_view text_of(const Token& token) const { return token.text(source_); }
    void advance() {
        if (position_ + 1 < tokens_.size()) {
            ++position_;
        }
    }
    [[nodiscard]] bool at(TokenKind kind, std::size_t ahead = 0) const {
        return peek(ahead).kind == kind;
    }
    [[nodiscard]] bool at_keyword(Keyword keyword, std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        return token.kind == TokenKind::Word && token.keyword == keyword;
    }
    bool accept(TokenKind kind) {
        if (!at(kind)) {
            return false;
        }
        advance();
        return true;
    }
    bool accept_keyword(Keyword keyword) {
        if (!at_keyword(keyword)) {
            return false;
        }
        advance();
        return true;
    }
    [[nodiscard]] bool expect(TokenKind kind);
    [[nodiscard]] bool expect_keyword(Keyword keyword);
    // True when the token can start a name: an unreserved word or a quoted identifier.
    [[nodiscard]] bool at_name(std::size_t ahead = 0) const;
    // True when the token is any word or a quoted identifier (as after a dot, or after AS).
    [[nodiscard]] bool at_any_name(std::size_t ahead = 0) const;
    // True when the token can only begin an operand, never continue the expression before it:
    // a literal, a name, "(", a sign, ...
    [[nodiscard]] bool at_operand_start(std::size_t ahead = 0) const;
    // The first token after a run of "(" starting at `ahead` opens a query.
    [[nodiscard]] bool parenthesis_opens_query(std::size_t ahead = 0) const;
    // A reserved word that names a column here: one of keywords.def's Column words, where the
    // token after it cannot continue the clause the keyword would begin (window, limit) end::date
    // end - start).
    [[nodiscard]] bool reserved_word_names_column(std::size_t ahead = 0) const;
    // A reserved word that reads as a name where an operand starts (see keywords.def): an
    // Operand word not right before a join word, a Column word as reserved_word_names_column
    // says, or the first part of a dotted name (order.id, left.*).
    [[nodiscard]] bool reserved_word_is_operand(std::size_t ahead = 0) const;
    // An operand starts right after the current word, where no alias could stand before it: a
    // token that only begins one, a reserved word that reads as a name there (left(s, 1), right,
    // order.id), or a ":name" placeholder set apart from the word.
    [[nodiscard]] bool operand_follows() const;
    // ALL as the keyword of SELECT ALL, f(ALL x) or GROUP BY ALL; before "," or "." it is a
    // column (SELECT all, b; f(all.x)).
    [[nodiscard]] bool all_is_keyword() const {
        return at_keyword(Keyword::All) && !at(TokenKind::Comma, 1) && !at(TokenKind::Dot, 1);
    }
    // A reserved word that names a table where a relation starts: the name of a CTE of the
    // statement (WITH order AS (...) ... FROM order), or the first part of a dotted name.
    [[nodiscard]] bool reserved_word_names_table();
    // The word starts a clause that may follow a projection item (SETTINGS name =, SORT BY,
    // DISTRIBUTE BY, CLUSTER BY), or with `after_relation` one that may follow a FROM relation
    // (also ARRAY JOIN, FINAL, PREWHERE, START WITH, CONNECT BY, MATCH_RECOGNIZE (, AT or
    // BEFORE (name => ...), TIMESTAMP or VERSION AS OF): no bare alias takes it.
    [[nodiscard]] bool at_clause_word(bool after_relation) const {
        return peek().keyword != Keyword::None && clause_keyword_starts(after_relation);
    }
    [[nodiscard]] bool clause_keyword_starts(bool after_relation) const;
    // GLOBAL or a join strictness that begins a join here, as after an explicit alias; not
    // before a set operator's side (a global LEFT UNION ...: the word is an alias there).
    [[nodiscard]] bool at_join_prefix() const;
    std::nullptr_t refuse_clickhouse(std::string_view form);

    // ---- failures
    std::nullptr_t fail(std::string_view message, const Token& at);
    std::nullptr_t fail_expected(std::string_view what);
    [[nodiscard]] bool failed() const { return error_.has_value(); }

    // ---- arena
    template <typename T>
    T* make(Position position) {
        static_assert(std::is_trivially_destructible_v<T>, "arena nodes are never destroyed");
        T* node = new (allocate(sizeof(T), alignof(T))) T{};
        node->kind = T::node_kind;
        node->position = position;
        return node;
    }
    template <typename T>
    T* make_plain() {
        static_assert(std::is_trivially_destructible_v<T>, "arena data is never destroyed");
        return new (allocate(sizeof(T), alignof(T))) T{};
    }
    template <typename T>
    std::span<const T> copy(const List<T>& items) {
        static_assert(std::is_trivially_destructible_v<T>, "arena data is never destroyed");
        if (items.empty()) {
            return {};
        }
        T* out = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
        for (std::size_t i = 0; i < items.size(); ++i) {
            new (out + i) T(items[i]);
        }
        return {out, items.size()};
    }
    Ident take_ident();

    // Tree memory, cut from chunks of the arena so that a node costs a pointer bump rather
    // than a call through the memory resource.
    void* allocate(std::size_t size, std::size_t alignment) {
        const std::size_t start = (chunk_used_ + alignment - 1) & ~(alignment - 1);
        if (start + size <= chunk_size_) {
            chunk_used_ = start + size;
            return chunk_ + start;
        }
        return allocate_chunk(size, alignment);
    }
    void* allocate_chunk(std::size_t size, std::size_t alignment);

    // ---- statements (parse_statements.cpp)
    const Node* parse_statement();
    // `tokens` (closed by End) as exactly one statement, in the arena this parser cuts from.
    const Node* parse_lone_statement(std::span<const Token> tokens);
    bool capture_tokens(std::span<const RawToken>& out);

    // ---- queries (parse_query.cpp)
    const Query* parse_query();
    bool parse_with(const With*& out);
    [[nodiscard]] bool cte_definition_follows(std::size_t ahead) const;
    // Whether the "(" at `ahead`, right after a CTE's name, opens its column list rather than its
    // query: it opens no query, or it holds only names and AS follows it (edges (from, to) AS).
    [[nodiscard]] bool cte_columns_at(std::size_t ahead) const;
    void note_keyword_ctes();
    const Node* parse_set_expression();
    const Node* parse_set_term();
    [[nodiscard]] std::size_t set_side_length(std::size_t ahead = 0) const;
    [[nodiscard]] bool at_set_operator_with_side(std::size_t ahead = 0) const;
    [[nodiscard]] std::size_t after_parentheses(std::size_t ahead) const;
    [[nodiscard]] bool aliased_operand_follows(std::size_t ahead) const;
    bool parse_set_operator(SetOperation& operation);
    SetQuantifier parse_set_quantifier();
    const Node* parse_query_primary();
    const Node* parse_values();
    bool parse_order_by_items(std::span<const OrderItem>& out, bool query_level = false);
    bool parse_with_fill(OrderItem& item);
    bool parse_interpolate(QueryOptions& options);
    bool parse_distribution(QueryOptions& options);
    bool parse_limit_clauses(Query& query, QueryOptions& options);
    bool parse_locks(Query& query);
    bool parse_settings(QueryOptions& options);

    // ---- SELECT (parse_select.cpp)
    const Node* parse_select();
    bool parse_select_head(Select& select);
    bool parse_hierarchy(Select& select);
    bool parse_select_item(SelectItem& item);
    bool parse_wildcard_options(WildcardOptions& options);
    bool parse_group_by(GroupBy& group_by);
    const Node* parse_grouping_element();
    bool parse_named_windows(List<NamedWindow>& windows);
    bool at_clause_end() const;
    [[nodiscard]] bool trailing_comma_follows();

    // ---- FROM (parse_from.cpp)
    bool parse_from_list(std::span<const FromEntry>& out);
    bool at_clause_after_from() const;
    bool parse_from_entry(FromEntry& entry);
    bool parse_join_operator(Join& join, bool& natural);
    bool parse_join_constraint(Join& join);
    bool nest_join_constraints(List<Join>& joins);
    bool parse_array_join(Join& join);
    bool parse_aliased_values(std::span<const PivotValue>& out, bool after_relation);
    bool parse_lateral_view(Join& join);
    [[nodiscard]] bool values_rows_follow() const;
    const Node* parse_relation();
    const Node* parse_relation_suffixes(const Node* relation);
    bool parse_table_alias(std::optional<TableAlias>& alias, bool after_table_name = false);
    bool parse_time_travel(TableRef& table);
    [[nodiscard]] bool offset_alias_ends_relation() const;
    const Node* parse_match_recognize(const Node* source);
    bool skip_sampling();
    const Node* parse_pivot(const Node* source);
    const Node* parse_unpivot(const Node* source);
    bool parse_name(List<Ident>& parts);
    bool parse_column_list(Name& out);

    // ---- expressions (parse_expr.cpp)
    const Node* parse_expr(Precedence min = Precedence::Lowest);
    const Node* parse_operand(Precedence min);
    const Node* parse_infixes(const Node* left, Precedence min);
    const Node* parse_expr_from(const Node* left, bool primary);
    const Node* parse_slice_bound();
    [[nodiscard]] Infix peek_infix() const;
    [[gnu::noinline]] [[nodiscard]] Infix dialect_infix(Keyword keyword) const;
    const Node* parse_infix(const Node* left, const Infix& infix);
    const Node* parse_ternary(const Node* condition);
    [[nodiscard]] bool symmetric_follows() const;
    const Node* parse_prefix();
    const Node* parse_postfix(const Node* expr);
    const Node* parse_expr_list(List<const Node*>& items);
    bool parse_expressions(NodeList& out);

    // ---- primaries (parse_primary.cpp)
    const Node* parse_primary();
    const Node* parse_parenthesized();
    const Node* parse_name_expression();
    const Node* parse_keyword_expression(bool& handled);
    const Node* parse_case();
    bool parse_case_arms(Case& node);
    const Node* parse_cast(CastStyle style);
    const Node* parse_interval();
    const Node* parse_interval_of_expression(bool& handled);
    const Node* parse_extract();
    const Node* parse_substring(const List<Ident>& name, Position at);
    const Node* parse_trim(const List<Ident>& name, Position at);
    const Node* parse_string_position();
    const Node* parse_overlay(const List<Ident>& name, Position at);
    const Node* parse_call_after_first(const List<Ident>& name, Position at, const Node* first);
    const Node* parse_struct_literal();
    const Node* parse_array_literal(bool keyword, Position at);
    const Node* parse_json_access(const Node* expr);
    const Query* parse_parenthesized_query();

    // ---- calls and windows (parse_call.cpp)
    [[nodiscard]] bool plain_call_follows() const;
    const Node* parse_function(const List<Ident>& name, Position at,
                               List<FunctionArg>* first_args = nullptr);
    bool parse_function_args(List<FunctionArg>& args, bool allow_call_clauses, Function* call,
                             bool first_read = false);
    bool parse_call_clauses(Function& call);
    bool parse_function_arg(FunctionArg& arg, bool field_names = false);
    bool parse_qualified_star(FunctionArg& arg);
    bool parse_call_suffixes(Function& call);
    bool parse_window_spec(const WindowSpec*& out);
    bool parse_frame_bound(FrameBound& bound);

    // ---- SQL/JSON calls (parse_json.cpp)
    bool parse_json_key(FunctionArg& arg, JsonEntry& entry);
    [[nodiscard]] bool json_clause_first() const;
    bool parse_json_clauses(List<JsonClause>& clauses);
    bool parse_json_clause(JsonClause& clause);
    bool parse_json_behavior(JsonClause& clause);
    [[nodiscard]] bool at_word(std::string_view word, std::size_t ahead = 0) const {
        const Token& token = peek(ahead);
        return token.kind == TokenKind::Word && equals_ignoring_case(text_of(token), word);
    }

    // ---- types (parse_type.cpp)
    bool parse_type(TypeName& type);
    bool parse_type_into(List<TypePiece>& pieces);
    bool close_angle(List<TypePiece>& pieces);

    std::span<const Token> tokens_;
    std::string_view source_;
    std::pmr::memory_resource& arena_;
    std::byte* chunk_ = nullptr;
    std::size_t chunk_size_ = 0;
    std::size_t chunk_used_ = 0;
    // Lists under construction live here; most parses never leave its inline buffer.
    ScratchResource scratch_;
    std::size_t position_ = 0;
    int depth_ = 0;
    // The innermost level taken is a query's: an expression or relation read now stands
    // directly in one of its clauses.
    bool in_query_clause_ = false;
    // A ">>" token read as two closing ">" of nested type arguments leaves one pending.
    int pending_close_angles_ = 0;
    // Inside [lower:upper] a colon separates the bounds rather than starting a path.
    bool colon_is_slice_ = false;
    // Inside a derived table whose first branch is a named (query) before a set operator, each
    // parenthesized branch may be named.
    bool aliased_operands_ = false;
    // Inside CONNECT BY, PRIOR before a name is an operator.
    bool prior_is_operator_ = false;
    // The reserved words the statement being read names a CTE with, which are table names
    // where a relation starts: noted once the first is needed (see note_keyword_ctes).
    std::size_t statement_start_ = 0;
    bool cte_keywords_noted_ = false;
    std::bitset<256> cte_keywords_;
    // INTERVAL values being read on trial (see parse_interval_of_expression).
    static constexpr int kMaxIntervalTrials = 3;
    int interval_trials_ = 0;
    std::optional<ParseError> error_;
};

// What a DepthGuard is taken for.
enum class Nesting : std::uint8_t {
    // A query: always a level of its own.
    Query,
    // An expression, FROM relation or grouping set: a level of its own, except where it stands
    // directly in a clause of a query (a projection item, the WHERE condition, a FROM entry),
    // which is part of that query's level.
    Part,
    // An operand within an expression or type: a prefix operator's, a subscript bound, a
    // ternary's middle, type arguments. Always a level of its own.
    Operand,
};

// Takes one nesting level on entry, unless the entry shares the level of its query, and gives
// it back on exit; past the limit the parse fails. Every path on which the parser recurses
// passes through a guard that takes a level, so the stack a parse needs is bounded by the
// limit.
class DepthGuard {
  public:
    DepthGuard(Parser& parser, Nesting nesting)
        : parser_(parser),
          outer_in_query_clause_(parser.in_query_clause_),
          counted_(nesting != Nesting::Part || !parser.in_query_clause_) {
        parser.in_query_clause_ = nesting == Nesting::Query;
        parser.depth_ += counted_ ? 1 : 0;
        ok_ = parser.depth_ <= max_nesting_depth;
        if (!ok_) [[unlikely]] {
            fail_too_deep();
        }
    }
    ~DepthGuard() {
        parser_.depth_ -= counted_ ? 1 : 0;
        parser_.in_query_clause_ = outer_in_query_clause_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }

  private:
    [[gnu::noinline]] void fail_too_deep();

    Parser& parser_;
    bool outer_in_query_clause_;
    bool counted_;
    bool ok_;
};

}  // namespace vesk::sql::_helpers
