// The name, layer, reference, join and column-name checks under hostile models: any bytes as the
// model name, its path and its SQL, the name reused as a model reference, a source reference and
// a column. The first two bytes give the lengths of the name and the path; the rest is the SQL.
// Every rule of those checks is selected. The answer is a parse message for that path, or faults
// at that path, of a selected rule, at line and column 1 or more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/config.hpp"
#include "models/evaluate_request.hpp"
#include "models/model.hpp"
#include "rules/main.hpp"
#include "rules/models.hpp"

using namespace vesk;

namespace {

constexpr std::string_view checked_codes[] = {
    "VTRVS401", "VTRVL001", "VTRVL101", "VTRVR001", "VTRVR002", "VTRVR201", "VTRVR301",
    "VTRVR401", "VTRVJ001", "VTRVJ101", "VTRVJ002", "VTRVN001", "VTRVN002", "VTRVN003",
};

struct Rules {
    Rules() {
        for (const models::RuleMetadata& rule : all) {
            if (std::ranges::find(checked_codes, rule.code) != std::end(checked_codes)) {
                selection.push_back(&rule);
            }
        }
        selected = rules::selected_rule_map(selection);
    }
    std::vector<models::RuleMetadata> all = rules::catalogue();
    rules::Selection selection;
    rules::SelectedRuleMap selected;
};

std::string_view take(std::string_view& rest, std::size_t size) {
    const std::string_view piece = rest.substr(0, size);
    rest.remove_prefix(piece.size());
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Rules rules;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::size_t name_size = size > 0 ? data[0] : 0;
    const std::size_t path_size = size > 1 ? data[1] : 0;
    take(rest, 2);

    models::Model model;
    model.name = take(rest, name_size);
    model.relative_path = take(rest, path_size);
    model.query_sql = rest;
    model.references = {{"ref", model.name, std::nullopt}, {"source", model.name, std::nullopt}};
    model.columns = {{model.name, model.relative_path, std::nullopt, 0}};
    model.config["materialized"] = json::Value(model.relative_path);

    models::VeskConfig config;
    config.domains = {"finance"};
    config.approved_source_tokens = {"erp"};
    config.retired_source_tokens = {{"crm", "salesforce"}};

    const models::EvaluateRequest request;
    const auto faults = rules::evaluate_model(model, config, rules.selected, request, {}, false);
    if (!faults) {
        if (!faults.error().starts_with("could not parse " + model.relative_path + " for vesk: ")) {
            __builtin_trap();
        }
        return 0;
    }
    for (const models::Fault& fault : *faults) {
        if (fault.path != model.relative_path || fault.line < 1 || fault.column < 1 ||
            !rules.selected.contains(fault.code)) {
            __builtin_trap();
        }
    }
    return 0;
}
