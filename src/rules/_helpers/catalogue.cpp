#include "rules/_helpers/catalogue.hpp"

#include <algorithm>

#include "rules/_helpers/catalogue_table.hpp"
#include "text/fill.hpp"

namespace vesk::rules::_helpers {

std::vector<models::RuleMetadata> catalogue() {
    std::vector<models::RuleMetadata> rules;
    rules.reserve(catalogue_rows.size());
    for (const CatalogueRow& row : catalogue_rows) {
        models::RuleMetadata& rule = rules.emplace_back();
        rule.code = row.code;
        rule.family = row.family;
        rule.slug = row.slug;
        rule.message = row.message;
        if (row.guidance == nullptr) {
            rule.remediation = row.remediation;
        } else {
            models::RuleGuidance guidance{
                .good_example = std::string(row.guidance->good_example),
                .anti_tautology = std::string(row.guidance->anti_tautology),
                .mutation_check = std::string(row.guidance->mutation_check),
            };
            rule.remediation = text::fill("{}\n\n{}\n\n{}\n\n{}", row.remediation,
                                          guidance.good_example, guidance.anti_tautology,
                                          guidance.mutation_check);
            rule.guidance = std::move(guidance);
        }
        rule.implementation_fingerprint = builtin_implementation_fingerprint;
        rule.enabled_by_default = true;
        rule.project_wide = row.project_wide;
        rule.custom = false;
    }
    // The table is kept in code order (checked where it is declared), so no sort is needed.
    return rules;
}

}  // namespace vesk::rules::_helpers
