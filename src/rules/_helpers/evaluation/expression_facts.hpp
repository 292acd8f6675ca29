// Facts drawn from single expressions: the column a node names, whether it is a string
// literal, its constant value and truth, and the comparison facts that the decision-literal
// checks judge.
//
// A comparison fact does not own copies of what lies below it. One Comparisons walk keeps all
// the values it meets in one list per kind, in walk order (`ComparisonValues`), and each fact
// it makes reads a contiguous slice of those lists: the part of the walk below the fact's own
// comparison node. Nested comparisons (a = b = c ..., (a = 1) = TRUE) thus share their values,
// and a chain of n comparisons costs memory and time linear in n. Questions asked of many
// facts go through `EntryQuestion`, which answers each fact in constant time.
//
//   EntryQuestion<std::string> named_number([&](const std::string& text) {
//       return text != "0" && text != "1" && text != "-1" && authored_sql.contains(text);
//   });
//   for (const ComparisonFact& fact : select.comparisons) {
//       if (named_number.any(fact.numeric_values())) { ... }
//   }
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "rules/_helpers/evaluation/position.hpp"
#include "sql/ast.hpp"

namespace vesk::rules::_helpers::evaluation {

// An ordered set of texts in byte order, each once; looked up with any string-like key.
using TextSet = std::set<std::string, std::less<>>;

// One column reference: the column as written and the part before it, lower-cased. Ordered by
// column, then qualifier (absent first).
struct ColumnFact {
    std::string column;
    std::optional<std::string> qualifier;

    friend auto operator<=>(const ColumnFact&, const ColumnFact&) = default;
    friend bool operator==(const ColumnFact&, const ColumnFact&) = default;
};

// The source side of one SELECT, shared read-only by every comparison fact of that SELECT.
struct SourceContext {
    TextSet source_relations;  // lower-cased
    bool single_source = false;

    friend bool operator==(const SourceContext&, const SourceContext&) = default;
};

// Everything one Comparisons walk met, each list in walk order with repeats kept:
// - `identifiers`: each identifier's text and each compound identifier's last part, as written;
// - `string_values`: each string literal rendered with its quotes and prefix;
// - `numeric_values`: each number literal as written, and "-" plus the operand's text for each
//   unary minus over a numeric value;
// - `columns`: `direct_column` of each node that has one.
// Shared by the facts of the walk; nobody changes it once the walk has finished.
struct ComparisonValues {
    std::vector<std::string> identifiers;
    std::vector<std::string> string_values;
    std::vector<std::string> numeric_values;
    std::vector<ColumnFact> columns;
    std::shared_ptr<const SourceContext> context;
    std::uint64_t serial = 0;  // unique among all walks of the process
};

// A fact's part of one list of its walk's `ComparisonValues`: a view like std::span, valid as
// long as the fact it came from.
template <typename Entry>
class ValueSlice {
  public:
    ValueSlice() = default;
    ValueSlice(const ComparisonValues* values, const std::vector<Entry>* list, std::size_t begin,
               std::size_t end)
        : values_(values), list_(list), begin_(begin), end_(end) {}

    [[nodiscard]] const Entry* begin() const {
        return list_ == nullptr ? nullptr : list_->data() + begin_;
    }
    [[nodiscard]] const Entry* end() const {
        return list_ == nullptr ? nullptr : list_->data() + end_;
    }
    [[nodiscard]] std::size_t size() const { return end_ - begin_; }
    [[nodiscard]] bool empty() const { return begin_ == end_; }
    [[nodiscard]] const Entry& operator[](std::size_t i) const { return (*list_)[begin_ + i]; }
    [[nodiscard]] std::span<const Entry> entries() const { return {begin(), size()}; }

    // Where the slice sits, for questions that work over the whole shared list.
    [[nodiscard]] const ComparisonValues* values() const { return values_; }
    [[nodiscard]] const std::vector<Entry>* list() const { return list_; }
    [[nodiscard]] std::size_t first_index() const { return begin_; }
    [[nodiscard]] std::size_t end_index() const { return end_; }

  private:
    const ComparisonValues* values_ = nullptr;
    const std::vector<Entry>* list_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

// A run [begin, end) of indexes into one list of a `ComparisonValues`.
struct EntryRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const EntryRange&, const EntryRange&) = default;
};

// One comparison (=, <>, <, >, <=, >=) found in a model query. How a consumer reads it:
// - `position`: the start of the comparison (its left operand); always set.
// - `string_values()`, `numeric_values()`: lists in walk order, repeats kept; iterate them.
// - `identifiers()`: the identifier texts in walk order with repeats; as an ordered set
//   `identifier_set()`. For "some identifier is in S" ask an `EntryQuestion`.
// - `wrapped_columns()`: the column references inside the operands that are not themselves a
//   (parenthesized) column, in walk order with repeats; as a set `wrapped_column_set()`.
// - `wrapped_string`: an operand that is not itself a (parenthesized) string literal holds one.
// - `source_relations()`, `single_source()`: the SELECT's source side.
// Copying a fact is cheap: it shares its walk's values. Reading whole slices of every fact
// costs the sum of their lengths, which for a chain of n nested comparisons is n^2 / 2; a
// check that asks the same question of all facts uses an `EntryQuestion` instead.
class ComparisonFact {
  public:
    std::optional<Position> position;
    bool wrapped_string = false;

