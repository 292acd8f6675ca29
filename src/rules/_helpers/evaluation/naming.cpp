// The column-name checks: boolean, timestamp and date column names against their declared types.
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

// What a column's name promises about its type, judged on the name alone and in this order.
enum class ColumnPromise { None, Boolean, Timestamp, Date };

ColumnPromise promise_of(std::string_view name) {
    constexpr std::array<std::string_view, 3> boolean_prefixes{"is_", "has_", "can_"};
    constexpr std::array<std::string_view, 3> timestamp_suffixes{"_at", "_ts", "_timestamp"};
    if (name.size() < 3) {
        return ColumnPromise::None;
    }
    for (std::string_view prefix : boolean_prefixes) {
        if (name.starts_with(prefix)) {
            return ColumnPromise::Boolean;
        }
    }
    for (std::string_view suffix : timestamp_suffixes) {
        if (name.ends_with(suffix)) {
            return ColumnPromise::Timestamp;
        }
    }
    return name.ends_with("_date") ? ColumnPromise::Date : ColumnPromise::None;
}

// The upper-cased declared type fits the promise: BOOLEAN and DATE whole, a timestamp anywhere
// (TIMESTAMP_NTZ, TIMESTAMP WITH TIME ZONE).
bool keeps_promise(ColumnPromise promise, std::string_view type) {
    switch (promise) {
        case ColumnPromise::Boolean:
            return type == "BOOLEAN";
        case ColumnPromise::Timestamp:
            return type.find("TIMESTAMP") != std::string_view::npos;
        case ColumnPromise::Date:
            return type == "DATE";
        case ColumnPromise::None:
            break;
    }
    return true;
}

std::string_view broken_promise_message(ColumnPromise promise) {
    switch (promise) {
        case ColumnPromise::Boolean:
            return "column {} implies BOOLEAN but is typed {}";
        case ColumnPromise::Timestamp:
            return "column {} implies a timestamp but is typed {}";
        case ColumnPromise::Date:
        case ColumnPromise::None:
            break;
    }
    return "column {} implies DATE but is typed {}";
}

}  // namespace

// VTRVN001, VTRVN002, VTRVN003: a column whose name promises a boolean, a timestamp or a date
// but whose declared type is something else, so readers and joins trust the wrong type.
//   fails: is_active BOOL, order_date DATETIME; passes: is_active boolean, created_at timestamp_ntz
void column_name_checks(Context& context) {
    const models::RuleMetadata* boolean_rule = selected_rule(context.selected, "VTRVN001");
    const models::RuleMetadata* timestamp_rule = selected_rule(context.selected, "VTRVN002");
    const models::RuleMetadata* date_rule = selected_rule(context.selected, "VTRVN003");
    if (boolean_rule == nullptr && timestamp_rule == nullptr && date_rule == nullptr) {
        return;
    }
    for (const models::Column& column : context.model.columns) {
        const ColumnPromise promise = promise_of(column.name);
        const models::RuleMetadata* rule = promise == ColumnPromise::Boolean     ? boolean_rule
                                           : promise == ColumnPromise::Timestamp ? timestamp_rule
                                           : promise == ColumnPromise::Date      ? date_rule
                                                                                 : nullptr;
        if (rule == nullptr) {
            continue;
        }
        const std::string type = text::ascii_uppercase(column.type);
        if (keeps_promise(promise, type)) {
            continue;
        }
        context.collector.push(custom_fault_impl(
            context.model, *rule, std::nullopt,
            text::fill(broken_promise_message(promise), text::quoted(column.name), type),
            std::nullopt));
    }
}

}  // namespace vesk::rules::_helpers::evaluation
