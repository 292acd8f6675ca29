#include <iterator>
#include <utility>

#include "rules/_helpers/domain_layout/evaluate_project.hpp"
#include "rules/_helpers/sql_test_policy/evaluate_project.hpp"
#include "rules/main.hpp"

namespace vesk::rules {

std::expected<std::vector<models::Fault>, std::string> evaluate_project(
    const SelectedRuleMap& selected, const models::EvaluateRequest& request) {
    std::vector<models::Fault> faults =
        _helpers::domain_layout::evaluate_project(selected, request);
    auto sql_tests = _helpers::sql_test_policy::evaluate_project(selected, request);
    if (!sql_tests) {
        return std::unexpected(std::move(sql_tests.error()));
    }
    faults.insert(faults.end(), std::make_move_iterator(sql_tests->begin()),
                  std::make_move_iterator(sql_tests->end()));
    return faults;
}

}  // namespace vesk::rules
