// The two star checks: SELECT * outside dependency import CTEs, and star branches of positional
// set operations. Set operations chain without limit (S1 UNION ALL S2 UNION ALL ...), so every
// walk over them keeps its own stack and each branch's answer is computed once.
#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glob/main.hpp"
#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/query_facts.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

constexpr std::string_view allowed_star_remediation =
    "SELECT *, a, b mixes a passthrough star with derived columns. The * exemption permits a "
    "lone SELECT * only. Move a and b into an earlier CTE so they are computed upstream, leaving "
    "the final select a pure SELECT *. If you need those columns in the output, drop the * "
    "exemption and enumerate every column explicitly.";

bool has_wildcard(const sql::Select& select) {
    return std::any_of(select.projection.begin(), select.projection.end(),
                       [](const sql::SelectItem& item) {
                           return item.kind == sql::SelectItemKind::Wildcard ||
                                  item.kind == sql::SelectItemKind::QualifiedWildcard;
                       });
}

bool is_by_name(sql::SetQuantifier quantifier) {
    return quantifier == sql::SetQuantifier::ByName ||
           quantifier == sql::SetQuantifier::AllByName ||
           quantifier == sql::SetQuantifier::DistinctByName;
}

// The stars of the root SELECTs of the clean import CTEs: those pass whatever is allowed.
std::set<Position> exempt_stars(const Context& context) {
    std::set<Position> exempt;
    const std::span<const sql::Cte> ctes =
        context.query.with == nullptr ? std::span<const sql::Cte>{} : context.query.with->ctes;
    for (std::size_t i = 0; i < ctes.size() && i < context.classification.ctes.size(); ++i) {
        if (!context.classification.ctes[i].clean_import) {
            continue;
        }
        for (const sql::Query* query : all_queries(*ctes[i].query)) {
            if (const sql::Select* select = root_select(*query)) {
                for (const Position star : stars_in_select(*select)) {
                    exempt.insert(star);
                }
            }
        }
    }
    return exempt;
}

// Whether a branch of a set operation brings a star, remembered per node. A plain SELECT brings
// its wildcard items; a parenthesized query brings the stars of the root SELECTs among its
// collected queries; a set operation brings what either branch brings.
class StarBranches {
  public:
    bool has_star(const sql::Node* body) {
        if (const auto found = branch_.find(body); found != branch_.end()) {
            return found->second;
        }
        // Post-order with an explicit stack: a node is decided once both its branches are.
        std::vector<std::pair<const sql::Node*, bool>> pending{{body, false}};
        while (!pending.empty()) {
            const auto [node, branches_done] = pending.back();
            pending.pop_back();
            if (branch_.contains(node)) {
                continue;
            }
            const auto* operation = sql::node_cast<sql::SetOperation>(node);
            if (operation == nullptr) {
                branch_.emplace(node, leaf_has_star(node));
            } else if (branches_done) {
                branch_.emplace(node, branch_.at(operation->left) || branch_.at(operation->right));
            } else {
                pending.emplace_back(node, true);
                pending.emplace_back(operation->right, false);
                pending.emplace_back(operation->left, false);
            }
        }
        return branch_.at(body);
    }

  private:
    bool leaf_has_star(const sql::Node* body) {
        if (const auto* select = sql::node_cast<sql::Select>(body)) {
            return has_wildcard(*select);
        }
        if (const auto* parenthesized = sql::node_cast<sql::ParenthesizedQuery>(body)) {
            return collected_star(*parenthesized->query);
        }
        return false;  // VALUES, TABLE, a data-changing body
    }

    // Whether some root SELECT among the query's collected queries has a wildcard item.
    bool collected_star(const sql::Query& query) {
        if (const auto found = collected_.find(&query); found != collected_.end()) {
            return found->second;
        }
        bool star = false;
        for (const sql::Query* collected : all_queries(query)) {
            const sql::Select* select = root_select(*collected);
            if (select != nullptr && has_wildcard(*select)) {
                star = true;
                break;
            }
        }
        collected_.emplace(&query, star);
        return star;
    }

    std::unordered_map<const sql::Node*, bool> branch_;
    std::unordered_map<const sql::Query*, bool> collected_;
};

}  // namespace

// Flags SELECT * outside dependency import CTEs. Where the configuration allows stars for the
// model's path, a lone SELECT * passes and a star next to other columns still fails, with a
// remediation that says so. Enumerated columns keep a model's output stable when its inputs
// change.
//   fails:  WITH o AS (...), paid AS (SELECT * FROM o WHERE paid) SELECT id FROM paid
//   passes: WITH orders AS (SELECT * FROM __ref('orders')) SELECT id FROM orders
std::expected<void, std::string> select_star_discipline(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS201");
    if (rule == nullptr) {
        return {};
    }
    std::vector<std::string> patterns;
    for (const models::SelectStarAllow& allowance : context.config.select_star_allow) {
        patterns.insert(patterns.end(), allowance.paths.begin(), allowance.paths.end());
    }
    auto allowances = glob::GlobSet::compile(patterns, glob::Options::defaults());
    if (!allowances) {
        return std::unexpected(allowances.error().message());
    }
    const bool allowed = allowances->is_match(context.model.relative_path);
    const std::set<Position> exempt = exempt_stars(context);

    for (const sql::Query* query : context.all_queries()) {
        const sql::Select* select = root_select(*query);
        if (select == nullptr) {
            continue;
        }
        for (const Position star : stars_in_select(*select)) {
            if (exempt.contains(star)) {
                continue;
            }
            if (!allowed) {
                context.collector.push(fault(*rule, context.model, star));
            } else if (select->projection.size() != 1) {
                context.collector.push(custom_fault_impl(context.model, *rule, star, rule->message,
                                                         std::string(allowed_star_remediation)));
            }
        }
    }
    return {};
}

// Flags a positional set operation (UNION, EXCEPT, INTERSECT without BY NAME) with a star in a
// branch: stars line columns up by position, so a column added upstream silently shifts them.
// Each set operation is reported once each time it is reached.
//   fails:  SELECT * FROM a UNION ALL SELECT * FROM b
//   passes: SELECT * FROM a UNION ALL BY NAME SELECT * FROM b
void set_operation_star(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS202");
    if (rule == nullptr) {
        return;
    }
    StarBranches branches;
    std::vector<const sql::Node*> pending;
    for (const sql::Query* query : context.all_queries()) {
        // Depth first, left branch before right, as a recursive visit would go.
        pending.push_back(query->body);
        while (!pending.empty()) {
            const sql::Node* body = pending.back();
            pending.pop_back();
            if (const auto* parenthesized = sql::node_cast<sql::ParenthesizedQuery>(body)) {
                pending.push_back(parenthesized->query->body);
            } else if (const auto* operation = sql::node_cast<sql::SetOperation>(body)) {
                if (!is_by_name(operation->quantifier) &&
                    (branches.has_star(operation->left) || branches.has_star(operation->right))) {
                    context.collector.push(fault(*rule, context.model, std::nullopt));
                }
                pending.push_back(operation->right);
                pending.push_back(operation->left);
            }
        }
    }
}

}  // namespace vesk::rules::_helpers::evaluation
