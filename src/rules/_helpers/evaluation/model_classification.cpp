// The split of a model's top-level CTEs into dependency imports and logical CTEs. A CTE's
// calls come from the rendering of its whole query (its own WITH, ORDER BY and LIMIT
// included), the model's from its raw text, so the two may spell one call differently.
#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"

namespace vesk::rules::_helpers::evaluation {

ModelClassification classify_model(const sql::Query& query, std::string_view query_sql) {
    ModelClassification model;
    model.calls = dependency_calls(query_sql);
    if (query.with == nullptr) {
        return model;
    }
    bool logical_seen = false;
    for (const sql::Cte& cte : query.with->ctes) {
        CteClassification classified;
        classified.name = std::string(cte.alias.text);
        classified.position = widen(cte.alias.position);
        std::vector<std::string> calls;
        if (cte.query != nullptr) {
            calls = dependency_calls(sql::render(*cte.query));
            classified.clean_import = dependency_import(*cte.query);
        }
        if (calls.empty()) {
            classified.kind = LogicalCte{};
            logical_seen = true;
        } else {
            DependencyCte dependency;
            if (calls.size() > 1) {
                dependency.rejections.push_back(ImportRejection::MultipleDependencies);
            }
            if (logical_seen) {
                dependency.rejections.push_back(ImportRejection::AfterLogical);
            }
            if (!classified.clean_import) {
                dependency.rejections.push_back(ImportRejection::NotPlainImport);
            }
            dependency.calls = std::move(calls);
            classified.kind = std::move(dependency);
        }
        model.ctes.push_back(std::move(classified));
    }
    return model;
}

}  // namespace vesk::rules::_helpers::evaluation
