// The five expression walks, each a visitor for `sql::walk` with one hook called on every
// expression node, each node before its children and subqueries included:
// - `Columns` gathers the column references (`direct_column`) into a set;
// - `Values` appends the identifiers, string values and numeric values it meets;
// - `Comparisons` makes one `ComparisonFact` per comparison node;
// - `CaseComparisons` runs `Comparisons` over the operand and WHEN conditions of every CASE;
// - `Strings` stops at the first string literal.
// Only `Strings` ever stops a walk. The free functions run a walk from one start expression.
//
//   std::vector<ComparisonFact> facts;
//   comparison_facts(*select.where, context, facts);
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <vector>

#include "rules/_helpers/evaluation/expression_facts.hpp"
#include "sql/main.hpp"

namespace vesk::rules::_helpers::evaluation {

class Columns final : public sql::ExpressionVisitor {
  public:
    explicit Columns(std::set<ColumnFact>& found) : found_(found) {}
    sql::WalkControl visit(const sql::Node& expression) override;

  private:
    std::set<ColumnFact>& found_;
};

class Values final : public sql::ExpressionVisitor {
  public:
    explicit Values(ComparisonValues& values) : values_(values) {}
    sql::WalkControl visit(const sql::Node& expression) override;

  private:
    ComparisonValues& values_;
};

class Strings final : public sql::ExpressionVisitor {
  public:
    sql::WalkControl visit(const sql::Node& expression) override;
    [[nodiscard]] bool found() const { return found_; }

  private:
    bool found_ = false;
};

// One walk's comparison facts, appended to `out` in walk order (an enclosing comparison before
// the ones inside it). The facts' slices are known only once the whole walk has been seen, so
// `finish` must run after `sql::walk`; `comparison_facts` does both.
class Comparisons final : public sql::ExpressionVisitor {
  public:
    Comparisons(std::shared_ptr<const SourceContext> context, std::vector<ComparisonFact>& out);
    sql::WalkControl visit(const sql::Node& expression) override;
    void finish();

  private:
    // How many entries of each list, and how many string literal nodes, came before a node.
    struct Counts {
        std::size_t identifiers = 0;
        std::size_t string_values = 0;
        std::size_t numeric_values = 0;
        std::size_t columns = 0;
        std::size_t string_literals = 0;
    };
    // A comparison met but not yet turned into a fact: its node index, that of its right
    // operand and the index just past its subtree.
    struct Open {
        const sql::Node* node = nullptr;
        std::size_t at = 0;
        std::size_t right_at = 0;
        std::size_t end = 0;
    };

    std::shared_ptr<ComparisonValues> values_;
    std::vector<ComparisonFact>& out_;
    std::vector<Counts> counts_;  // one per node met, then one for the end
    std::size_t string_literals_ = 0;
    std::vector<Open> open_;
    std::vector<std::size_t> awaiting_right_;  // indexes into open_, innermost last
};

class CaseComparisons final : public sql::ExpressionVisitor {
  public:
    CaseComparisons(std::shared_ptr<const SourceContext> context, std::vector<ComparisonFact>& out)
        : context_(std::move(context)), out_(out) {}
    sql::WalkControl visit(const sql::Node& expression) override;

  private:
    std::shared_ptr<const SourceContext> context_;
    std::vector<ComparisonFact>& out_;
};

// The column references from `start` down.
[[nodiscard]] std::set<ColumnFact> column_facts(const sql::Node& start);
// Runs a Comparisons walk from `start`, appending its facts to `out`.
void comparison_facts(const sql::Node& start, const std::shared_ptr<const SourceContext>& context,
                      std::vector<ComparisonFact>& out);
// Runs a CaseComparisons walk from `start`, appending its facts to `out`.
void case_comparison_facts(const sql::Node& start,
                           const std::shared_ptr<const SourceContext>& context,
                           std::vector<ComparisonFact>& out);
// Whether a string literal occurs from `start` down.
[[nodiscard]] bool contains_string_literal(const sql::Node& start);

}  // namespace vesk::rules::_helpers::evaluation
