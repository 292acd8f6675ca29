// Primary expressions: literals, names, parentheses, tuples and subqueries, arrays, struct
// literals, and the forms introduced by a keyword (CASE, CAST, INTERVAL, EXTRACT, SUBSTRING,
// TRIM, POSITION, OVERLAY, EXISTS, typed strings, CURRENT_DATE and friends).
#include <algorithm>

#include "sql/_helpers/parser.hpp"

namespace vesk::sql::_helpers {
namespace {

std::optional<LiteralKind> literal_kind(TokenKind kind) {
    switch (kind) {
        case TokenKind::Number:
            return LiteralKind::Number;
        case TokenKind::String:
            return LiteralKind::SingleQuoted;
        case TokenKind::EscapedString:
            return LiteralKind::Escaped;
        case TokenKind::UnicodeString:
            return LiteralKind::Unicode;
        case TokenKind::NationalString:
            return LiteralKind::National;
        case TokenKind::HexString:
            return LiteralKind::Hex;
        case TokenKind::BitString:
            return LiteralKind::Bit;
        case TokenKind::RawString:
            return LiteralKind::Raw;
        case TokenKind::DollarString:
            return LiteralKind::DollarQuoted;
        case TokenKind::Placeholder:
            return LiteralKind::Placeholder;
        default:
            return std::nullopt;
    }
}

bool is_string_token(TokenKind kind) {
    const auto literal = literal_kind(kind);
    return literal && *literal != LiteralKind::Number && *literal != LiteralKind::Placeholder;
}

// Units of INTERVAL values, singular and plural.
constexpr std::string_view kIntervalUnits[] = {
    "CENTURY",      "DAY",         "DAYS",         "DECADE",     "HOUR",
    "HOURS",        "MICROSECOND", "MICROSECONDS", "MILLENNIUM", "MILLISECOND",
    "MILLISECONDS", "MINUTE",      "MINUTES",      "MONTH",      "MONTHS",
    "NANOSECOND",   "NANOSECONDS", "QUARTER",      "QUARTERS",   "SECOND",
    "SECONDS",      "WEEK",        "WEEKS",        "YEAR",       "YEARS",
};

bool is_interval_unit(std::string_view word) {
    return std::any_of(std::begin(kIntervalUnits), std::end(kIntervalUnits),
                       [&](std::string_view unit) { return equals_ignoring_case(word, unit); });
}

// Words that read as a call of the current date, time or user without parentheses.
bool is_niladic(Keyword keyword) {
    switch (keyword) {
        case Keyword::CurrentDate:
        case Keyword::CurrentTime:
        case Keyword::CurrentTimestamp:
        case Keyword::Localtime:
        case Keyword::Localtimestamp:
        case Keyword::CurrentUser:
        case Keyword::SessionUser:
        case Keyword::CurrentSchema:
        case Keyword::CurrentCatalog:
        case Keyword::CurrentRole:
            return true;
        default:
            return false;
    }
}

// Type names that turn a following string literal into a typed string.
bool takes_typed_string(Keyword keyword) {
    switch (keyword) {
        case Keyword::Date:
        case Keyword::Time:
        case Keyword::Timestamp:
        case Keyword::Timestamptz:
        case Keyword::Datetime:
        case Keyword::Json:
            return true;
        default:
            return false;
    }
}

}  // namespace

const Node* Parser::parse_primary() {
    const Token& token = peek();
    if (auto kind = literal_kind(token.kind)) {
        auto* literal = make<Literal>(token.position);
        literal->literal_kind = *kind;
        literal->text = text_of(token);
        advance();
        return literal;
    }
    switch (token.kind) {
        case TokenKind::Colon: {
            // :name placeholder, written without a space
            const Token& name = peek(1);
            if ((name.kind == TokenKind::Word || name.kind == TokenKind::Number) &&
                name.begin == token.end) {
                auto* literal = make<Literal>(token.position);
                literal->literal_kind = LiteralKind::Placeholder;
                literal->text = source_.substr(token.begin, name.end - token.begin);
                advance();
                advance();
                return literal;
            }
            break;
        }
        case TokenKind::LeftParen:
            return parse_parenthesized();
        case TokenKind::LeftBracket:
            return parse_array_literal(false, token.position);
        case TokenKind::LeftBrace:
            return parse_struct_literal();
        case TokenKind::QuotedIdentifier:
        case TokenKind::BacktickIdentifier:
        case TokenKind::BracketIdentifier:
            return parse_name_expression();
        case TokenKind::Word: {
            bool handled = false;
            const Node* node = parse_keyword_expression(handled);
            if (handled) {
                return node;
            }
            // A reserved word names a column only when quoted or where keywords.def lets it
            // (desc, window, end::date, order.id), but it may name a function: LEFT(s, 1),
            // arr[OFFSET(0)]. Where an operand must stand, LEFT right before UNION, INTERSECT or
            // EXCEPT is a column too (WHERE x = left UNION ...), as no side can begin there.
            const bool column_before_set_operator =
                token.keyword == Keyword::Left && set_side_length() == 1;
            if (is_reserved(token.keyword) && !at(TokenKind::LeftParen, 1) &&
                !reserved_word_is_operand() && !column_before_set_operator) {
                break;
            }
            return parse_name_expression();
        }
        default:
            break;
    }
    return fail_expected("an expression");
}

// The forms a keyword introduces. Sets `handled` when the keyword was read as such a form;
// otherwise the word is an ordinary name.
const Node* Parser::parse_keyword_expression(bool& handled) {
    const Token& token = peek();
    const bool call = at(TokenKind::LeftParen, 1);
    handled = true;
    switch (token.keyword) {
        case Keyword::True:
        case Keyword::False:
        case Keyword::Null: {
            auto* literal = make<Literal>(token.position);
            literal->literal_kind =
                token.keyword == Keyword::Null ? LiteralKind::Null : LiteralKind::Boolean;
            literal->text = text_of(token);
            advance();
            return literal;
        }
        case Keyword::Case:
            return parse_case();
        case Keyword::Cast:
            if (call) {
                return parse_cast(CastStyle::Cast);
            }
            break;
        case Keyword::TryCast:
            if (call) {
                return parse_cast(CastStyle::TryCast);
            }
            break;
        case Keyword::SafeCast:
            if (call) {
                return parse_cast(CastStyle::SafeCast);
            }
            break;
        case Keyword::Exists:
            if (call && parenthesis_opens_query(1)) {
                auto* exists = make<Exists>(token.position);
                advance();
                exists->query = parse_parenthesized_query();
                return exists->query == nullptr ? nullptr : exists;
            }
            break;
        case Keyword::Interval: {
            const TokenKind next = peek(1).kind;
            if (is_string_token(next) || next == TokenKind::Number ||
                next == TokenKind::LeftParen || next == TokenKind::Minus ||
                next == TokenKind::Placeholder) {
                return parse_interval();
            }
            if (next == TokenKind::Word || next == TokenKind::QuotedIdentifier ||
                next == TokenKind::BacktickIdentifier || next == TokenKind::BracketIdentifier) {
                return parse_interval_of_expression(handled);
            }
            break;
        }
        case Keyword::Extract:
            if (call) {
                return parse_extract();
            }
            break;
        case Keyword::Position:
            if (call) {
                return parse_string_position();
            }
            break;
        case Keyword::Array:
            if (at(TokenKind::LeftBracket, 1)) {
                advance();
                return parse_array_literal(true, token.position);
            }
            if (call && parenthesis_opens_query(1)) {
                auto* array = make<ArraySubquery>(token.position);
                advance();
                array->query = parse_parenthesized_query();
                return array->query == nullptr ? nullptr : array;
            }
            break;
        case Keyword::Row:
            if (call) {
                auto* row = make<Tuple>(token.position);
                row->row_keyword = true;
                advance();
                advance();
                if (!at(TokenKind::RightParen) && !parse_expressions(row->items)) {
                    return nullptr;
                }
                return expect(TokenKind::RightParen) ? row : nullptr;
            }
            break;
        default:
            if (is_niladic(token.keyword) && !call) {
                auto* function = make<Function>(token.position);
                List<Ident> name(&scratch_);
                name.push_back(take_ident());
                function->name = copy(name);
                function->parentheses = false;
                return function;
            }
            if (takes_typed_string(token.keyword) && is_string_token(peek(1).kind)) {
                auto* typed = make<TypedString>(token.position);
                typed->type_name = text_of(token);
                advance();
                typed->value_kind = *literal_kind(peek().kind);
                typed->value = text_of(peek());
                advance();
                return typed;
            }
            break;
    }
    handled = false;
    return nullptr;
}

// A name, a dotted name, or a call of a (possibly qualified) function. A name followed by the
// outer-join marker (+) is a column, never a call: no call takes a lone "+" as its argument. A
// reserved word alone names no column, so it takes no marker either.
const Node* Parser::parse_name_expression() {
    const Token& first = peek();
    if (!at(TokenKind::Dot, 1) && !at(TokenKind::LeftParen, 1)) {
        // The common case, a plain column name.
        auto* identifier = make<Identifier>(first.position);
        identifier->name = take_ident();
        return identifier;
    }
    const Keyword keyword = first.kind == TokenKind::Word ? first.keyword : Keyword::None;
    List<Ident> parts(&scratch_);
    parse_name(parts);
    const bool outer_join = at(TokenKind::LeftParen) && at(TokenKind::Plus, 1) &&
                            at(TokenKind::RightParen, 2) &&
                            (parts.size() > 1 || !is_reserved(keyword));
    if (outer_join) {
        advance();
        advance();
        advance();
    }
    if (!outer_join && at(TokenKind::LeftParen)) {
        if (parts.size() == 1 && keyword == Keyword::Substring) {
            return parse_substring(parts, first.position);
        }
        if (parts.size() == 1 && keyword == Keyword::Trim) {
            return parse_trim(parts, first.position);
        }
        if (parts.size() == 1 && keyword == Keyword::Overlay) {
            return parse_overlay(parts, first.position);
        }
        return parse_function(parts, first.position);
    }
    if (parts.size() == 1) {
        auto* identifier = make<Identifier>(first.position);
        identifier->outer_join = outer_join;
        identifier->name = parts.front();
        return identifier;
    }
    auto* compound = make<CompoundIdentifier>(first.position);
    compound->outer_join = outer_join;
    compound->parts = copy(parts);
    return compound;
}

// ( expr ), a tuple ( a, b, ... ) or a scalar subquery ( SELECT ... ).
const Node* Parser::parse_parenthesized() {
    const Token& open = peek();
    if (parenthesis_opens_query()) {
        auto* subquery = make<Subquery>(open.position);
        subquery->query = parse_parenthesized_query();
        return subquery->query == nullptr ? nullptr : subquery;
    }
    advance();
    List<const Node*> items(&scratch_);
    if (parse_expr_list(items) == nullptr || !expect(TokenKind::RightParen)) {
        return nullptr;
    }
    const auto* call = items.size() == 1 ? node_cast<Function>(items.front()) : nullptr;
    if (call != nullptr && call->parentheses && call->over == nullptr && !call->over_window &&
        at_keyword(Keyword::Over) && (at(TokenKind::LeftParen, 1) || at_name(1))) {
        // (row_number()) OVER (...): the window is the call's, the parentheses only group it.
        auto* windowed = make<Function>(call->position);
        *windowed = *call;
        advance();  // OVER
        if (!at(TokenKind::LeftParen)) {
            windowed->over_window = take_ident();
            return windowed;
        }
        return parse_window_spec(windowed->over) ? windowed : nullptr;
    }
    if (items.size() == 1) {
        auto* parenthesized = make<Parenthesized>(open.position);
        parenthesized->inner = items.front();
        return parenthesized;
    }
    auto* tuple = make<Tuple>(open.position);
    tuple->items = copy(items);
    return tuple;
}

// CASE [operand] WHEN ... THEN ... [ELSE ...] END. An ELSE that opens another CASE continues a
// chain of alternatives (CASE WHEN a THEN 1 ELSE CASE WHEN b THEN 2 ELSE ... END END), which
// generated SQL runs to hundreds of links: the chain is read in a loop and is not nesting, each
// CASE of it reading its parts at the level of the first.
const Node* Parser::parse_case() {
    List<Case*> open(&scratch_);
    Case* node = nullptr;
    while (true) {
        node = make<Case>(peek().position);
        advance();  // CASE
        if (!parse_case_arms(*node)) {
            return nullptr;
        }
        if (!accept_keyword(Keyword::Else)) {
            break;
        }
        if (!at_keyword(Keyword::Case)) {
            node->else_result = parse_expr();
            if (node->else_result == nullptr) {
                return nullptr;
            }
            break;
        }
        open.push_back(node);
    }
    const Node* finished = node;
    while (expect_keyword(Keyword::End)) {
        if (open.empty()) {
            return finished;
        }
        // The finished CASE begins the ELSE of the one around it, which may go on after its
        // END with postfix forms and operators.
        const Node* else_result = parse_expr_from(finished, true);
        if (else_result == nullptr) {
            return nullptr;
        }
        open.back()->else_result = else_result;
        finished = open.back();
        open.pop_back();
    }
    return nullptr;
}

// The operand, if any, and the WHEN ... THEN ... arms of a CASE.
bool Parser::parse_case_arms(Case& node) {
    if (!at_keyword(Keyword::When) && !at_keyword(Keyword::End)) {
        node.operand = parse_expr();
        if (node.operand == nullptr) {
            return false;
        }
    }
    List<CaseWhen> whens(&scratch_);
    while (accept_keyword(Keyword::When)) {
        CaseWhen when;
        when.condition = parse_expr();
        if (when.condition == nullptr || !expect_keyword(Keyword::Then)) {
            return false;
        }
        when.result = parse_expr();
        if (when.result == nullptr) {
            return false;
        }
        whens.push_back(when);
    }
    if (whens.empty()) {
        fail_expected("WHEN");
        return false;
    }
    node.whens = copy(whens);
    return true;
}

// CAST(expr AS type [FORMAT format [AT TIME ZONE zone]]), TRY_CAST(...), SAFE_CAST(...). An
// AT TIME ZONE right after the format belongs to the cast, not to the format. Without AS after
// its first argument (or the type string of CAST(expr, 'Type')) it is a plain call, as is a call
// that could not be a cast at all: cast(), cast(*), cast(a => 1), ...
const Node* Parser::parse_cast(CastStyle style) {
    const Position at_position = peek().position;
    List<Ident> name(&scratch_);
    name.push_back(take_ident());
    if (plain_call_follows()) {
        return parse_function(name, at_position);
    }
    advance();  // (
    const Node* expr = parse_expr();
    if (expr == nullptr) {
        return nullptr;
    }
    auto* cast = make<Cast>(at_position);
    cast->style = style;
    cast->expr = expr;
    if (style == CastStyle::Cast && at(TokenKind::Comma) && at(TokenKind::String, 1) &&
        at(TokenKind::RightParen, 2)) {
        // CAST(expr, 'Type')
        advance();
        cast->style = CastStyle::CommaType;
        List<TypePiece> pieces({TypePiece{TokenKind::String, text_of(peek())}}, &scratch_);
        cast->type.pieces = copy(pieces);
        advance();
        advance();
        return cast;
    }
    if (!accept_keyword(Keyword::As)) {
        return parse_call_after_first(name, at_position, expr);
    }
    if (!parse_type(cast->type)) {
        return nullptr;
    }
    if (at(TokenKind::Word) && equals_ignoring_case(text_of(peek()), "FORMAT")) {
        advance();
        cast->format = parse_expr();
        if (cast->format == nullptr) {
            return nullptr;
        }
        if (const auto* at_zone = node_cast<AtTimeZone>(cast->format)) {
            cast->format = at_zone->expr;
            cast->time_zone = at_zone->zone;
        }
    }
    return expect(TokenKind::RightParen) ? cast : nullptr;
}

// INTERVAL value [unit [TO unit]]
const Node* Parser::parse_interval() {
    auto* interval = make<Interval>(peek().position);
    advance();  // INTERVAL
    interval->value = parse_expr(Precedence::Unary);
    if (interval->value == nullptr) {
        return nullptr;
    }
    if (at(TokenKind::Word) && is_interval_unit(text_of(peek()))) {
        interval->unit = text_of(peek());
        advance();
        // A unit word that a dot or a parenthesis follows starts a name or a call, not the
        // second unit: WITH FILL FROM INTERVAL 1 YEAR TO year.end_at.
        if (at_keyword(Keyword::To) && at(TokenKind::Word, 1) &&
            is_interval_unit(text_of(peek(1))) && !at(TokenKind::Dot, 2) &&
            !at(TokenKind::LeftParen, 2)) {
            advance();
            interval->to_unit = text_of(peek());
            advance();
        }
    }
    return interval;
}

// INTERVAL expr unit, the value being any expression (INTERVAL days DAY). INTERVAL is also a
// common column name, so when no unit follows the value the word is read as a name after all.
// Each such trial may read its value twice, so only a few of them nest; deeper ones read the
// word as a name at once, which keeps the work linear in the text.
const Node* Parser::parse_interval_of_expression(bool& handled) {
    handled = false;
    if (interval_trials_ >= kMaxIntervalTrials) {
        return nullptr;
    }
    const std::size_t start = position_;
    const int pending_close_angles = pending_close_angles_;
    const Position at_position = peek().position;
    advance();  // INTERVAL
    ++interval_trials_;
    const Node* value = parse_expr(Precedence::Unary);
    --interval_trials_;
    if (value != nullptr && at(TokenKind::Word) && is_interval_unit(text_of(peek()))) {
        handled = true;
        auto* interval = make<Interval>(at_position);
        interval->value = value;
        interval->unit = text_of(peek());
        advance();
        return interval;
    }
    position_ = start;
    pending_close_angles_ = pending_close_angles;
    error_.reset();
    return nullptr;
}

// EXTRACT(field FROM expr), or EXTRACT('field', expr); any other call of the name is a plain
// one: extract(haystack, pattern), extract(x), extract(), ...
const Node* Parser::parse_extract() {
    const Position at_position = peek().position;
    List<Ident> name(&scratch_);
    name.push_back(take_ident());
    if (plain_call_follows()) {
        return parse_function(name, at_position);
    }
    advance();  // (
    if (at(TokenKind::String) && at_keyword(Keyword::From, 1)) {
        return fail("the EXTRACT field must be a name, not a string", peek());
    }
    auto* extract = make<Extract>(at_position);
    if (at(TokenKind::String) && at(TokenKind::Comma, 1)) {
        extract->field = text_of(peek());
        extract->comma = true;
        advance();
        advance();
    } else if (at(TokenKind::Word) && at_keyword(Keyword::From, 1)) {
        extract->field = text_of(peek());
        advance();
        advance();
    } else {
        const Node* first = parse_expr();
        return first == nullptr ? nullptr : parse_call_after_first(name, at_position, first);
    }
    extract->expr = parse_expr();
    if (extract->expr == nullptr || !expect(TokenKind::RightParen)) {
        return nullptr;
    }
    return extract;
}

// SUBSTRING(expr FROM start [FOR length]); SUBSTRING(expr, start, length) and any other call
// without FROM or FOR after the first argument is a plain call.
const Node* Parser::parse_substring(const List<Ident>& name, Position at_position) {
    if (plain_call_follows()) {
        return parse_function(name, at_position);
    }
    advance();  // (
    const Node* first = parse_expr();
    if (first == nullptr) {
        return nullptr;
    }
    if (!at_keyword(Keyword::From) && !at_keyword(Keyword::For)) {
        return parse_call_after_first(name, at_position, first);
    }
    auto* substring = make<Substring>(at_position);
    substring->expr = first;
    if (accept_keyword(Keyword::From)) {
        substring->from = parse_expr();
        if (substring->from == nullptr) {
            return nullptr;
        }
    }
    if (accept_keyword(Keyword::For)) {
        substring->length = parse_expr();
        if (substring->length == nullptr) {
            return nullptr;
        }
    }
    return expect(TokenKind::RightParen) ? substring : nullptr;
}

// TRIM([BOTH | LEADING | TRAILING] [characters] FROM expr); TRIM(expr [, characters]) and any
// other call without those words is a plain call.
const Node* Parser::parse_trim(const List<Ident>& name, Position at_position) {
    if (plain_call_follows()) {
        return parse_function(name, at_position);
    }
    advance();  // (
    auto* trim = make<Trim>(at_position);
    if (at_keyword(Keyword::Both) || at_keyword(Keyword::Leading) ||
        at_keyword(Keyword::Trailing)) {
        trim->where = at_keyword(Keyword::Both)      ? TrimWhere::Both
                      : at_keyword(Keyword::Leading) ? TrimWhere::Leading
                                                     : TrimWhere::Trailing;
        advance();
        if (!at_keyword(Keyword::From)) {
            trim->characters = parse_expr();
            if (trim->characters == nullptr) {
                return nullptr;
            }
        }
        if (!expect_keyword(Keyword::From)) {
            return nullptr;
        }
    } else {
        const Node* first = parse_expr();
        if (first == nullptr) {
            return nullptr;
        }
        if (!accept_keyword(Keyword::From)) {
            return parse_call_after_first(name, at_position, first);
        }
        trim->characters = first;
    }
    trim->expr = parse_expr();
    if (trim->expr == nullptr || !expect(TokenKind::RightParen)) {
        return nullptr;
    }
    return trim;
}

// POSITION(needle IN haystack); POSITION(a, b) and any other call without IN after the needle
// is a plain call.
const Node* Parser::parse_string_position() {
    const Token& name_token = peek();
    List<Ident> name(&scratch_);
    name.push_back(take_ident());
    if (plain_call_follows()) {
        return parse_function(name, name_token.position);
    }
    advance();  // (
    // The needle binds tighter than IN, so IN ends it.
    const Node* needle = parse_expr(Precedence::Bitwise);
    if (needle == nullptr) {
        return nullptr;
    }
    if (!accept_keyword(Keyword::In)) {
        // A plain call's first argument: the needle with the looser operators after it
        // (position(a = b, c)).
        const Node* first = parse_expr_from(needle, false);
        return first == nullptr ? nullptr
                                : parse_call_after_first(name, name_token.position, first);
    }
    auto* position = make<StringPosition>(name_token.position);
    position->needle = needle;
    position->haystack = parse_expr();
    if (position->haystack == nullptr || !expect(TokenKind::RightParen)) {
        return nullptr;
    }
    return position;
}

// name(first, ...) read on from its first argument, which the caller has read to learn that
// the call is a plain one (SUBSTRING(s, 1), TRIM(s), POSITION(a, b), extract(s, 'p'), ...).
const Node* Parser::parse_call_after_first(const List<Ident>& name, Position at_position,
                                           const Node* first) {
    List<FunctionArg> args(
        {FunctionArg{ArgumentKind::Expression, {}, {}, first, {}, first->position}}, &scratch_);
    if (!parse_qualified_star(args.front())) {
        return nullptr;
    }
    return parse_function(name, at_position, &args);
}

// OVERLAY(expr PLACING replacement FROM start [FOR length]); OVERLAY(a, b, ...) and any other
// call without PLACING after the first argument is a plain call.
const Node* Parser::parse_overlay(const List<Ident>& name, Position at_position) {
    if (plain_call_follows()) {
        return parse_function(name, at_position);
    }
    advance();  // (
    const Node* first = parse_expr();
    if (first == nullptr) {
        return nullptr;
    }
    if (!accept_keyword(Keyword::Placing)) {
        return parse_call_after_first(name, at_position, first);
    }
    auto* overlay = make<Overlay>(at_position);
    overlay->expr = first;
    overlay->replacement = parse_expr();
    if (overlay->replacement == nullptr || !expect_keyword(Keyword::From)) {
        return nullptr;
    }
    overlay->start = parse_expr();
    if (overlay->start == nullptr) {
        return nullptr;
    }
    if (accept_keyword(Keyword::For)) {
        overlay->length = parse_expr();
        if (overlay->length == nullptr) {
            return nullptr;
        }
    }
    return expect(TokenKind::RightParen) ? overlay : nullptr;
}

// {key: value, ...}, each key a string literal or a name, at least one field.
const Node* Parser::parse_struct_literal() {
    auto* literal = make<StructLiteral>(peek().position);
    advance();  // {
    List<StructField> fields(&scratch_);
    do {
        const Token& key = peek();
        if (key.kind != TokenKind::String && !at_any_name()) {
            return fail_expected("a field name");
        }
        advance();
        if (!expect(TokenKind::Colon)) {
            return nullptr;
        }
        StructField field{text_of(key), key.position, parse_expr()};
        if (field.value == nullptr) {
            return nullptr;
        }
        fields.push_back(field);
    } while (accept(TokenKind::Comma));
    if (!expect(TokenKind::RightBrace)) {
        return nullptr;
    }
    literal->fields = copy(fields);
    return literal;
}

// [a, b, ...] after ARRAY or on its own.
const Node* Parser::parse_array_literal(bool keyword, Position at_position) {
    auto* array = make<Array>(at_position);
    array->keyword = keyword;
    advance();  // [
    if (!at(TokenKind::RightBracket) && !parse_expressions(array->items)) {
        return nullptr;
    }
    return expect(TokenKind::RightBracket) ? array : nullptr;
}

}  // namespace vesk::sql::_helpers
