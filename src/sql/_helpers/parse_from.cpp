// FROM: entries with their joins, and the relations they join: table names and table-function
// calls with their time travel and FINAL, derived tables, nested joins, TABLE(...), files named
// by a string, UNNEST(...), the arrays of ARRAY JOIN, PIVOT, UNPIVOT and MATCH_RECOGNIZE. Sampling
// clauses are read and dropped.
#include "sql/_helpers/parser.hpp"

namespace vesk::sql::_helpers {

bool Parser::parse_from_list(std::span<const FromEntry>& out) {
    List<FromEntry> entries(&scratch_);
    do {
        FromEntry entry;
        if (!parse_from_entry(entry)) {
            return false;
        }
        entries.push_back(entry);
    } while (accept(TokenKind::Comma) && !at_clause_after_from());
    out = copy(entries);
    return true;
}

// A comma closing the FROM list (FROM a, b, WHERE ...), which Snowflake accepts, is passed over
// when a clause that cannot start a relation follows; the list reads as it would without it.
bool Parser::at_clause_after_from() const {
    switch (peek().keyword) {
        case Keyword::Where:
        case Keyword::Having:
        case Keyword::Qualify:
        case Keyword::Window:
        case Keyword::Limit:
        case Keyword::Union:
        case Keyword::Intersect:
        case Keyword::Except:
        case Keyword::Minus:
            return true;
        case Keyword::Group:
        case Keyword::Order:
            return at_keyword(Keyword::By, 1);
        default:
            return false;
    }
}

bool Parser::parse_from_entry(FromEntry& entry) {
    entry.relation = parse_relation();
    if (entry.relation == nullptr) {
        return false;
    }
    List<Join> joins(&scratch_);
    while (true) {
        Join join;
        join.position = peek().position;
        if (at_keyword(Keyword::Lateral) && at(TokenKind::Word, 1) &&
            equals_ignoring_case(text_of(peek(1)), "VIEW")) {
            if (!parse_lateral_view(join)) {
                return false;
            }
            joins.push_back(join);
            continue;
        }
        bool natural = false;
        if (!parse_join_operator(join, natural)) {
            if (failed()) {
                return false;
            }
            break;
        }
        if (join.op == JoinOperator::ArrayJoin || join.op == JoinOperator::LeftArrayJoin ||
            join.op == JoinOperator::InnerArrayJoin) {
            if (!parse_array_join(join)) {
                return false;
            }
            joins.push_back(join);
            continue;
        }
        join.relation = parse_relation();
        if (join.relation == nullptr) {
            return false;
        }
        const bool as_of = join.op == JoinOperator::AsOf || join.op == JoinOperator::AsOfLeft ||
                           join.op == JoinOperator::AsOfInner;
        if (as_of && accept_keyword(Keyword::MatchCondition)) {
            if (!expect(TokenKind::LeftParen)) {
                return false;
            }
            join.match_condition = parse_expr();
            if (join.match_condition == nullptr || !expect(TokenKind::RightParen)) {
                return false;
            }
        }
        if (natural) {
            join.constraint = JoinConstraint::Natural;
        } else if (takes_constraint(join.op) && !parse_join_constraint(join)) {
            return false;
        }
        joins.push_back(join);
        if (!nest_join_constraints(joins)) {
            return false;
        }
    }
    entry.joins = copy(joins);
    return true;
}

// ON expr or USING (columns), when one follows.
bool Parser::parse_join_constraint(Join& join) {
    if (accept_keyword(Keyword::On)) {
        join.constraint = JoinConstraint::On;
        join.on = parse_expr();
        return join.on != nullptr;
    }
    if (accept_keyword(Keyword::Using)) {
        join.constraint = JoinConstraint::Using;
        return parse_column_list(join.using_columns);
    }
    return true;
}

// An ON or USING after a join that has its own constraint (or takes none) belongs to the latest
// earlier join still without one, whose relation is then everything joined after it:
// a JOIN b JOIN c ON b.id = c.id ON a.id = b.id joins a to (b JOIN c ON b.id = c.id). Where no
// such join is left, the ON stays for the caller to refuse.
bool Parser::nest_join_constraints(List<Join>& joins) {
    while (at_keyword(Keyword::On) || at_keyword(Keyword::Using)) {
        std::size_t outer = joins.size();
        while (outer > 0 && !(takes_constraint(joins[outer - 1].op) &&
                              joins[outer - 1].constraint == JoinConstraint::None)) {
            --outer;
        }
        if (outer == 0) {
            return true;
        }
        Join& target = joins[outer - 1];
        List<Join> inner(joins.begin() + static_cast<std::ptrdiff_t>(outer), joins.end(),
                         &scratch_);
        List<FromEntry> entries(&scratch_);
        entries.push_back(FromEntry{target.relation, copy(inner)});
        auto* nested = make<NestedJoin>(target.relation->position);
        nested->entries = copy(entries);
        nested->parenthesized = false;
        target.relation = nested;
        joins.resize(outer);
        if (!parse_join_constraint(joins.back())) {
            return false;
        }
    }
    return true;
}

// ARRAY JOIN array [[AS] alias], ...: the arrays become the join's relation. A bare alias
// leaves the words that go on with the FROM clause alone.
bool Parser::parse_array_join(Join& join) {
    auto* arrays = make<JoinedArrays>(peek().position);
    join.relation = arrays;
    return parse_aliased_values(arrays->arrays, true);
}

// expr [[AS] alias], ...; with `after_relation`, no bare alias takes a word that begins a
// clause or a join.
bool Parser::parse_aliased_values(std::span<const PivotValue>& out, bool after_relation) {
    List<PivotValue> values(&scratch_);
    do {
        PivotValue value;
        value.expr = parse_expr();
        if (value.expr == nullptr) {
            return false;
        }
        if (accept_keyword(Keyword::As)) {
            if (!at_any_name()) {
                fail_expected("an alias");
                return false;
            }
            value.alias = take_ident();
        } else if (at_name() && !(after_relation && (at_clause_word(true) || at_join_prefix()))) {
            value.alias = take_ident();
        }
        values.push_back(value);
    } while (accept(TokenKind::Comma));
    out = copy(values);
    return true;
}

// Reads the keywords of a join operator, with the GLOBAL and strictness words before them.
// False without consuming anything when no join starts here.
bool Parser::parse_join_operator(Join& join, bool& natural) {
    // LEFT UNION, FULL OUTER EXCEPT, INNER INTERSECT: the FROM clause ends at a set operator.
    if (!at(TokenKind::Word) || set_side_length() > 0) {
        return false;
    }
    JoinOperator& op = join.op;
    auto finish = [&](JoinOperator chosen, int keywords) {
        for (int i = 0; i < keywords; ++i) {
            advance();
        }
        op = chosen;
        return true;
    };
    auto join_at = [&](std::size_t ahead) { return at_keyword(Keyword::Join, ahead); };
    auto kind_at = [&](std::size_t ahead) {
        return at_keyword(Keyword::Inner, ahead) || at_keyword(Keyword::Left, ahead) ||
               at_keyword(Keyword::Right, ahead) || at_keyword(Keyword::Full, ahead);
    };

    switch (peek().keyword) {
        case Keyword::Array:
        case Keyword::Left:
        case Keyword::Inner: {
            // [LEFT | INNER] ARRAY JOIN
            const std::size_t array_at = at_keyword(Keyword::Array) ? 0 : 1;
            if (at_keyword(Keyword::Array, array_at) && join_at(array_at + 1)) {
                return finish(array_at == 0               ? JoinOperator::ArrayJoin
                              : at_keyword(Keyword::Left) ? JoinOperator::LeftArrayJoin
                                                          : JoinOperator::InnerArrayJoin,
                              static_cast<int>(array_at) + 2);
            }
            break;
        }
        case Keyword::Global:
            if (at_join_prefix()) {
                join.global = true;
                advance();
            }
            break;
        default:
            break;
    }
    // After GLOBAL: ALL | ANY before JOIN or a kind, SEMI | ANTI before a kind (SEMI JOIN and
    // ANTI JOIN stay operators of their own).
    switch (peek().keyword) {
        case Keyword::All:
        case Keyword::Any:
        case Keyword::Semi:
        case Keyword::Anti: {
            const Keyword word = peek().keyword;
            const bool all_or_any = word == Keyword::All || word == Keyword::Any;
            if (kind_at(1) || (all_or_any && join_at(1))) {
                join.strictness = word == Keyword::All    ? JoinStrictness::All
                                  : word == Keyword::Any  ? JoinStrictness::Any
                                  : word == Keyword::Semi ? JoinStrictness::Semi
                                                          : JoinStrictness::Anti;
                advance();
            }
            break;
        }
        default:
            break;
    }
    const bool prefixed = join.global || join.strictness != JoinStrictness::None;
    // LEFT ANY JOIN, INNER ALL JOIN: the strictness written after the kind, read the same.
    auto strictness_after = [&](std::size_t ahead) {
        if (join.strictness != JoinStrictness::None || !join_at(ahead + 1) ||
            !(at_keyword(Keyword::Any, ahead) || at_keyword(Keyword::All, ahead))) {
            return false;
        }
        join.strictness =
            at_keyword(Keyword::Any, ahead) ? JoinStrictness::Any : JoinStrictness::All;
        return true;
    };

    if (at_keyword(Keyword::Natural)) {
        // NATURAL [INNER | LEFT [OUTER] | RIGHT [OUTER] | FULL [OUTER]] JOIN
        std::size_t ahead = 1;
        JoinOperator chosen = JoinOperator::Join;
        if (at_keyword(Keyword::Inner, ahead)) {
            chosen = JoinOperator::Inner;
            ++ahead;
        } else if (at_keyword(Keyword::Left, ahead) || at_keyword(Keyword::Right, ahead) ||
                   at_keyword(Keyword::Full, ahead)) {
            const bool left = at_keyword(Keyword::Left, ahead);
            const bool full = at_keyword(Keyword::Full, ahead);
            ++ahead;
            const bool outer = at_keyword(Keyword::Outer, ahead);
            if (outer) {
                ++ahead;
            }
            chosen = full   ? JoinOperator::FullOuter
                     : left ? (outer ? JoinOperator::LeftOuter : JoinOperator::Left)
                            : (outer ? JoinOperator::RightOuter : JoinOperator::Right);
        }
        if (!join_at(ahead)) {
            advance();
            fail_expected("JOIN");
            return false;
        }
        natural = true;
        return finish(chosen, static_cast<int>(ahead) + 1);
    }

    const Token& token = peek();
    if (token.kind != TokenKind::Word) {
        if (prefixed) {
            fail_expected("JOIN");
        }
        return false;
    }
    switch (token.keyword) {
        case Keyword::Join:
            return finish(JoinOperator::Join, 1);
        case Keyword::StraightJoin:
            return finish(JoinOperator::StraightJoin, 1);
        case Keyword::Inner:
            if (join_at(1)) {
                return finish(JoinOperator::Inner, 2);
            }
            if (strictness_after(1)) {
                return finish(JoinOperator::Inner, 3);
            }
            break;
        case Keyword::Semi:
            if (join_at(1)) {
                return finish(JoinOperator::Semi, 2);
            }
            break;
        case Keyword::Anti:
            if (join_at(1)) {
                return finish(JoinOperator::Anti, 2);
            }
            break;
        case Keyword::Asof:
            if (join_at(1)) {
                return finish(JoinOperator::AsOf, 2);
            }
            if (at_keyword(Keyword::Left, 1) && join_at(2)) {
                return finish(JoinOperator::AsOfLeft, 3);
            }
            if (at_keyword(Keyword::Inner, 1) && join_at(2)) {
                return finish(JoinOperator::AsOfInner, 3);
            }
            break;
        case Keyword::Cross:
            if (join_at(1)) {
                return finish(JoinOperator::CrossJoin, 2);
            }
            if (at_keyword(Keyword::Apply, 1)) {
                return finish(JoinOperator::CrossApply, 2);
            }
            break;
        case Keyword::Outer:
            if (at_keyword(Keyword::Apply, 1)) {
                return finish(JoinOperator::OuterApply, 2);
            }
            break;
        case Keyword::Full:
            if (join_at(1)) {
                return finish(JoinOperator::FullOuter, 2);
            }
            if (at_keyword(Keyword::Outer, 1) && join_at(2)) {
                return finish(JoinOperator::FullOuter, 3);
            }
            if (strictness_after(1)) {
                return finish(JoinOperator::FullOuter, 3);
            }
            break;
        case Keyword::Left:
        case Keyword::Right: {
            const bool left = token.keyword == Keyword::Left;
            if (join_at(1)) {
                return finish(left ? JoinOperator::Left : JoinOperator::Right, 2);
            }
            if (at_keyword(Keyword::Outer, 1) && join_at(2)) {
                return finish(left ? JoinOperator::LeftOuter : JoinOperator::RightOuter, 3);
            }
            if (at_keyword(Keyword::Semi, 1) && join_at(2)) {
                return finish(left ? JoinOperator::LeftSemi : JoinOperator::RightSemi, 3);
            }
            if (at_keyword(Keyword::Anti, 1) && join_at(2)) {
                return finish(left ? JoinOperator::LeftAnti : JoinOperator::RightAnti, 3);
            }
            if (strictness_after(1)) {
                return finish(left ? JoinOperator::Left : JoinOperator::Right, 3);
            }
            break;
        }
        default:
            if (prefixed) {
                fail_expected("JOIN");
            }
            return false;
    }
    advance();
    fail_expected("JOIN");
    return false;
}

// LATERAL VIEW [OUTER] generator(args) [t] [AS column, ... | AS (column, ...)], joined to the
// relation before it. Column names after AS without parentheses run on over commas for as long
// as a plain name follows that does not start a table-function call or a dotted table name.
bool Parser::parse_lateral_view(Join& join) {
    advance();  // LATERAL
    advance();  // VIEW
    join.op =
        accept_keyword(Keyword::Outer) ? JoinOperator::LateralViewOuter : JoinOperator::LateralView;
    if (!at_any_name()) {
        fail_expected("a generator call");
        return false;
    }
    auto* table = make<TableRef>(peek().position);
    List<Ident> name(&scratch_);
    parse_name(name);
    table->name = copy(name);
    if (!expect(TokenKind::LeftParen)) {
        return false;
    }
    table->has_args = true;
    List<FunctionArg> args(&scratch_);
    if (!parse_function_args(args, false, nullptr) || !expect(TokenKind::RightParen)) {
        return false;
    }
    table->args = copy(args);
    TableAlias alias;
    bool aliased = false;
    if (at_name() && !at_clause_word(true)) {
        alias.name = take_ident();
        aliased = true;
    }
    if (accept_keyword(Keyword::As)) {
        aliased = true;
        if (at(TokenKind::LeftParen)) {
            // In parentheses the list ends at ")", so a FROM entry may follow after a comma.
            join.columns_parenthesized = true;
            if (!parse_column_list(alias.columns)) {
                return false;
            }
        } else {
            List<Ident> columns(&scratch_);
            do {
                if (!at_any_name()) {
                    fail_expected("a column name");
                    return false;
                }
                columns.push_back(take_ident());
            } while (at(TokenKind::Comma) && at_name(1) && !at(TokenKind::LeftParen, 2) &&
                     !at(TokenKind::Dot, 2) && (advance(), true));
            alias.columns = copy(columns);
        }
    }
    if (aliased) {
        table->alias = alias;
    }
    join.relation = table;
    return true;
}

// VALUES (...), (...) as a relation without parentheses around it. A single row keeps its old
// reading, a call of a table function named VALUES.
bool Parser::values_rows_follow() const {
    if (!at_keyword(Keyword::Values) || !at(TokenKind::LeftParen, 1)) {
        return false;
    }
    std::size_t ahead = 2;
    for (int depth = 1; depth > 0; ++ahead) {
        const TokenKind kind = peek(ahead).kind;
        if (kind == TokenKind::End) {
            return false;
        }
        depth += kind == TokenKind::LeftParen ? 1 : kind == TokenKind::RightParen ? -1 : 0;
    }
    return at(TokenKind::Comma, ahead) && at(TokenKind::LeftParen, ahead + 1);
}

const Node* Parser::parse_relation() {
    DepthGuard guard(*this, Nesting::Part);
    if (!guard.ok()) {
        return nullptr;
    }
    const Token& first = peek();
    const bool lateral = accept_keyword(Keyword::Lateral);
    const Node* relation = nullptr;

    if (at(TokenKind::LeftParen)) {
        if (aliased_operand_follows(1)) {
            // ((SELECT 1) AS a UNION ALL (SELECT 2) AS b): a set operation of named branches.
            auto* derived = make<DerivedTable>(first.position);
            derived->lateral = lateral;
            advance();
            const bool aliased = aliased_operands_;
            aliased_operands_ = true;
            derived->query = parse_query();
            aliased_operands_ = aliased;
            if (derived->query == nullptr || !expect(TokenKind::RightParen) ||
                !parse_table_alias(derived->alias)) {
                return nullptr;
            }
            relation = derived;
        } else if (parenthesis_opens_query()) {
            auto* derived = make<DerivedTable>(first.position);
            derived->lateral = lateral;
            derived->query = parse_parenthesized_query();
            if (derived->query == nullptr || !parse_table_alias(derived->alias)) {
                return nullptr;
            }
            relation = derived;
        } else {
            if (lateral) {
                return fail_expected("a query or a function call");
            }
            auto* nested = make<NestedJoin>(first.position);
            advance();
            if (!parse_from_list(nested->entries) || !expect(TokenKind::RightParen) ||
                !parse_table_alias(nested->alias)) {
                return nullptr;
            }
            relation = nested;
        }
    } else if (!lateral && at_keyword(Keyword::Table) && at(TokenKind::LeftParen, 1)) {
        auto* table_function = make<TableFunction>(first.position);
        advance();
        advance();
        table_function->expr = parse_expr();
        if (table_function->expr == nullptr || !expect(TokenKind::RightParen) ||
            !parse_table_alias(table_function->alias)) {
            return nullptr;
        }
        relation = table_function;
    } else if (!lateral && at(TokenKind::String)) {
        // FROM 'orders.parquet': the string names a file to read, not a table.
        auto* file = make<TableFunction>(first.position);
        file->bare_string = true;
        auto* path = make<Literal>(first.position);
        path->literal_kind = LiteralKind::SingleQuoted;
        path->text = text_of(first);
        file->expr = path;
        advance();
        if (!parse_table_alias(file->alias)) {
            return nullptr;
        }
        relation = file;
    } else if (!lateral && values_rows_follow()) {
        auto* derived = make<DerivedTable>(first.position);
        auto* query = make<Query>(first.position);
        query->body = parse_values();
        if (query->body == nullptr) {
            return nullptr;
        }
        derived->query = query;
        if (!parse_table_alias(derived->alias)) {
            return nullptr;
        }
        relation = derived;
    } else if (at_keyword(Keyword::Unnest) && at(TokenKind::LeftParen, 1)) {
        auto* unnest = make<Unnest>(first.position);
        advance();
        advance();
        if (!parse_expressions(unnest->args) || !expect(TokenKind::RightParen)) {
            return nullptr;
        }
        if (at_keyword(Keyword::With) && at_keyword(Keyword::Ordinality, 1)) {
            advance();
            advance();
            unnest->with_ordinality = true;
        }
        if (!skip_sampling() || !parse_table_alias(unnest->alias)) {
            return nullptr;
        }
        if (at_keyword(Keyword::With) && at_keyword(Keyword::Offset, 1)) {
            advance();
            advance();
            unnest->with_offset = true;
            const bool as = accept_keyword(Keyword::As);
            if (as ? at_any_name() : at_name() && !offset_alias_ends_relation()) {
                unnest->offset_alias = take_ident();
            } else if (as) {
                return fail_expected("an alias");
            }
        }
        relation = unnest;
    } else if (at_name() || (lateral && at_any_name()) || reserved_word_names_table()) {
        auto* table = make<TableRef>(peek().position);
        table->lateral = lateral;
        List<Ident> name(&scratch_);
        if (!parse_name(name)) {
            return nullptr;
        }
        table->name = copy(name);
        if (at(TokenKind::LeftParen)) {
            advance();
            table->has_args = true;
            List<FunctionArg> args(&scratch_);
            if (!parse_function_args(args, false, nullptr) || !expect(TokenKind::RightParen)) {
                return nullptr;
            }
            table->args = copy(args);
            if (at_keyword(Keyword::With) && at_keyword(Keyword::Ordinality, 1)) {
                advance();
                advance();
                table->with_ordinality = true;
            }
        }
        const Keyword next = peek().keyword;
        const bool time_travel = next == Keyword::Timestamp || next == Keyword::Version ||
                                 next == Keyword::At || next == Keyword::Before;
        if ((time_travel && !parse_time_travel(*table)) || !skip_sampling() ||
            !parse_table_alias(table->alias, true)) {
            return nullptr;
        }
        if (at_keyword(Keyword::Final)) {
            advance();
            table->final = true;
        }
        relation = table;
    } else {
        return fail_expected("a table name or '('");
    }
    if (!skip_sampling()) {
        return nullptr;
    }
    return parse_relation_suffixes(relation);
}

const Node* Parser::parse_relation_suffixes(const Node* relation) {
    while (relation != nullptr) {
        if (at_keyword(Keyword::Pivot) && at(TokenKind::LeftParen, 1)) {
            relation = parse_pivot(relation);
        } else if (at_keyword(Keyword::Unpivot)) {
            relation = parse_unpivot(relation);
        } else if (at_keyword(Keyword::MatchRecognize) && at(TokenKind::LeftParen, 1)) {
            relation = parse_match_recognize(relation);
        } else {
            break;
        }
    }
    return relation;
}

// [AS] alias [(columns)]. FINAL is ClickHouse's modifier only after a table's name: after a
// derived table or any other relation it is a bare alias, as in (SELECT ...) final.
bool Parser::parse_table_alias(std::optional<TableAlias>& alias, bool after_table_name) {
    if (accept_keyword(Keyword::As)) {
        if (!at_any_name()) {
            fail_expected("an alias");
            return false;
        }
    } else if (!at_name() || (at_keyword(Keyword::Sample) && at(TokenKind::LeftParen, 1)) ||
               (at_clause_word(true) && (after_table_name || !at_keyword(Keyword::Final)))) {
        return true;
    }
    TableAlias table_alias;
    table_alias.name = take_ident();
    if (at(TokenKind::LeftParen) && !parse_column_list(table_alias.columns)) {
        return false;
    }
    alias = table_alias;
    return true;
}

// Whether the word after UNNEST's WITH OFFSET goes on with the FROM clause rather than naming
// the offset: a clause or a join begins there. FINAL modifies only a table's name, so here it
// is the alias, as after a derived table; PREWHERE is the alias where no condition follows it.
bool Parser::offset_alias_ends_relation() const {
    if (at_keyword(Keyword::Final)) {
        return false;
    }
    if (at_keyword(Keyword::Prewhere)) {
        return operand_follows() || at_keyword(Keyword::Not, 1);
    }
    return at_clause_word(true) || at_join_prefix();
}

// TIMESTAMP AS OF expr, VERSION AS OF expr, or AT | BEFORE (name => expr, ...), when one follows.
bool Parser::parse_time_travel(TableRef& table) {
    const Token& token = peek();
    if (token.kind != TokenKind::Word) {
        return true;
    }
    switch (token.keyword) {
        case Keyword::Timestamp:
        case Keyword::Version:
            if (at_keyword(Keyword::As, 1) && at_keyword(Keyword::Of, 2)) {
                auto* travel = make_plain<TimeTravel>();
                travel->kind = token.keyword == Keyword::Timestamp ? TimeTravelKind::TimestampAsOf
                                                                   : TimeTravelKind::VersionAsOf;
                advance();
                advance();
                advance();
                travel->point = parse_expr();
                table.time_travel = travel;
                return travel->point != nullptr;
            }
            return true;
        case Keyword::At:
        case Keyword::Before:
            if (at(TokenKind::LeftParen, 1) && at_any_name(2) && at(TokenKind::FatArrow, 3)) {
                auto* travel = make_plain<TimeTravel>();
                travel->kind =
                    token.keyword == Keyword::At ? TimeTravelKind::At : TimeTravelKind::Before;
                advance();
                advance();
                List<FunctionArg> args(&scratch_);
                if (!parse_function_args(args, false, nullptr) || !expect(TokenKind::RightParen)) {
                    return false;
                }
                travel->args = copy(args);
                table.time_travel = travel;
            }
            return true;
        default:
            return true;
    }
}

// source MATCH_RECOGNIZE (...) [AS alias]: the tokens up to the parenthesis that closes the
// body, kept as written.
const Node* Parser::parse_match_recognize(const Node* source) {
    auto* match = make<MatchRecognize>(source->position);
    match->source = source;
    advance();  // MATCH_RECOGNIZE
    advance();  // (
    List<RawToken> body(&scratch_);
    for (int depth = 0; depth > 0 || !at(TokenKind::RightParen);) {
        const Token& token = peek();
        if (token.kind == TokenKind::End) {
            return fail_expected("')'");
        }
        depth += token.kind == TokenKind::LeftParen    ? 1
                 : token.kind == TokenKind::RightParen ? -1
                                                       : 0;
        body.push_back(RawToken{token.kind, text_of(token)});
        advance();
    }
    advance();  // )
    match->body = copy(body);
    if (!parse_table_alias(match->alias)) {
        return nullptr;
    }
    return match;
}

// TABLESAMPLE [method] (...) [REPEATABLE (...)] and SAMPLE [method] (...): accepted, not kept.
bool Parser::skip_sampling() {
    const bool tablesample = at_keyword(Keyword::Tablesample);
    // SAMPLE's method is a plain word, never a keyword: in JOIN t sample ON (a, b) = c and
    // t sample PREWHERE (...), SAMPLE is t's alias.
    const bool sample = at_keyword(Keyword::Sample) &&
                        (at(TokenKind::LeftParen, 1) ||
                         (at(TokenKind::Word, 1) && peek(1).keyword == Keyword::None &&
                          at(TokenKind::LeftParen, 2)));
    if (!tablesample && !sample) {
        return true;
    }
    advance();
    if (at(TokenKind::Word)) {
        advance();  // BERNOULLI, SYSTEM, ROW, BLOCK, ...
    }
    auto skip_parenthesized = [&]() {
        if (!expect(TokenKind::LeftParen)) {
            return false;
        }
        int depth = 1;
        while (depth > 0) {
            if (at(TokenKind::End)) {
                fail_expected("')'");
                return false;
            }
            if (at(TokenKind::LeftParen)) {
                ++depth;
            } else if (at(TokenKind::RightParen)) {
                --depth;
            }
            advance();
        }
        return true;
    };
    if (!skip_parenthesized()) {
        return false;
    }
    if (at(TokenKind::Word) && at(TokenKind::LeftParen, 1) &&
        (at_keyword(Keyword::Repeatable) || equals_ignoring_case(text_of(peek()), "SEED"))) {
        advance();
        return skip_parenthesized();
    }
    return true;
}

// source PIVOT (aggregate [AS alias], ... FOR column IN (values | ANY [ORDER BY ...] | query)
// [DEFAULT ON NULL (value)])
const Node* Parser::parse_pivot(const Node* source) {
    auto* pivot = make<Pivot>(source->position);
    pivot->source = source;
    advance();  // PIVOT
    advance();  // (
    if (!parse_aliased_values(pivot->aggregates, false) || !expect_keyword(Keyword::For)) {
        return nullptr;
    }
    List<Ident> column(&scratch_);
    if (!at_any_name()) {
        return fail_expected("a column name");
    }
    if (!parse_name(column) || !expect_keyword(Keyword::In) || !expect(TokenKind::LeftParen)) {
        return nullptr;
    }
    pivot->for_column = copy(column);
    if (at_keyword(Keyword::Any)) {
        advance();
        pivot->in_kind = PivotSource::Any;
        if (at_keyword(Keyword::Order) && at_keyword(Keyword::By, 1)) {
            advance();
            advance();
            if (!parse_order_by_items(pivot->any_order_by)) {
                return nullptr;
            }
        }
    } else if (at_keyword(Keyword::Select) || at_keyword(Keyword::With)) {
        pivot->in_kind = PivotSource::Subquery;
        pivot->in_query = parse_query();
        if (pivot->in_query == nullptr) {
            return nullptr;
        }
    } else if (!parse_aliased_values(pivot->in_values, false)) {
        return nullptr;
    }
    if (!expect(TokenKind::RightParen)) {
        return nullptr;
    }
    if (at_word("DEFAULT") && at_keyword(Keyword::On, 1) && at_keyword(Keyword::Null, 2)) {
        advance();
        advance();
        advance();
        if (!expect(TokenKind::LeftParen)) {
            return nullptr;
        }
        pivot->default_on_null = parse_expr();
        if (pivot->default_on_null == nullptr || !expect(TokenKind::RightParen)) {
            return nullptr;
        }
    }
    if (!expect(TokenKind::RightParen) || !parse_table_alias(pivot->alias)) {
        return nullptr;
    }
    return pivot;
}

// source UNPIVOT [INCLUDE | EXCLUDE NULLS] (value FOR name IN (column [AS alias], ...)), or with
// several value columns (a, b) FOR name IN ((a1, b1) [AS alias], ...); an alias may be a string.
const Node* Parser::parse_unpivot(const Node* source) {
    auto* unpivot = make<Unpivot>(source->position);
    unpivot->source = source;
    advance();  // UNPIVOT
    if ((at_keyword(Keyword::Include) || at_keyword(Keyword::Exclude)) &&
        at_keyword(Keyword::Nulls, 1)) {
        unpivot->nulls =
            at_keyword(Keyword::Include) ? UnpivotNulls::Include : UnpivotNulls::Exclude;
        advance();
        advance();
    }
    if (!expect(TokenKind::LeftParen)) {
        return nullptr;
    }
    if (at(TokenKind::LeftParen)) {
        if (!parse_column_list(unpivot->value_columns)) {
            return nullptr;
        }
        unpivot->value_column = unpivot->value_columns.front();
    } else if (!at_any_name()) {
        return fail_expected("a column name");
    } else {
        unpivot->value_column = take_ident();
    }
    if (!expect_keyword(Keyword::For)) {
        return nullptr;
    }
    if (!at_any_name()) {
        return fail_expected("a column name");
    }
    unpivot->name_column = take_ident();
    if (!expect_keyword(Keyword::In) || !expect(TokenKind::LeftParen)) {
        return nullptr;
    }
    auto column_name = [&](List<Ident>& name) {
        if (!at_any_name()) {
            fail_expected("a column name");
            return false;
        }
        return parse_name(name);
    };
    List<UnpivotColumn> columns(&scratch_);
    do {
        UnpivotColumn column;
        if (accept(TokenKind::LeftParen)) {
            List<Name> group(&scratch_);
            do {
                List<Ident> name(&scratch_);
                if (!column_name(name)) {
                    return nullptr;
                }
                group.push_back(copy(name));
            } while (accept(TokenKind::Comma));
            if (!expect(TokenKind::RightParen)) {
                return nullptr;
            }
            column.group = copy(group);
        } else {
            List<Ident> name(&scratch_);
            if (!column_name(name)) {
                return nullptr;
            }
            column.name = copy(name);
        }
        if (accept_keyword(Keyword::As)) {
            if (at(TokenKind::String) || at(TokenKind::Number)) {
                column.alias_literal = text_of(peek());
                advance();
            } else if (!at_any_name()) {
                return fail_expected("an alias");
            } else {
                column.alias = take_ident();
            }
        }
        columns.push_back(column);
    } while (accept(TokenKind::Comma));
    unpivot->columns = copy(columns);
    if (!expect(TokenKind::RightParen) || !expect(TokenKind::RightParen) ||
        !parse_table_alias(unpivot->alias)) {
        return nullptr;
    }
    return unpivot;
}

// A dotted name whose first part the caller has checked; later parts may be any word.
bool Parser::parse_name(List<Ident>& parts) {
    parts.push_back(take_ident());
    while (at(TokenKind::Dot) && at_any_name(1)) {
        advance();
        parts.push_back(take_ident());
    }
    return true;
}

bool Parser::parse_column_list(Name& out) {
    if (!expect(TokenKind::LeftParen)) {
        return false;
    }
    List<Ident> columns(&scratch_);
    do {
        if (!at_any_name()) {
            fail_expected("a column name");
            return false;
        }
        columns.push_back(take_ident());
    } while (accept(TokenKind::Comma));
    if (!expect(TokenKind::RightParen)) {
        return false;
    }
    out = copy(columns);
    return true;
}

}  // namespace vesk::sql::_helpers
