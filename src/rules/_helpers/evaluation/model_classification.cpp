// The split of a model's top-level CTEs into dependency imports and logical CTEs. A CTE's
// calls come from the rendering of its whole query (its own WITH, ORDER BY and LIMIT
// included), the model's from its raw text, so the two may spell one call differently.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "rules/_helpers/evaluation/query_facts.hpp"
#include "sql/main.hpp"
#include "text/ascii.hpp"

namespace vesk::rules::_helpers::evaluation {
namespace {

// Whether `text` starts with `lower` (lower-case ASCII) in any letter case.
bool starts_with_folded(std::string_view text, std::string_view lower) {
    return text.size() >= lower.size() &&
           std::ranges::equal(text.substr(0, lower.size()), lower,
                              [](char a, char b) { return text::ascii_lower(a) == b; });
}

// The lines (1-based, ascending, repeats kept) on which "__ref" or "__source" starts, in any
// letter case, as the tokenizer counts lines: one per line feed.
std::vector<std::uint32_t> mention_lines(std::string_view text) {
    std::vector<std::uint32_t> lines;
    std::uint32_t line = 1;
    std::size_t counted = 0;
    for (std::size_t at = text.find("__"); at != std::string_view::npos;
         at = text.find("__", at + 1)) {
        const std::string_view rest = text.substr(at + 2);
        if (starts_with_folded(rest, "ref") || starts_with_folded(rest, "source")) {
            line += static_cast<std::uint32_t>(
                std::count(text.data() + counted, text.data() + at, '\n'));
            counted = at;
            lines.push_back(line);
        }
    }
    return lines;
}

// A CTE's query can render a dependency call only when its own text holds a dependency name:
// rendering keeps names and literals as written and drops comments, so it never makes one. Its
// text lies between its alias and the next CTE's alias (the last one's, before the body), so
// it is enough that one of those lines mentions a name.
bool may_call(std::span<const std::uint32_t> mentions, std::uint32_t first_line,
              std::uint32_t last_line) {
    const auto found = std::ranges::lower_bound(mentions, first_line);
    return found != mentions.end() && *found <= last_line;
}

}  // namespace

ModelClassification classify_model(const sql::Query& query, std::string_view query_sql,
                                   CteRendering rendering) {
    ModelClassification model;
    model.calls = dependency_calls(query_sql);
    if (query.with == nullptr) {
        return model;
    }
    const std::vector<std::uint32_t> mentions =
        rendering == CteRendering::Every ? std::vector<std::uint32_t>() : mention_lines(query_sql);
    const std::span<const sql::Cte> ctes = query.with->ctes;
    bool logical_seen = false;
    for (std::size_t i = 0; i < ctes.size(); ++i) {
        const sql::Cte& cte = ctes[i];
        CteClassification classified;
        classified.name = std::string(cte.alias.text);
        classified.position = widen(cte.alias.position);
        std::vector<std::string> calls;
        if (cte.query != nullptr) {
            std::uint32_t last_line = std::numeric_limits<std::uint32_t>::max();
            if (i + 1 < ctes.size()) {
                last_line = ctes[i + 1].alias.position.line;
            } else if (query.body != nullptr && query.body->position.line != 0) {
                last_line = query.body->position.line;
            }
            if (rendering == CteRendering::Every ||
                may_call(mentions, cte.alias.position.line, last_line)) {
                calls = dependency_calls(sql::render(*cte.query));
            }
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
