// Queries: the WITH clause, set operations over query bodies, VALUES and TABLE bodies, and the
// clauses that close a query (ORDER BY with WITH FILL and INTERPOLATE, CLUSTER BY, DISTRIBUTE BY,
// SORT BY, LIMIT ... BY, LIMIT, OFFSET, FETCH, locking, SETTINGS).
#include <utility>

#include "sql/_helpers/parser.hpp"

namespace vesk::sql::_helpers {
namespace {

bool at_set_operator(Keyword keyword) {
    return keyword == Keyword::Union || keyword == Keyword::Except || keyword == Keyword::Minus;
}

}  // namespace

const Query* Parser::parse_query() {
    DepthGuard guard(*this, Nesting::Query);
    if (!guard.ok()) {
        return nullptr;
    }
    // Named branches belong to this query's own set operation, not to the queries in its WITH
    // clause or its closing clauses.
    const bool aliased = std::exchange(aliased_operands_, false);
    auto* query = make<Query>(peek().position);
    if (at_keyword(Keyword::With)) {
        if (!parse_with(query->with)) {
            return nullptr;
        }
        // WITH ... INSERT / UPDATE / DELETE / MERGE: a data-changing statement as the body.
        const Token& next = peek();
        if (next.kind == TokenKind::Word &&
            (next.keyword == Keyword::Update || equals_ignoring_case(text_of(next), "INSERT") ||
             equals_ignoring_case(text_of(next), "DELETE") ||
             equals_ignoring_case(text_of(next), "MERGE"))) {
            auto* change = make<DataChange>(next.position);
            if (!capture_tokens(change->tokens)) {
                return nullptr;
            }
            query->body = change;
            return query;
        }
    }
    aliased_operands_ = aliased;
    query->body = parse_set_expression();
    aliased_operands_ = false;
    if (query->body == nullptr) {
        return nullptr;
    }
    QueryOptions options;
    if (at_keyword(Keyword::Order) && at_keyword(Keyword::By, 1)) {
        advance();
        advance();
        if (!parse_order_by_items(query->order_by, true) ||
            (at_keyword(Keyword::Interpolate) && !parse_interpolate(options))) {
            return nullptr;
        }
    }
    // Every later clause starts with a word; most queries end at ")" or the end of the text.
    if (at(TokenKind::Word) &&
        (!parse_distribution(options) || !parse_limit_clauses(*query, options) ||
         !parse_locks(*query) || !parse_settings(options))) {
        return nullptr;
    }
    if (options.interpolate || !options.cluster_by.empty() || !options.distribute_by.empty() ||
        !options.sort_by.empty() || options.limit_by != nullptr || !options.settings.empty()) {
        auto* kept = make_plain<QueryOptions>();
        *kept = options;
        query->options = kept;
    }
    return query;
}

// name [(columns)] [AS [[NOT] MATERIALIZED]] (query), ...: AS may be left out before the
// query, as in WITH c (SELECT ...). A parenthesis of names with AS after it is the column list
// whatever word it begins with: WITH edges (from, to) AS (...).
bool Parser::parse_with(const With*& out) {
    advance();  // WITH
    auto* with = make_plain<With>();
    with->recursive = accept_keyword(Keyword::Recursive);
    List<Cte> ctes(&scratch_);
    do {
        // WITH <expression> AS name, ClickHouse's named values, starts with something other
        // than a CTE's name, or goes on from that name with an operator, a dot or a call.
        const Token& first = peek();
        const bool reserved_word = first.kind == TokenKind::Word && is_reserved(first.keyword) &&
                                   !begins_expression(first.keyword);
        // A reserved word names a CTE where the definition follows: WITH order AS (...).
        const bool keyword_name = reserved_word && cte_definition_follows(1);
        if (!at_name() && !keyword_name) {
            if (reserved_word || at(TokenKind::End)) {
                fail_expected("a CTE name");
                return false;
            }
            refuse_clickhouse("WITH <expression> AS <name>");
            return false;
        }
        if (!at_keyword(Keyword::As, 1) && !at(TokenKind::LeftParen, 1) &&
            !at(TokenKind::Word, 1) && !at(TokenKind::End, 1)) {
            refuse_clickhouse("WITH <expression> AS <name>");
            return false;
        }
        if (cte_columns_at(1)) {
            // name (columns) AS: a column list; name(args) AS and name() AS: a call
            std::size_t ahead = 2;
            while (at_any_name(ahead) && at(TokenKind::Comma, ahead + 1)) {
                ahead += 2;
            }
            if (!at_any_name(ahead) || !at(TokenKind::RightParen, ahead + 1)) {
                refuse_clickhouse("WITH <expression> AS <name>");
                return false;
            }
        }
        Cte cte;
        cte.alias = take_ident();
        if (cte_columns_at(0) && !parse_column_list(cte.columns)) {
            return false;
        }
        if (accept_keyword(Keyword::As)) {
            if (accept_keyword(Keyword::Not)) {
                if (!expect_keyword(Keyword::Materialized)) {
                    return false;
                }
                cte.materialization = Materialization::NotMaterialized;
            } else if (accept_keyword(Keyword::Materialized)) {
                cte.materialization = Materialization::Materialized;
            }
        } else if (!at(TokenKind::LeftParen) || !parenthesis_opens_query()) {
            fail_expected("AS");
            return false;
        }
        cte.query = parse_parenthesized_query();
        if (cte.query == nullptr) {
            return false;
        }
        ctes.push_back(cte);
    } while (accept(TokenKind::Comma));
    with->ctes = copy(ctes);
    out = with;
    return true;
}

// Notes the reserved words that name a CTE anywhere in the statement being read, the first time
// a reserved word stands where a relation starts, so that whether it is a table name does not
// hang on where in the text its CTE stands (render writes some clauses in another order than
// they were written). A word counts after WITH, RECURSIVE or "," when AS and "(", MATERIALIZED
// or NOT follow it, or "(" and a query's first word, or a column list and then AS or "(".
void Parser::note_keyword_ctes() {
    cte_keywords_noted_ = true;
    int depth = 0;
    for (std::size_t at_token = statement_start_ + 1; at_token < tokens_.size(); ++at_token) {
        const Token& before = tokens_[at_token - 1];
        if (before.kind == TokenKind::LeftParen) {
            ++depth;
        } else if (before.kind == TokenKind::RightParen) {
            --depth;
        } else if ((before.kind == TokenKind::Semicolon && depth <= 0) ||
                   before.kind == TokenKind::End) {
            return;
        }
        const bool after_list_or_with =
            before.kind == TokenKind::Comma ||
            (before.kind == TokenKind::Word &&
             (before.keyword == Keyword::With || before.keyword == Keyword::Recursive));
        const Token& word = tokens_[at_token];
        if (!after_list_or_with || word.kind != TokenKind::Word || !is_reserved(word.keyword) ||
            begins_expression(word.keyword)) {
            continue;
        }
        std::size_t next = at_token + 1;
        auto kind_at = [&](std::size_t index) {
            return index < tokens_.size() ? tokens_[index].kind : TokenKind::End;
        };
        auto keyword_at = [&](std::size_t index, Keyword keyword) {
            return kind_at(index) == TokenKind::Word && tokens_[index].keyword == keyword;
        };
        auto name_at = [&](std::size_t index) {
            const TokenKind kind = kind_at(index);
            return kind == TokenKind::Word || kind == TokenKind::QuotedIdentifier ||
                   kind == TokenKind::BacktickIdentifier || kind == TokenKind::BracketIdentifier;
        };
        bool defined = false;
        if (kind_at(next) == TokenKind::LeftParen) {
            const std::size_t inside = next + 1;
            defined = kind_at(inside) == TokenKind::LeftParen ||
                      keyword_at(inside, Keyword::Select) || keyword_at(inside, Keyword::With) ||
                      keyword_at(inside, Keyword::Values) || keyword_at(inside, Keyword::From);
            if (!defined) {
                // (columns) then AS or "("
                next = inside;
                while (name_at(next) && kind_at(next + 1) == TokenKind::Comma) {
                    next += 2;
                }
                if (!name_at(next) || kind_at(next + 1) != TokenKind::RightParen) {
                    continue;
                }
                next += 2;
                defined = kind_at(next) == TokenKind::LeftParen;
            }
        }
        defined = defined ||
                  (keyword_at(next, Keyword::As) && (kind_at(next + 1) == TokenKind::LeftParen ||
                                                     keyword_at(next + 1, Keyword::Materialized) ||
                                                     keyword_at(next + 1, Keyword::Not)));
        if (defined) {
            cte_keywords_.set(static_cast<std::size_t>(word.keyword));
        }
    }
}

// Whether what starts at `ahead` goes on from a CTE's name to its definition: an optional
// column list, then AS followed by "(", MATERIALIZED or NOT, or a parenthesized query.
bool Parser::cte_definition_follows(std::size_t ahead) const {
    if (cte_columns_at(ahead)) {
        ++ahead;
        while (at_any_name(ahead) && at(TokenKind::Comma, ahead + 1)) {
            ahead += 2;
        }
        if (!at_any_name(ahead) || !at(TokenKind::RightParen, ahead + 1)) {
            return false;
        }
        ahead += 2;
    }
    if (at(TokenKind::LeftParen, ahead)) {
        return parenthesis_opens_query(ahead);
    }
    return at_keyword(Keyword::As, ahead) &&
           (at(TokenKind::LeftParen, ahead + 1) || at_keyword(Keyword::Materialized, ahead + 1) ||
            at_keyword(Keyword::Not, ahead + 1));
}

bool Parser::cte_columns_at(std::size_t ahead) const {
    if (!at(TokenKind::LeftParen, ahead)) {
        return false;
    }
    if (!parenthesis_opens_query(ahead)) {
        return true;
    }
    // (from, to) AS, (values) AS: names only, then AS.
    ++ahead;
    while (at_any_name(ahead) && at(TokenKind::Comma, ahead + 1)) {
        ahead += 2;
    }
    return at_any_name(ahead) && at(TokenKind::RightParen, ahead + 1) &&
           at_keyword(Keyword::As, ahead + 2);
}

const Query* Parser::parse_parenthesized_query() {
    if (!expect(TokenKind::LeftParen)) {
        return nullptr;
    }
    const Query* query = parse_query();
    if (query == nullptr || !expect(TokenKind::RightParen)) {
        return nullptr;
    }
    return query;
}

// UNION / EXCEPT / MINUS chains, left-deep; each operand is an INTERSECT chain.
const Node* Parser::parse_set_expression() {
    const Node* left = parse_set_term();
    while (left != nullptr) {
        const std::size_t side = set_side_length();
        const Token& token = peek(side);
        if (token.kind != TokenKind::Word || !at_set_operator(token.keyword)) {
            break;
        }
        auto* operation = make<SetOperation>(left->position);
        if (!parse_set_operator(*operation)) {
            return nullptr;
        }
        operation->left = left;
        operation->right = parse_set_term();
        if (operation->right == nullptr) {
            return nullptr;
        }
        left = operation;
    }
    return left;
}

const Node* Parser::parse_set_term() {
    const Node* left = parse_query_primary();
    while (left != nullptr && at_keyword(Keyword::Intersect, set_side_length())) {
        auto* operation = make<SetOperation>(left->position);
        if (!parse_set_operator(*operation)) {
            return nullptr;
        }
        operation->left = left;
        operation->right = parse_query_primary();
        if (operation->right == nullptr) {
            return nullptr;
        }
        left = operation;
    }
    return left;
}

// FULL [OUTER], LEFT [OUTER] or INNER right before UNION, INTERSECT or EXCEPT: the number of
// words it takes, 0 where no such operator follows. Anywhere else these words begin a join.
std::size_t Parser::set_side_length(std::size_t ahead) const {
    std::size_t words = 0;
    if (at_keyword(Keyword::Full, ahead) || at_keyword(Keyword::Left, ahead)) {
        words = at_keyword(Keyword::Outer, ahead + 1) ? 2 : 1;
    } else if (at_keyword(Keyword::Inner, ahead)) {
        words = 1;
    } else {
        return 0;
    }
    const std::size_t op = ahead + words;
    return at_keyword(Keyword::Union, op) || at_keyword(Keyword::Intersect, op) ||
                   at_keyword(Keyword::Except, op)
               ? words
               : 0;
}

// A set operator, with or without its side, at the token `ahead`.
bool Parser::at_set_operator_with_side(std::size_t ahead) const {
    const Token& token = peek(ahead + set_side_length(ahead));
    return token.kind == TokenKind::Word &&
           (at_set_operator(token.keyword) || token.keyword == Keyword::Intersect);
}

// A parenthesized query at `ahead` named [AS] alias, with a set operator after it: the first
// branch of a set operation whose branches are named.
bool Parser::aliased_operand_follows(std::size_t ahead) const {
    if (!at(TokenKind::LeftParen, ahead) || !parenthesis_opens_query(ahead)) {
        return false;
    }
    std::size_t after = after_parentheses(ahead);
    if (at_keyword(Keyword::As, after)) {
        ++after;
        if (!at_any_name(after)) {
            return false;
        }
    } else if (!at_name(after)) {
        return false;
    }
    return at_set_operator_with_side(after + 1);
}

// The token right after the parenthesized group that opens at `ahead`, or End when the group
// does not close.
std::size_t Parser::after_parentheses(std::size_t ahead) const {
    int depth = 0;
    do {
        const TokenKind kind = peek(ahead).kind;
        if (kind == TokenKind::End) {
            return ahead;
        }
        depth += kind == TokenKind::LeftParen ? 1 : kind == TokenKind::RightParen ? -1 : 0;
        ++ahead;
    } while (depth > 0);
    return ahead;
}

// [side] operator [ALL | DISTINCT] [BY NAME | CORRESPONDING [BY (columns)]], the side and the
// operator already checked.
bool Parser::parse_set_operator(SetOperation& operation) {
    if (set_side_length() > 0) {
        operation.side = at_keyword(Keyword::Full)   ? SetSide::Full
                         : at_keyword(Keyword::Left) ? SetSide::Left
                                                     : SetSide::Inner;
        advance();
        operation.outer = accept_keyword(Keyword::Outer);
    }
    const Keyword keyword = peek().keyword;
    advance();
    operation.op = keyword == Keyword::Union       ? SetOperator::Union
                   : keyword == Keyword::Except    ? SetOperator::Except
                   : keyword == Keyword::Intersect ? SetOperator::Intersect
                                                   : SetOperator::Minus;
    operation.quantifier = parse_set_quantifier();
    const bool by_name = operation.quantifier == SetQuantifier::ByName ||
                         operation.quantifier == SetQuantifier::AllByName ||
                         operation.quantifier == SetQuantifier::DistinctByName;
    if (by_name || !at_word("CORRESPONDING")) {
        return true;
    }
    advance();
    operation.corresponding = true;
    if (at_keyword(Keyword::By) && at(TokenKind::LeftParen, 1)) {
        advance();
        return parse_column_list(operation.corresponding_by);
    }
    return true;
}

SetQuantifier Parser::parse_set_quantifier() {
    SetQuantifier quantifier = SetQuantifier::None;
    if (accept_keyword(Keyword::All)) {
        quantifier = SetQuantifier::All;
    } else if (accept_keyword(Keyword::Distinct)) {
        quantifier = SetQuantifier::Distinct;
    }
    if (at_keyword(Keyword::By) && at_keyword(Keyword::Name, 1)) {
        advance();
        advance();
        quantifier = quantifier == SetQuantifier::All        ? SetQuantifier::AllByName
                     : quantifier == SetQuantifier::Distinct ? SetQuantifier::DistinctByName
                                                             : SetQuantifier::ByName;
    }
    return quantifier;
}

const Node* Parser::parse_query_primary() {
    // Only the branches right inside such a derived table may be named, not the branches of the
    // queries nested in them.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{aliased_operands_, std::exchange(aliased_operands_, false)};
    const bool aliased = restore.value;
    const Token& first = peek();
    if (at_keyword(Keyword::Select) || at_keyword(Keyword::From)) {
        return parse_select();
    }
    if (first.kind == TokenKind::LeftParen) {
        auto* parenthesized = make<ParenthesizedQuery>(first.position);
        parenthesized->query = parse_parenthesized_query();
        if (parenthesized->query == nullptr) {
            return nullptr;
        }
        if (aliased && accept_keyword(Keyword::As)) {
            if (!at_any_name()) {
                return fail_expected("an alias");
            }
            parenthesized->alias = take_ident();
        } else if (aliased && at_name() &&
                   (at(TokenKind::RightParen, 1) || at_set_operator_with_side(1))) {
            parenthesized->alias = take_ident();
        }
        return parenthesized;
    }
    if (at_keyword(Keyword::Values)) {
        return parse_values();
    }
    if (at_keyword(Keyword::Table) && at_name(1)) {
        advance();
        auto* table = make<TableBody>(first.position);
        List<Ident> name(&scratch_);
        if (!parse_name(name)) {
            return nullptr;
        }
        table->name = copy(name);
        return table;
    }
    return fail_expected("a query");
}

const Node* Parser::parse_values() {
    auto* values = make<Values>(peek().position);
    advance();  // VALUES
    List<const Node*> rows(&scratch_);
    do {
        const Token& start = peek();
        auto* row = make<Tuple>(start.position);
        row->row_keyword = accept_keyword(Keyword::Row);
        if (!expect(TokenKind::LeftParen)) {
            return nullptr;
        }
        List<const Node*> items(&scratch_);
        if (!at(TokenKind::RightParen) && parse_expr_list(items) == nullptr) {
            return nullptr;
        }
        if (!expect(TokenKind::RightParen)) {
            return nullptr;
        }
        row->items = copy(items);
        rows.push_back(row);
    } while (accept(TokenKind::Comma));
    values->rows = copy(rows);
    return values;
}

// Items of ORDER BY (or SORT BY). At the level of a query an item may also be ALL, every column
// of the projection, and take WITH FILL.
bool Parser::parse_order_by_items(std::span<const OrderItem>& out, bool query_level) {
    List<OrderItem> items(&scratch_);
    do {
        OrderItem item;
        if (query_level && at_keyword(Keyword::All) && !at(TokenKind::Dot, 1)) {
            advance();
            item.all = true;
        } else {
            item.expr = parse_expr();
            if (item.expr == nullptr) {
                return false;
            }
        }
        if (accept_keyword(Keyword::Asc)) {
            item.direction = OrderDirection::Asc;
        } else if (accept_keyword(Keyword::Desc)) {
            item.direction = OrderDirection::Desc;
        }
        if (at_keyword(Keyword::Nulls) &&
            (at_keyword(Keyword::First, 1) || at_keyword(Keyword::Last, 1))) {
            advance();
            item.nulls = at_keyword(Keyword::First) ? NullsOrder::First : NullsOrder::Last;
            advance();
        }
        if (query_level && at_keyword(Keyword::With) && at_keyword(Keyword::Fill, 1) &&
            !parse_with_fill(item)) {
            return false;
        }
        items.push_back(item);
    } while (accept(TokenKind::Comma));
    out = copy(items);
    return true;
}

// WITH FILL [FROM expr] [TO expr] [STEP expr]
bool Parser::parse_with_fill(OrderItem& item) {
    advance();  // WITH
    advance();  // FILL
    auto* fill = make_plain<OrderFill>();
    auto bound = [&](bool present, const Node*& out) {
        if (!present) {
            return true;
        }
        advance();
        out = parse_expr();
        return out != nullptr;
    };
    if (!bound(at_keyword(Keyword::From), fill->from) ||
        !bound(at_keyword(Keyword::To), fill->to) ||
        !bound(at_keyword(Keyword::Step), fill->step)) {
        return false;
    }
    item.fill = fill;
    return true;
}

// INTERPOLATE [(column [AS expr], ...)] after the items of ORDER BY.
bool Parser::parse_interpolate(QueryOptions& options) {
    advance();  // INTERPOLATE
    options.interpolate = true;
    if (!accept(TokenKind::LeftParen)) {
        return true;
    }
    List<Interpolation> items(&scratch_);
    while (!at(TokenKind::RightParen)) {
        if (!items.empty() && !expect(TokenKind::Comma)) {
            return false;
        }
        if (!at_any_name()) {
            fail_expected("a column name");
            return false;
        }
        Interpolation item;
        item.column = take_ident();
        if (accept_keyword(Keyword::As)) {
            item.expr = parse_expr();
            if (item.expr == nullptr) {
                return false;
            }
        }
        items.push_back(item);
    }
    advance();  // )
    options.interpolations = copy(items);
    return true;
}

// [CLUSTER BY expr, ...] [DISTRIBUTE BY expr, ...] [SORT BY item, ...], in this order.
bool Parser::parse_distribution(QueryOptions& options) {
    auto clause_at = [&](Keyword keyword) {
        if (!at_keyword(keyword) || !at_keyword(Keyword::By, 1)) {
            return false;
        }
        advance();
        advance();
        return true;
    };
    if (!at_keyword(Keyword::By, 1)) {
        return true;
    }
    if (clause_at(Keyword::Cluster) && !parse_expressions(options.cluster_by)) {
        return false;
    }
    if (clause_at(Keyword::Distribute) && !parse_expressions(options.distribute_by)) {
        return false;
    }
    return !clause_at(Keyword::Sort) || parse_order_by_items(options.sort_by);
}

// LIMIT, OFFSET and FETCH, each at most once, in any order, and one LIMIT ... BY before them.
bool Parser::parse_limit_clauses(Query& query, QueryOptions& options) {
    bool seen_limit = false;
    bool seen_offset = false;
    bool seen_fetch = false;
    auto offset_rows = [&]() {
        if (accept_keyword(Keyword::Row)) {
            query.offset_rows = OffsetRows::Row;
        } else if (accept_keyword(Keyword::Rows)) {
            query.offset_rows = OffsetRows::Rows;
        }
    };
    while (true) {
        if (!seen_limit && at_keyword(Keyword::Limit)) {
            advance();
            if (accept_keyword(Keyword::All)) {
                seen_limit = true;
                query.limit_all = true;
                continue;
            }
            const Node* count = parse_expr();
            if (count == nullptr) {
                return false;
            }
            const Node* offset = nullptr;
            bool offset_comma = false;
            if (!seen_offset && accept(TokenKind::Comma)) {
                // LIMIT offset, count
                offset = count;
                offset_comma = true;
                count = parse_expr();
            } else if (!seen_offset && accept_keyword(Keyword::Offset)) {
                offset = parse_expr();
            }
            if (failed()) {
                return false;
            }
            if (options.limit_by == nullptr && !seen_offset && accept_keyword(Keyword::By)) {
                // LIMIT count BY expr, ...: the first rows of each group; a plain LIMIT may follow.
                auto* limit_by = make_plain<LimitBy>();
                limit_by->count = count;
                limit_by->offset = offset;
                limit_by->offset_comma = offset_comma;
                if (!parse_expressions(limit_by->by)) {
                    return false;
                }
                options.limit_by = limit_by;
                continue;
            }
            seen_limit = true;
            query.limit = count;
            if (offset != nullptr) {
                seen_offset = true;
                query.offset = offset;
                query.limit_offset_comma = offset_comma;
                if (!offset_comma) {
                    offset_rows();
                }
            }
            continue;
        }
        if (!seen_offset && at_keyword(Keyword::Offset)) {
            advance();
            seen_offset = true;
            query.offset = parse_expr();
            if (query.offset == nullptr) {
                return false;
            }
            offset_rows();
            continue;
        }
        if (!seen_fetch && at_keyword(Keyword::Fetch)) {
            advance();
            seen_fetch = true;
            auto* fetch = make_plain<Fetch>();
            if (accept_keyword(Keyword::Next)) {
                fetch->next = true;
            } else if (!accept_keyword(Keyword::First)) {
                fail_expected("FIRST or NEXT");
                return false;
            }
            if (!at_keyword(Keyword::Row) && !at_keyword(Keyword::Rows)) {
                fetch->count = parse_expr();
                if (fetch->count == nullptr) {
                    return false;
                }
                fetch->percent = accept_keyword(Keyword::Percent);
            }
            if (accept_keyword(Keyword::Row)) {
                fetch->rows = false;
            } else if (!expect_keyword(Keyword::Rows)) {
                return false;
            }
            if (at_keyword(Keyword::With) && at_keyword(Keyword::Ties, 1)) {
                advance();
                advance();
                fetch->with_ties = true;
            } else if (!expect_keyword(Keyword::Only)) {
                return false;
            }
            query.fetch = fetch;
            continue;
        }
        return true;
    }
}

// SETTINGS name = value, ...
bool Parser::parse_settings(QueryOptions& options) {
    if (!at_keyword(Keyword::Settings) || !at_any_name(1) || !at(TokenKind::Equal, 2)) {
        return true;
    }
    advance();
    List<Setting> settings(&scratch_);
    do {
        if (!at_any_name()) {
            fail_expected("a setting name");
            return false;
        }
        Setting setting;
        setting.name = take_ident();
        if (!expect(TokenKind::Equal)) {
            return false;
        }
        setting.value = parse_expr();
        if (setting.value == nullptr) {
            return false;
        }
        settings.push_back(setting);
    } while (accept(TokenKind::Comma));
    options.settings = copy(settings);
    return true;
}

// FOR UPDATE | NO KEY UPDATE | SHARE | KEY SHARE [OF name, ...] [NOWAIT | SKIP LOCKED], repeated.
bool Parser::parse_locks(Query& query) {
    List<Lock> locks(&scratch_);
    while (at_keyword(Keyword::For)) {
        advance();
        Lock lock;
        if (accept_keyword(Keyword::Update)) {
            lock.strength = LockStrength::Update;
        } else if (accept_keyword(Keyword::Share)) {
            lock.strength = LockStrength::Share;
        } else if (at_keyword(Keyword::No) && at_keyword(Keyword::Key, 1) &&
                   at_keyword(Keyword::Update, 2)) {
            advance();
            advance();
            advance();
            lock.strength = LockStrength::NoKeyUpdate;
        } else if (at_keyword(Keyword::Key) && at_keyword(Keyword::Share, 1)) {
            advance();
            advance();
            lock.strength = LockStrength::KeyShare;
        } else {
            fail_expected("UPDATE or SHARE");
            return false;
        }
        if (accept_keyword(Keyword::Of)) {
            List<Name> tables(&scratch_);
            do {
                List<Ident> name(&scratch_);
                if (!at_any_name()) {
                    fail_expected("a table name");
                    return false;
                }
                if (!parse_name(name)) {
                    return false;
                }
                tables.push_back(copy(name));
            } while (accept(TokenKind::Comma));
            lock.of = copy(tables);
        }
        if (accept_keyword(Keyword::Nowait)) {
            lock.wait = LockWait::NoWait;
        } else if (at_keyword(Keyword::Skip) && at_keyword(Keyword::Locked, 1)) {
            advance();
            advance();
            lock.wait = LockWait::SkipLocked;
        }
        locks.push_back(lock);
    }
    query.locks = copy(locks);
    return true;
}

}  // namespace vesk::sql::_helpers