    ComparisonFact() = default;
    // Made by the Comparisons walk.
    ComparisonFact(std::optional<Position> at, std::shared_ptr<const ComparisonValues> values,
                   EntryRange identifiers, EntryRange string_values, EntryRange numeric_values,
                   EntryRange wrapped_columns, bool wraps_string);

    [[nodiscard]] ValueSlice<std::string> identifiers() const;
    [[nodiscard]] ValueSlice<std::string> string_values() const;
    [[nodiscard]] ValueSlice<std::string> numeric_values() const;
    [[nodiscard]] ValueSlice<ColumnFact> wrapped_columns() const;

    // The sets, built on each call: for tests and small facts, not for loops over many facts.
    [[nodiscard]] TextSet identifier_set() const;
    [[nodiscard]] std::set<ColumnFact> wrapped_column_set() const;

    [[nodiscard]] const TextSet& source_relations() const;
    [[nodiscard]] bool single_source() const;

  private:
    std::shared_ptr<const ComparisonValues> values_;
    EntryRange identifiers_;
    EntryRange string_values_;
    EntryRange numeric_values_;
    EntryRange wrapped_columns_;
};

// A yes/no test on single entries, asked of the slices of many facts. The test runs at most
// once per entry of each shared list, and each slice is then answered in constant time from a
// next-match index over its list. Keep one question per test for all the facts of a model;
// build a new one when the test itself changes (another model, other enum columns). A test may
// read the SELECT's source side, which is the same for every entry of one walk.
//
//   EntryQuestion<ColumnFact> unsourced([&](const ColumnFact& c, const SourceContext& s) {...});
//   if (const ColumnFact* column = unsourced.first(fact.wrapped_columns())) { ... }
template <typename Entry>
class EntryQuestion {
  public:
    using Test = std::function<bool(const Entry&, const SourceContext&)>;

    explicit EntryQuestion(Test test) : test_(std::move(test)) {}
    template <typename F>
    requires std::is_invocable_r_v<bool, F&, const Entry&>
    explicit EntryQuestion(F test)
        : test_([test = std::move(test)](const Entry& entry, const SourceContext&) mutable {
              return static_cast<bool>(test(entry));
          }) {}

    // The first entry of the slice that passes the test, or null.
    [[nodiscard]] const Entry* first(const ValueSlice<Entry>& slice) {
        if (slice.empty()) {
            return nullptr;
        }
        prepare(slice);
        const std::size_t found = next_[slice.first_index()];
        return found < slice.end_index() ? &(*slice.list())[found] : nullptr;
    }
    [[nodiscard]] bool any(const ValueSlice<Entry>& slice) { return first(slice) != nullptr; }

  private:
    void prepare(const ValueSlice<Entry>& slice) {
        const std::uint64_t serial = slice.values()->serial;
        if (serial == serial_ && slice.list() == list_) {
            return;
        }
        static const SourceContext no_context;
        const SourceContext& context =
            slice.values()->context ? *slice.values()->context : no_context;
        const std::vector<Entry>& list = *slice.list();
        next_.assign(list.size() + 1, list.size());
        for (std::size_t i = list.size(); i-- > 0;) {
            next_[i] = test_(list[i], context) ? i : next_[i + 1];
        }
        serial_ = serial;
        list_ = slice.list();
    }

    Test test_;
    std::uint64_t serial_ = 0;  // walks are numbered from 1
    const std::vector<Entry>* list_ = nullptr;
    std::vector<std::size_t> next_;
};

// The constant value of an expression: a number as written (with one leading "-" per unary
// minus) or a boolean.
struct StaticNumber {
    std::string text;

    friend bool operator==(const StaticNumber&, const StaticNumber&) = default;
};

//   if (const auto* number = std::get_if<StaticNumber>(&*value)) { use(number->text); }
using StaticValue = std::variant<StaticNumber, bool>;

enum class Truth : std::uint8_t { True, False, Undetermined };

// The column a node names, through parentheses: an identifier, or the last part of a compound
// identifier of two or more parts with the part before it, lower-cased, as qualifier.
[[nodiscard]] std::optional<ColumnFact> direct_column(const sql::Node& expression);

// The expression rendered (parentheses included) when it is, through parentheses, a string
// literal; none otherwise.
[[nodiscard]] std::optional<std::string> direct_string_literal(const sql::Node& expression);

// A number literal's text, or "-" and the operand's numeric value for a unary minus; none for
// anything else, parentheses included: (5) and -(5) have none, - -5 gives --5.
[[nodiscard]] std::optional<std::string> numeric_value(const sql::Node& expression);

// The constant number or boolean of an expression, through parentheses and unary minus.
[[nodiscard]] std::optional<StaticValue> static_value(const sql::Node& expression);

// Whether a condition is constantly true or false: TRUE, 1 = 1, NOT (1 = 2), x = 1 OR 1 = 1
// are true; 1 = 2, FALSE AND x = 1 are false; x = x, 1.0 = 1 are undetermined. Chains of any
// length are evaluated without recursion.
[[nodiscard]] Truth static_boolean(const sql::Node& expression);

// =, <>, <, >, <= and >= (also written ==, !=): the operators of a comparison fact and of a
// constant comparison. <=>, LIKE and the rest are not comparisons here.
[[nodiscard]] bool is_comparison(sql::BinaryOperator op);

}  // namespace vesk::rules::_helpers::evaluation
