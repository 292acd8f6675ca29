// Which queries of a model are looked at. Set operations are left-deep without limit, so the
// collection keeps its own stack of pending work instead of recursing, and takes the queries
// in the same order a depth-first recursion would.
#include <vector>

#include "rules/_helpers/evaluation/query_facts.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// A query to append with what lies below it, or a body whose parenthesized branches to add.
struct Pending {
    const sql::Node* node;
    bool is_query;
};

void collect(Pending first, std::vector<const sql::Query*>& out) {
    std::vector<Pending> pending{first};
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.node == nullptr) {
            continue;
        }
        if (next.is_query) {
            const auto& query = static_cast<const sql::Query&>(*next.node);
            out.push_back(&query);
            // Pushed in reverse: the CTEs in WITH order come first, then the body.
            pending.push_back({query.body, false});
            if (query.with != nullptr) {
                for (auto cte = query.with->ctes.rbegin(); cte != query.with->ctes.rend(); ++cte) {
                    pending.push_back({cte->query, true});
                }
            }
        } else if (const auto* operation = sql::node_cast<sql::SetOperation>(next.node)) {
            pending.push_back({operation->right, false});
            pending.push_back({operation->left, false});
        } else if (const auto* parenthesized = sql::node_cast<sql::ParenthesizedQuery>(next.node)) {
            pending.push_back({parenthesized->query, true});
        }
    }
}

}  // namespace

std::vector<const sql::Query*> all_queries(const sql::Query& query) {
    std::vector<const sql::Query*> out;
    collect_query(query, out);
    return out;
}

void collect_query(const sql::Query& query, std::vector<const sql::Query*>& out) {
    collect({&query, true}, out);
}

void collect_set_expr(const sql::Node& body, std::vector<const sql::Query*>& out) {
    collect({&body, false}, out);
}

const sql::Select* root_select(const sql::Query& query) {
    return sql::node_cast<sql::Select>(query.body);
}

}  // namespace vesk::rules::_helpers::evaluation
