// The layer and reference checks: where a model sits among the layers, what it may read, and
// how its name, folder, source tokens, references and contract agree.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "rules/_helpers/evaluation/checks.hpp"
#include "rules/_helpers/evaluation/faults.hpp"
#include "rules/_helpers/evaluation/model_name.hpp"
#include "rules/_helpers/evaluation/model_settings.hpp"
#include "sql/main.hpp"
#include "text/fill.hpp"
#include "text/quoted.hpp"

namespace vesk::rules::_helpers::evaluation {

namespace {

// The kind of a reference to another model, compared as bytes; every other kind ("source", "",
// "Ref") names a source.
constexpr std::string_view model_reference = "ref";

// The directories of a project-relative path: its "/"-separated pieces without the last one
// (the file name), empty pieces kept.
std::vector<std::string_view> directory_components(std::string_view path) {
    std::vector<std::string_view> components;
    for (std::size_t cut = path.find('/'); cut != std::string_view::npos; cut = path.find('/')) {
        components.push_back(path.substr(0, cut));
        path.remove_prefix(cut + 1);
    }
    return components;
}

// `run` (one or two folders) occurs as consecutive elements of `components`.
bool holds_run(std::span<const std::string_view> components,
               std::span<const std::string_view> run) {
    return !std::ranges::search(components, run).empty();
}

std::string joined(std::span<const std::string_view> parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += i == 0 ? "" : separator;
        text += parts[i];
    }
    return text;
}

// VTRVL101 for one FROM or join relation: a plain table name with two or more dotted parts,
// which the build tool cannot see as a dependency.
void qualified_table_factor(const models::Model& model, const sql::Node* relation,
                            const models::RuleMetadata& rule, FaultCollector& collector) {
    const auto* table = sql::node_cast<sql::TableRef>(relation);
    if (table == nullptr || table->has_args || table->name.size() < 2) {
        return;
    }
    collector.push(
        custom_fault_impl(model, rule, widen(table->position),
                          text::fill("raw qualified table {} bypasses the Vantorel graph",
                                     text::quoted(sql::render_name(table->name))),
                          std::nullopt));
}

}  // namespace

// VTRVL001: a reference to a model of a later layer. Data flows from staging through the
// intermediate layers to marts; reaching forward hides where the logic really belongs.
//   fails: finance__stg__orders reading finance__int_clean__orders; passes: the reverse
void forward_only_references(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVL001");
    if (rule == nullptr) {
        return;
    }
    const std::optional<NameParts> name = parse_name(context.model.name);
    if (!name) {
        return;
    }
    const int model_order = layer_order(name->layer);
    for (const models::Reference& reference : context.model.references) {
        if (reference.ref_kind != model_reference) {
            continue;
        }
        const std::optional<NameParts> target = parse_name(reference.ref_name);
        if (!target || layer_order(target->layer) <= model_order) {
            continue;
        }
        context.collector.push(custom_fault_impl(
            context.model, *rule, std::nullopt,
            text::fill("{} reaches forward from {} to {} via {}", context.model.name, name->layer,
                       target->layer, reference.ref_name),
            std::nullopt));
    }
}

// VTRVL101: a raw qualified table in a FROM entry or join of a root SELECT. Derived tables,
// nested joins, table functions and subqueries are not looked into.
//   fails: FROM analytics.orders; passes: FROM __ref('orders'), FROM orders
void declared_table_references(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVL101");
    if (rule == nullptr) {
        return;
    }
    for (const sql::Query* query : context.all_queries()) {
        const sql::Select* select = root_select(*query);
        if (select == nullptr) {
            continue;
        }
        for (const sql::FromEntry& entry : select->from) {
            qualified_table_factor(context.model, entry.relation, *rule, context.collector);
            for (const sql::Join& join : entry.joins) {
                qualified_table_factor(context.model, join.relation, *rule, context.collector);
            }
        }
    }
}

// VTRVR001: a name outside <domain>__<layer>__<entity>[__<source>], or in a domain the project
// does not configure. The name is how people and tools find a model's owner and layer.
//   fails: finance__intermediate__orders; passes: finance__int_clean__orders
void model_name_grammar(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVR001");
    if (rule == nullptr) {
        return;
    }
    const models::Model& model = context.model;
    const std::vector<std::string>& domains = context.config.domains;
    if (const std::optional<NameParts> name = parse_name(model.name)) {
        if (domains.empty() || std::ranges::find(domains, name->domain) != domains.end()) {
            return;
        }
        context.collector.push(custom_fault_impl(
            model, *rule, std::nullopt,
            text::fill("model {} uses unknown domain {}", text::quoted(model.name),
                       text::quoted(name->domain)),
            "Rename the model into a configured vesk domain, or add this domain to vesk.domains "
            "when it is an intentional project owner."));
        return;
    }
    // Judged on the raw second piece alone, so a valid int_clean next to a bad entity still
    // reads as an intermediate layer.
    const std::optional<std::string_view> layer = second_name_piece(model.name);
    std::string message =
        layer && layer->size() >= 3 && layer->starts_with("int")
            ? text::fill("model {} uses unsupported intermediate layer {}",
                         text::quoted(model.name), text::quoted(*layer))
            : text::fill("model {} does not follow <domain>__<layer>__<entity>[__<source>]",
                         text::quoted(model.name));
    context.collector.push(
        custom_fault_impl(model, *rule, std::nullopt, std::move(message), std::nullopt));
}

