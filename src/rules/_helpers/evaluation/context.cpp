/*
 * Each lazily computed fact of a Context is built from the model query on its first request and
 * stored in its optional member, so later calls in the same evaluation return that stored result
 * without recomputing it.
 */
#include "rules/_helpers/evaluation/context.hpp"

#include "rules/_helpers/evaluation/checks.hpp"

namespace vesk::rules::_helpers::evaluation {

const std::vector<const sql::Query*>& Context::all_queries() {
    if (!all_queries_) {
        all_queries_ = evaluation::all_queries(query);
    }
    return *all_queries_;
}

const std::vector<SelectFacts>& Context::select_facts() {
    if (!select_facts_) {
        select_facts_ = evaluation::select_facts(query);
    }
    return *select_facts_;
}

bool Context::passthrough() {
    if (!passthrough_) {
        passthrough_ = is_passthrough(*this);
    }
    return *passthrough_;
}

}  // namespace vesk::rules::_helpers::evaluation
