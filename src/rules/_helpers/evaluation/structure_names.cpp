// The descriptive CTE name check: a CTE's name is the reader's only summary of what it holds.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "text/ascii.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

constexpr std::array<std::string_view, 13> generic_names{
    "data",    "rows",    "misc",    "stuff",   "result",    "output",     "things",
    "results", "records", "working", "scratch", "tmp_table", "temp_table",
};

constexpr std::array<std::string_view, 12> scratch_stems{
    "cte", "tmp", "temp", "t", "tbl", "table", "q", "query", "sub", "subquery", "step", "s",
};

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// The name without the ASCII digits that end it.
std::string_view without_number(std::string_view name) {
    while (!name.empty() && is_ascii_digit(name.back())) {
        name.remove_suffix(1);
    }
    return name;
}

bool contains(const auto& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Whether a lower-cased CTE name says nothing about its contents. The first rule that matches
// decides, so an allowed name is never caught by a later pattern.
bool is_meaningless(std::string_view name, const models::VeskConfig& config) {
    if (name == "final" || name == "final_cte") {
        return false;
    }
    if (contains(config.cte_name_whitelist, name)) {
        return false;
    }
    if (name.ends_with("_base")) {
        return false;
    }
    if (contains(generic_names, name) || contains(config.cte_name_denylist, name)) {
        return true;
    }
    if (name == "finalfinal") {
        return true;
    }
    if (name.starts_with("final")) {
        const std::string_view rest = name.substr(5);
        return without_number(rest).empty();  // final12, not final_orders
    }
    const std::string_view stem = without_number(name);
    if (contains(scratch_stems, stem)) {
        return true;
    }
    return (stem.size() == 1 || stem.size() == 2) &&
           std::all_of(stem.begin(), stem.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

// Flags a top-level CTE named like a scratch variable: generic words, cte1, tmp, t2, ab, final3.
// Such names force the reader to open the CTE to learn what it holds.
//   fails:  WITH cte1 AS (SELECT ...)
//   passes: WITH paid_orders AS (SELECT ...)
void descriptive_cte_name(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVS501");
    if (rule == nullptr || context.query.with == nullptr) {
        return;
    }
    for (const sql::Cte& cte : context.query.with->ctes) {
        const std::string name = text::ascii_lowercase(cte.alias.text);
        if (is_meaningless(name, context.config)) {
            context.collector.push(custom_fault_impl(
                context.model, *rule, widen(cte.alias.position),
                text::fill("CTE {} has a meaningless name", text::quoted(name)), std::nullopt));
        }
    }
}

}  // namespace vesk::rules::_helpers::evaluation