// VTRVR002: a model outside its layer's folders. The folders are where a reader looks for a
// layer; they may sit anywhere in the path, but together and in order.
//   fails: finance__int_clean__orders at models/finance/intermediate/orders.sql
//   passes: the same at models/finance/intermediate/clean/orders.sql
void folder_layer(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVR002");
    if (rule == nullptr) {
        return;
    }
    const std::optional<NameParts> name = parse_name(context.model.name);
    if (!name) {
        return;
    }
    const std::span<const std::string_view> folders = layer_row(name->layer)->folders();
    if (holds_run(directory_components(context.model.relative_path), folders)) {
        return;
    }
    context.collector.push(
        custom_fault_impl(context.model, *rule, std::nullopt,
                          text::fill("{} model {} must live under a {}/ folder", name->layer,
                                     text::quoted(context.model.name), joined(folders, "/")),
                          std::nullopt));
}

// VTRVR201: a source token (the name's source piece, then each reference that is not to a
// model) that the project retired or did not approve. One fault at most, and a retired token
// anywhere in the list wins over an unapproved one.
//   fails: finance__stg__orders__crm with crm retired; passes: with crm approved
void source_token_policy(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVR201");
    if (rule == nullptr) {
        return;
    }
    const models::Model& model = context.model;
    const models::VeskConfig& config = context.config;
    // The tokens view the name's parts and the references, so both live to the end.
    const std::optional<NameParts> name = parse_name(model.name);
    std::vector<std::string_view> tokens;
    if (name && name->source) {
        tokens.push_back(*name->source);
    }
    for (const models::Reference& reference : model.references) {
        if (reference.ref_kind != model_reference) {
            tokens.push_back(reference.ref_name);
        }
    }
    if (tokens.empty()) {
        return;
    }
    if (!config.retired_source_tokens.empty()) {
        for (std::string_view token : tokens) {
            const auto retired = config.retired_source_tokens.find(std::string(token));
            if (retired == config.retired_source_tokens.end()) {
                continue;
            }
            context.collector.push(custom_fault_impl(
                model, *rule, std::nullopt,
                text::fill("model {} uses retired source token {}", text::quoted(model.name),
                           text::quoted(token)),
                text::fill("Rename the model's source token to {}; update references at the same "
                           "model path.",
                           text::quoted(retired->second))));
            return;
        }
    }
    if (config.approved_source_tokens.empty()) {
        return;
    }
    const std::unordered_set<std::string_view> approved(config.approved_source_tokens.begin(),
                                                        config.approved_source_tokens.end());
    const auto unapproved = std::ranges::find_if(
        tokens, [&](std::string_view token) { return !approved.contains(token); });
    if (unapproved == tokens.end()) {
        return;
    }
    context.collector.push(custom_fault_impl(
        model, *rule, std::nullopt,
        text::fill("model {} uses unapproved source token {}", text::quoted(model.name),
                   text::quoted(*unapproved)),
        "Rename the source suffix to a token listed in vesk.approved_source_tokens at this model "
        "path."));
}

// VTRVR301: a model reference whose name is outside the grammar, so its layer cannot be known.
//   fails: a ref to orders_clean; passes: a ref to finance__stg__orders
void reference_name_policy(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVR301");
    if (rule == nullptr) {
        return;
    }
    for (const models::Reference& reference : context.model.references) {
        if (reference.ref_kind != model_reference || parse_name(reference.ref_name)) {
            continue;
        }
        context.collector.push(custom_fault_impl(
            context.model, *rule, std::nullopt,
            text::fill("reference {} does not follow vesk model grammar",
                       text::quoted(reference.ref_name)),
            "Rename the referenced model to <domain>__<layer>__<entity>[__<source>] and update "
            "this __ref at the current model path."));
    }
}

// VTRVR401: a model without an enforced output contract, whose columns may then drift unseen.
//   fails: contract true, or no contract; passes: contract "enforced"
void enforced_contract(Context& context) {
    const models::RuleMetadata* rule = selected_rule(context.selected, "VTRVR401");
    if (rule == nullptr || setting_is_text(context.model, "contract", "enforced")) {
        return;
    }
    context.collector.push(fault(*rule, context.model, std::nullopt));
}

}  // namespace vesk::rules::_helpers::evaluation
