// One model evaluation under hostile SQL: any bytes as the query of models/x.sql, with every
// built-in rule selected. Either the parse message for that path, or faults anchored at that
// path with a line and a column of at least 1; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/model.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"

namespace {

constexpr std::string_view path = "models/x.sql";

const vesk::rules::SelectedRuleMap& every_built_in_rule() {
    static const std::vector<vesk::models::RuleMetadata> rules = vesk::rules::catalogue();
    static const vesk::rules::SelectedRuleMap selected = [] {
        vesk::rules::Selection selection;
        for (const vesk::models::RuleMetadata& rule : rules) {
            selection.push_back(&rule);
        }
        return vesk::rules::selected_rule_map(selection);
    }();
    return selected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vesk::models::Model model;
    model.relative_path = path;
    model.query_sql.assign(reinterpret_cast<const char*>(data), size);
    const vesk::models::VeskConfig config;
    const vesk::models::EvaluateRequest request;
    const auto faults =
        vesk::rules::evaluate_model(model, config, every_built_in_rule(), request, {}, false);
    if (!faults) {
        if (!faults.error().starts_with("could not parse models/x.sql for vesk: ")) {
            __builtin_trap();
        }
        return 0;
    }
    for (const vesk::models::Fault& fault : *faults) {
        if (fault.path != path || fault.line < 1 || fault.column < 1) {
            __builtin_trap();
        }
    }
    return 0;
}
