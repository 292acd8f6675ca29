// A comparison fact's values: the Values walk that lists them, and the fact's reading of its
// slice of those lists.
#include <string>

#include "rules/_helpers/evaluation/expression_facts.hpp"
#include "rules/_helpers/evaluation/expression_walks.hpp"

namespace vesk::rules::_helpers::evaluation {

// Records at most one value per node it is given; the walk that calls it supplies the nodes one by
// one.
sql::WalkControl Values::visit(const sql::Node& expression) {
    if (const auto* identifier = sql::node_cast<sql::Identifier>(&expression)) {
        values_.identifiers.emplace_back(identifier->name.text);
    } else if (const auto* compound = sql::node_cast<sql::CompoundIdentifier>(&expression)) {
        // Only the last part is kept, so a.b.c adds "c"; an empty parts list adds nothing.
        if (!compound->parts.empty()) {
            values_.identifiers.emplace_back(compound->parts.back().text);
        }
    } else if (const auto* operation = sql::node_cast<sql::UnaryOperation>(&expression)) {
        // Only a minus sign joins its operand, and only when numeric_value yields a text for it:
        // -5 is stored as "-5".
        if (operation->op == sql::UnaryOperator::Minus) {
            if (std::optional<std::string> operand = numeric_value(*operation->operand)) {
                values_.numeric_values.push_back("-" + *operand);
            }
        }
    } else if (const auto* literal = sql::node_cast<sql::Literal>(&expression)) {
        if (sql::is_string_literal(literal->literal_kind)) {
            // A string literal is stored as sql::render gives the whole literal, not as its bare
            // text.
            values_.string_values.push_back(sql::render(expression));
        } else if (literal->literal_kind == sql::LiteralKind::Number) {
            values_.numeric_values.emplace_back(literal->text);
        }
    }
    return sql::WalkControl::Continue;
}

// The fact shares ownership of the value lists, so its ranges and the slices built from them stay
// valid for as long as the fact lives.
ComparisonFact::ComparisonFact(std::optional<Position> at,
                               std::shared_ptr<const ComparisonValues> values,
                               EntryRange identifiers, EntryRange string_values,
                               EntryRange numeric_values, EntryRange wrapped_columns,
                               bool wraps_string)
    : position(at),
      wrapped_string(wraps_string),
      values_(std::move(values)),
      identifiers_(identifiers),
      string_values_(string_values),
      numeric_values_(numeric_values),
      wrapped_columns_(wrapped_columns) {}

namespace {

template <typename Entry>
ValueSlice<Entry> slice_of(const ComparisonValues* values, const std::vector<Entry>* list,
                           EntryRange range) {
    // A fact built without values gives an empty slice whatever its range says.
    if (values == nullptr) {
        return {};
    }
    return {values, list, range.begin, range.end};
}

}  // namespace

ValueSlice<std::string> ComparisonFact::identifiers() const {
    // The null check comes before taking the member's address; the same check guards all four
    // slice accessors.
    return slice_of(values_.get(), values_ ? &values_->identifiers : nullptr, identifiers_);
}

ValueSlice<std::string> ComparisonFact::string_values() const {
    return slice_of(values_.get(), values_ ? &values_->string_values : nullptr, string_values_);
}

ValueSlice<std::string> ComparisonFact::numeric_values() const {
    return slice_of(values_.get(), values_ ? &values_->numeric_values : nullptr, numeric_values_);
}

ValueSlice<ColumnFact> ComparisonFact::wrapped_columns() const {
    return slice_of(values_.get(), values_ ? &values_->columns : nullptr, wrapped_columns_);
}

// Copying into a set drops duplicate identifiers and the order in which they appeared.
TextSet ComparisonFact::identifier_set() const {
    const ValueSlice<std::string> slice = identifiers();
    return {slice.begin(), slice.end()};
}

std::set<ColumnFact> ComparisonFact::wrapped_column_set() const {
    const ValueSlice<ColumnFact> slice = wrapped_columns();
    return {slice.begin(), slice.end()};
}

const TextSet& ComparisonFact::source_relations() const {
    // The function-local static lets a reference be returned when there are no values or no
    // context.
    static const TextSet none;
    return values_ && values_->context ? values_->context->source_relations : none;
}

bool ComparisonFact::single_source() const {
    // False when the fact has no values or no context.
    return values_ && values_->context && values_->context->single_source;
}

}  // namespace vesk::rules::_helpers::evaluation
