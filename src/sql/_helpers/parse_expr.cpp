// Expressions by precedence climbing: prefix operators, then a primary with its postfix forms,
// then infix operators for as long as they bind at least as tightly as the caller asks.
//
// The entry parse_expr takes a nesting level, and so does the operand of a prefix operator, a
// subscript bound and a ternary's middle. The right operand of an infix operator is read by
// parse_operand without one: it asks for a strictly tighter binding each time, so that
// recursion is bounded by the number of precedence levels, and a long flat chain such as
// a + b + c + ... is read by the loop, not by recursion.
#include <array>

#include "sql/_helpers/parser.hpp"

namespace vesk::sql::_helpers {
namespace {

struct OperatorRow {
    BinaryOperator op;
    Precedence precedence;
};

// The one precedence table of binary operators. IS, IN, BETWEEN, the LIKE family and the
// regular-expression matches (~ ~* !~ !~*) bind as comparisons; prefix NOT sits between AND and the
// comparisons; prefix - + ~ and the postfix forms bind tighter than any binary operator. The
// ternary c ? a : b binds loosest of all, below OR.
constexpr std::array kOperatorTable = {
    OperatorRow{BinaryOperator::Or, Precedence::Or},
    OperatorRow{BinaryOperator::Xor, Precedence::Xor},
    OperatorRow{BinaryOperator::And, Precedence::And},
    OperatorRow{BinaryOperator::Equal, Precedence::Comparison},
    OperatorRow{BinaryOperator::NotEqual, Precedence::Comparison},
    OperatorRow{BinaryOperator::Less, Precedence::Comparison},
    OperatorRow{BinaryOperator::Greater, Precedence::Comparison},
    OperatorRow{BinaryOperator::LessEqual, Precedence::Comparison},
    OperatorRow{BinaryOperator::GreaterEqual, Precedence::Comparison},
    OperatorRow{BinaryOperator::NullSafeEqual, Precedence::Comparison},
    OperatorRow{BinaryOperator::Concat, Precedence::Bitwise},
    OperatorRow{BinaryOperator::BitwiseOr, Precedence::Bitwise},
    OperatorRow{BinaryOperator::BitwiseAnd, Precedence::Bitwise},
    OperatorRow{BinaryOperator::BitwiseXor, Precedence::Bitwise},
    OperatorRow{BinaryOperator::ShiftLeft, Precedence::Bitwise},
    OperatorRow{BinaryOperator::ShiftRight, Precedence::Bitwise},
    OperatorRow{BinaryOperator::JsonGet, Precedence::Bitwise},
    OperatorRow{BinaryOperator::JsonGetText, Precedence::Bitwise},
    OperatorRow{BinaryOperator::JsonPath, Precedence::Bitwise},
    OperatorRow{BinaryOperator::JsonPathText, Precedence::Bitwise},
    OperatorRow{BinaryOperator::Contains, Precedence::Bitwise},
    OperatorRow{BinaryOperator::ContainedBy, Precedence::Bitwise},
    OperatorRow{BinaryOperator::Plus, Precedence::Additive},
    OperatorRow{BinaryOperator::Minus, Precedence::Additive},
    OperatorRow{BinaryOperator::Multiply, Precedence::Multiplicative},
    OperatorRow{BinaryOperator::Divide, Precedence::Multiplicative},
    OperatorRow{BinaryOperator::Modulo, Precedence::Multiplicative},
    OperatorRow{BinaryOperator::RegexMatch, Precedence::Comparison},
    OperatorRow{BinaryOperator::RegexIMatch, Precedence::Comparison},
    OperatorRow{BinaryOperator::NotRegexMatch, Precedence::Comparison},
    OperatorRow{BinaryOperator::NotRegexIMatch, Precedence::Comparison},
    OperatorRow{BinaryOperator::Div, Precedence::Multiplicative},
    OperatorRow{BinaryOperator::Mod, Precedence::Multiplicative},
};

constexpr bool table_follows_enum() {
    for (std::size_t i = 0; i < kOperatorTable.size(); ++i) {
        if (static_cast<std::size_t>(kOperatorTable[i].op) != i) {
            return false;
        }
    }
    return true;
}
static_assert(table_follows_enum(), "one row per BinaryOperator, in declaration order");

Precedence tighter(Precedence precedence) {
    return static_cast<Precedence>(static_cast<int>(precedence) + 1);
}

bool is_comparison(BinaryOperator op) {
    return precedence_of(op) == Precedence::Comparison;
}

std::optional<BinaryOperator> symbol_operator(TokenKind kind) {
    switch (kind) {
        case TokenKind::Equal:
        case TokenKind::DoubleEqual:
            return BinaryOperator::Equal;
        case TokenKind::NotEqual:
        case TokenKind::BangEqual:
            return BinaryOperator::NotEqual;
        case TokenKind::Less:
            return BinaryOperator::Less;
        case TokenKind::Greater:
            return BinaryOperator::Greater;
        case TokenKind::LessEqual:
            return BinaryOperator::LessEqual;
        case TokenKind::GreaterEqual:
            return BinaryOperator::GreaterEqual;
        case TokenKind::Spaceship:
            return BinaryOperator::NullSafeEqual;
        case TokenKind::Concat:
            return BinaryOperator::Concat;
        case TokenKind::Pipe:
            return BinaryOperator::BitwiseOr;
        case TokenKind::Ampersand:
            return BinaryOperator::BitwiseAnd;
        case TokenKind::Caret:
            return BinaryOperator::BitwiseXor;
        case TokenKind::ShiftLeft:
            return BinaryOperator::ShiftLeft;
        case TokenKind::ShiftRight:
            return BinaryOperator::ShiftRight;
        case TokenKind::Arrow:
            return BinaryOperator::JsonGet;
        case TokenKind::LongArrow:
            return BinaryOperator::JsonGetText;
        case TokenKind::HashArrow:
            return BinaryOperator::JsonPath;
        case TokenKind::HashLongArrow:
            return BinaryOperator::JsonPathText;
        case TokenKind::AtArrow:
            return BinaryOperator::Contains;
        case TokenKind::ArrowAt:
            return BinaryOperator::ContainedBy;
        case TokenKind::Plus:
            return BinaryOperator::Plus;
        case TokenKind::Minus:
            return BinaryOperator::Minus;
        case TokenKind::Star:
            return BinaryOperator::Multiply;
        case TokenKind::Slash:
            return BinaryOperator::Divide;
        case TokenKind::Percent:
            return BinaryOperator::Modulo;
        case TokenKind::Tilde:
            return BinaryOperator::RegexMatch;
        case TokenKind::TildeStar:
            return BinaryOperator::RegexIMatch;
        case TokenKind::BangTilde:
            return BinaryOperator::NotRegexMatch;
        case TokenKind::BangTildeStar:
            return BinaryOperator::NotRegexIMatch;
        default:
            return std::nullopt;
    }
}

std::optional<LikeOperator> like_operator(Keyword keyword) {
    switch (keyword) {
        case Keyword::Like:
            return LikeOperator::Like;
        case Keyword::Ilike:
            return LikeOperator::ILike;
        case Keyword::Rlike:
            return LikeOperator::RLike;
        case Keyword::Regexp:
            return LikeOperator::Regexp;
        case Keyword::Similar:
            return LikeOperator::SimilarTo;
        default:
            return std::nullopt;
    }
}

}  // namespace

Precedence precedence_of(BinaryOperator op) {
    return kOperatorTable[static_cast<std::size_t>(op)].precedence;
}

// The infix operator at the current token, if any, without consuming it.
Infix Parser::peek_infix() const {
    const Token& token = peek();
    if (auto op = symbol_operator(token.kind)) {
        return Infix{InfixForm::Binary, *op, LikeOperator::Like, false, precedence_of(*op)};
    }
    if (token.kind != TokenKind::Word) {
        if (token.kind == TokenKind::Placeholder && token.end - token.begin == 1 &&
            source_[token.begin] == '?') {
            // After an operand "?" is the ternary, never a placeholder.
            return Infix{InfixForm::Ternary, {}, {}, false, Precedence::Lowest};
        }
        return {};
    }
    auto keyword_form = [&](Keyword keyword, std::size_t ahead, bool negated) -> Infix {
        switch (keyword) {
            case Keyword::Is:
                return Infix{InfixForm::Is, {}, {}, negated, Precedence::Comparison};
            case Keyword::In:
                return Infix{InfixForm::In, {}, {}, negated, Precedence::Comparison};
            case Keyword::Between:
                return Infix{InfixForm::Between, {}, {}, negated, Precedence::Comparison};
            default:
                break;
        }
        if (auto like = like_operator(keyword)) {
            if (*like == LikeOperator::SimilarTo && !at_keyword(Keyword::To, ahead + 1)) {
                return {};
            }
            return Infix{InfixForm::Like, {}, *like, negated, Precedence::Comparison};
        }
        return {};
    };
    switch (token.keyword) {
        case Keyword::Or:
            return Infix{InfixForm::Binary, BinaryOperator::Or, {}, false, Precedence::Or};
        case Keyword::Xor:
            return Infix{InfixForm::Binary, BinaryOperator::Xor, {}, false, Precedence::Xor};
        case Keyword::And:
            return Infix{InfixForm::Binary, BinaryOperator::And, {}, false, Precedence::And};
        case Keyword::Not: {
            const Token& next = peek(1);
            if (next.kind != TokenKind::Word || next.keyword == Keyword::Is) {
                return {};
            }
            return keyword_form(next.keyword, 1, true);
        }
        case Keyword::Div:
        case Keyword::Mod:
        case Keyword::Global:
            return dialect_infix(token.keyword);
        default:
            return keyword_form(token.keyword, 0, false);
    }
}

// DIV, MOD and GLOBAL [NOT] IN, kept out of the common path of peek_infix.
Infix Parser::dialect_infix(Keyword keyword) const {
    if (keyword == Keyword::Global) {
        const bool negated = at_keyword(Keyword::Not, 1);
        if (!at_keyword(Keyword::In, negated ? 2 : 1)) {
            return {};
        }
        return Infix{InfixForm::In, {}, {}, negated, Precedence::Comparison, true};
    }
    // Only before an operand: "a mod, b" and "a div FROM t" keep the alias they had.
    if (!operand_follows()) {
        return {};
    }
    return Infix{InfixForm::Binary,
                 keyword == Keyword::Div ? BinaryOperator::Div : BinaryOperator::Mod,
                 {},
                 false,
                 Precedence::Multiplicative};
}

const Node* Parser::parse_expr(Precedence min) {
    DepthGuard guard(*this, Nesting::Part);
    if (!guard.ok()) {
        return nullptr;
    }
    // Inside parentheses, calls and the like, a colon is a path again even within [ ].
    const bool outer_slice = colon_is_slice_;
    colon_is_slice_ = false;
    const Node* expr = parse_operand(min);
    colon_is_slice_ = outer_slice;
    return expr;
}

// An expression read on from `left`, its start, which the caller has read in its own way: the
// postfix forms after it when `left` is a primary, then the operators, as parse_expr reads them
// and one level deeper than the caller.
const Node* Parser::parse_expr_from(const Node* left, bool primary) {
    DepthGuard guard(*this, Nesting::Operand);
    if (!guard.ok()) {
        return nullptr;
    }
    const bool outer_slice = colon_is_slice_;
    colon_is_slice_ = false;
    const Node* expr = parse_infixes(primary ? parse_postfix(left) : left, Precedence::Lowest);
    colon_is_slice_ = outer_slice;
    return expr;
}

// One bound of [lower:upper]: there a colon ends the bound instead of starting a path.
const Node* Parser::parse_slice_bound() {
    DepthGuard guard(*this, Nesting::Operand);
    if (!guard.ok()) {
        return nullptr;
    }
    const bool outer_slice = colon_is_slice_;
    colon_is_slice_ = true;
    const Node* bound = parse_operand(Precedence::Lowest);
    colon_is_slice_ = outer_slice;
    return bound;
}

const Node* Parser::parse_operand(Precedence min) {
    return parse_infixes(parse_prefix(), min);
}

// The operators after `left` that bind at least as tightly as `min`, each taking the result so
// far as its left operand.
const Node* Parser::parse_infixes(const Node* left, Precedence min) {
    while (left != nullptr) {
        const Infix infix = peek_infix();
        if (infix.form == InfixForm::None || infix.precedence < min) {
            break;
        }
        left = parse_infix(left, infix);
    }
    return left;
}

const Node* Parser::parse_infix(const Node* left, const Infix& infix) {
    if (infix.global) {
        advance();  // GLOBAL
    }
    if (infix.negated) {
        advance();  // NOT
    }
    switch (infix.form) {
        case InfixForm::None:
            break;
        case InfixForm::Ternary:
            return parse_ternary(left);
        case InfixForm::Binary: {
            advance();
            if (is_comparison(infix.op) &&
                (at_keyword(Keyword::Any) || at_keyword(Keyword::All) ||
                 at_keyword(Keyword::Some)) &&
                at(TokenKind::LeftParen, 1)) {
                auto* quantified = make<QuantifiedComparison>(left->position);
                quantified->left = left;
                quantified->op = infix.op;
                quantified->quantifier = at_keyword(Keyword::Any)   ? Quantifier::Any
                                         : at_keyword(Keyword::All) ? Quantifier::All
                                                                    : Quantifier::Some;
                advance();
                quantified->right = parse_primary();
                return quantified->right == nullptr ? nullptr : quantified;
            }
            auto* binary = make<BinaryOperation>(left->position);
            binary->op = infix.op;
            binary->left = left;
            binary->right = parse_operand(tighter(infix.precedence));
            return binary->right == nullptr ? nullptr : binary;
        }
        case InfixForm::Is: {
            advance();  // IS
            auto* test = make<IsTest>(left->position);
            test->expr = left;
            test->negated = accept_keyword(Keyword::Not);
            if (accept_keyword(Keyword::Null)) {
                test->what = IsWhat::Null;
            } else if (accept_keyword(Keyword::True)) {
                test->what = IsWhat::True;
            } else if (accept_keyword(Keyword::False)) {
                test->what = IsWhat::False;
            } else if (accept_keyword(Keyword::Unknown)) {
                test->what = IsWhat::Unknown;
            } else if (at_keyword(Keyword::Distinct) && at_keyword(Keyword::From, 1)) {
                advance();
                advance();
                test->what = IsWhat::DistinctFrom;
                test->other = parse_operand(tighter(Precedence::Comparison));
                if (test->other == nullptr) {
                    return nullptr;
                }
            } else {
                return fail_expected("NULL, TRUE, FALSE, UNKNOWN or DISTINCT FROM");
            }
            return test;
        }
        case InfixForm::In: {
            advance();  // IN
            if (at_keyword(Keyword::Unnest) && at(TokenKind::LeftParen, 1)) {
                auto* in = make<InUnnest>(left->position);
                in->expr = left;
                in->negated = infix.negated;
                advance();
                advance();
                in->array = parse_expr();
                if (in->array == nullptr || !expect(TokenKind::RightParen)) {
                    return nullptr;
                }
                return in;
            }
            if (!at(TokenKind::LeftParen)) {
                return fail_expected("'('");
            }
            if (parenthesis_opens_query()) {
                auto* in = make<InSubquery>(left->position);
                in->expr = left;
                in->negated = infix.negated;
                in->global = infix.global;
                in->query = parse_parenthesized_query();
                return in->query == nullptr ? nullptr : in;
            }
            advance();
            auto* in = make<InList>(left->position);
            in->expr = left;
            in->negated = infix.negated;
            in->global = infix.global;
            if (!parse_expressions(in->items) || !expect(TokenKind::RightParen)) {
                return nullptr;
            }
            return in;
        }
        case InfixForm::Between: {
            advance();  // BETWEEN
            auto* between = make<Between>(left->position);
            between->expr = left;
            between->negated = infix.negated;
            if (symmetric_follows()) {
                advance();
                between->symmetric = true;
            }
            between->low = parse_operand(tighter(Precedence::Comparison));
            if (between->low == nullptr || !expect_keyword(Keyword::And)) {
                return nullptr;
            }
            between->high = parse_operand(tighter(Precedence::Comparison));
            return between->high == nullptr ? nullptr : between;
        }
        case InfixForm::Like: {
            advance();  // LIKE, ILIKE, RLIKE, REGEXP or SIMILAR
            if (infix.like == LikeOperator::SimilarTo) {
                advance();  // TO
            }
            auto* like = make<Like>(left->position);
            like->expr = left;
            like->negated = infix.negated;
            like->op = infix.like;
            if ((at_keyword(Keyword::Any) || at_keyword(Keyword::All)) &&
                at(TokenKind::LeftParen, 1)) {
                like->quantifier = at_keyword(Keyword::Any) ? Quantifier::Any : Quantifier::All;
                advance();
            }
            like->pattern = parse_operand(tighter(Precedence::Comparison));
            if (like->pattern == nullptr) {
                return nullptr;
            }
            if (accept_keyword(Keyword::Escape)) {
                like->escape = parse_operand(tighter(Precedence::Comparison));
                if (like->escape == nullptr) {
                    return nullptr;
                }
            }
            return like;
        }
    }
    return nullptr;
}

// SYMMETRIC after BETWEEN is the keyword only where a column of that name could not stand:
// before a literal or a name that begins the lower bound, never before AND, "+", "-", "(", "[",
// "::", COLLATE, AT TIME ZONE, DIV or MOD, which would continue the column.
bool Parser::symmetric_follows() const {
    if (!at_keyword(Keyword::Symmetric) || !at_operand_start(1)) {
        return false;
    }
    const Token& next = peek(1);
    switch (next.kind) {
        case TokenKind::LeftParen:
        case TokenKind::LeftBracket:
        case TokenKind::Minus:
        case TokenKind::Plus:
            return false;
        case TokenKind::Word:
            return next.keyword != Keyword::Collate && next.keyword != Keyword::At &&
                   next.keyword != Keyword::Div && next.keyword != Keyword::Mod;
        default:
            return true;
    }
}

// condition ? then_result : else_result. A colon ends the middle operand, as it ends a slice
// bound, instead of starting a path. The last operand is read at the ternary's own level, so
// c1 ? a : c2 ? b : d nests to the right; such a chain of alternatives is read in a loop, each
// last operand that a "?" follows being the condition of the next ternary, so that its length
// costs no stack.
const Node* Parser::parse_ternary(const Node* condition) {
    const Ternary* first = nullptr;
    Ternary* last = nullptr;
    while (true) {
        advance();  // ?
        auto* ternary = make<Ternary>(condition->position);
        ternary->condition = condition;
        ternary->then_result = parse_slice_bound();
        if (ternary->then_result == nullptr || !expect(TokenKind::Colon)) {
            return nullptr;
        }
        if (last == nullptr) {
            first = ternary;
        } else {
            last->else_result = ternary;
        }
        last = ternary;
        // Every operator binds tighter than the ternary, so only a "?" ends this operand early.
        const Node* operand = parse_operand(Precedence::Or);
        if (operand == nullptr) {
            return nullptr;
        }
        if (peek_infix().form != InfixForm::Ternary) {
            last->else_result = operand;
            return first;
        }
        condition = operand;
    }
}

const Node* Parser::parse_prefix() {
    const Token& token = peek();
    std::optional<UnaryOperator> op;
    Precedence operand_precedence = Precedence::Unary;
    switch (token.kind) {
        case TokenKind::Minus:
            op = UnaryOperator::Minus;
            break;
        case TokenKind::Plus:
            op = UnaryOperator::Plus;
            break;
        case TokenKind::Tilde:
            op = UnaryOperator::BitwiseNot;
            break;
        case TokenKind::Word:
            if (token.keyword == Keyword::Not) {
                op = UnaryOperator::Not;
                operand_precedence = Precedence::Not;
            } else if (prior_is_operator_ && at_keyword(Keyword::Prior) && at_name(1)) {
                op = UnaryOperator::Prior;
            }
            break;
        default:
            break;
    }
    if (op) {
        // The operand is one more level, read like parse_expr does but within the same
        // brackets, so that in a[-x:y] the colon still ends the bound.
        DepthGuard guard(*this, Nesting::Operand);
        if (!guard.ok()) {
            return nullptr;
        }
        advance();
        auto* unary = make<UnaryOperation>(token.position);
        unary->op = *op;
        unary->operand = parse_operand(operand_precedence);
        return unary->operand == nullptr ? nullptr : unary;
    }
    const Node* primary = parse_primary();
    return primary == nullptr ? nullptr : parse_postfix(primary);
}

// ::type, [index], [lower:upper], COLLATE name, AT TIME ZONE zone, .field and :path.
const Node* Parser::parse_postfix(const Node* expr) {
    while (expr != nullptr) {
        const Token& token = peek();
        if (token.kind == TokenKind::DoubleColon) {
            advance();
            auto* cast = make<Cast>(expr->position);
            cast->style = CastStyle::DoubleColon;
            cast->expr = expr;
            if (!parse_type(cast->type)) {
                return nullptr;
            }
            expr = cast;
        } else if (token.kind == TokenKind::LeftBracket) {
            advance();
            auto* subscript = make<Subscript>(expr->position);
            subscript->expr = expr;
            if (!at(TokenKind::Colon)) {
                subscript->index = parse_slice_bound();
            }
            if (!failed() && accept(TokenKind::Colon)) {
                subscript->slice = true;
                if (!at(TokenKind::RightBracket)) {
                    subscript->upper = parse_slice_bound();
                }
            }
            if (failed() || !expect(TokenKind::RightBracket)) {
                return nullptr;
            }
            expr = subscript;
        } else if (at_keyword(Keyword::Collate)) {
            advance();
            auto* collate = make<Collate>(expr->position);
            collate->expr = expr;
            if (at(TokenKind::String)) {
                collate->collation_literal = text_of(peek());
                advance();
            } else if (at_any_name()) {
                List<Ident> name(&scratch_);
                parse_name(name);
                collate->collation = copy(name);
            } else {
                return fail_expected("a collation name");
            }
            expr = collate;
        } else if (at_keyword(Keyword::At) && at_keyword(Keyword::Time, 1) &&
                   at_keyword(Keyword::Zone, 2)) {
            advance();
            advance();
            advance();
            auto* at_zone = make<AtTimeZone>(expr->position);
            at_zone->expr = expr;
            at_zone->zone = parse_expr(Precedence::Unary);
            if (at_zone->zone == nullptr) {
                return nullptr;
            }
            expr = at_zone;
        } else if (token.kind == TokenKind::Dot && at(TokenKind::Number, 1) &&
                   peek(1).begin == token.end && source_[peek(1).begin] != '.') {
            // A tuple's element by its number: t.1
            advance();
            auto* field = make<FieldAccess>(expr->position);
            field->expr = expr;
            field->field = Ident{text_of(peek()), QuoteStyle::None, peek().position};
            advance();
            expr = field;
        } else if (token.kind == TokenKind::Dot && at_any_name(1)) {
            advance();
            auto* field = make<FieldAccess>(expr->position);
            field->expr = expr;
            field->field = take_ident();
            expr = field;
        } else if (token.kind == TokenKind::Colon && !colon_is_slice_ && at_any_name(1)) {
            expr = parse_json_access(expr);
        } else {
            break;
        }
    }
    return expr;
}

const Node* Parser::parse_json_access(const Node* expr) {
    auto* access = make<JsonAccess>(expr->position);
    access->expr = expr;
    List<JsonPathElement> path(&scratch_);
    advance();  // :
    path.push_back(JsonPathElement{JsonStep::ColonKey, take_ident(), nullptr});
    while (true) {
        if (at(TokenKind::Dot) && at_any_name(1)) {
            advance();
            path.push_back(JsonPathElement{JsonStep::DotKey, take_ident(), nullptr});
        } else if (at(TokenKind::LeftBracket)) {
            advance();
            const Node* index = parse_expr();
            if (index == nullptr || !expect(TokenKind::RightBracket)) {
                return nullptr;
            }
            path.push_back(JsonPathElement{JsonStep::Index, Ident{}, index});
        } else {
            break;
        }
    }
    access->path = copy(path);
    return access;
}

// One or more expressions separated by commas, appended to `items`; returns the last one.
const Node* Parser::parse_expr_list(List<const Node*>& items) {
    const Node* item = nullptr;
    do {
        item = parse_expr();
        if (item == nullptr) {
            return nullptr;
        }
        items.push_back(item);
    } while (accept(TokenKind::Comma));
    return item;
}

bool Parser::parse_expressions(NodeList& out) {
    List<const Node*> items(&scratch_);
    if (parse_expr_list(items) == nullptr) {
        return false;
    }
    out = copy(items);
    return true;
}

}  // namespace vesk::sql::_helpers
