// The records every rule shares while one request is evaluated: the selection made from a rule
// list, the selected rules by code, the fault collector a check pushes into, and a threshold
// override made ready for matching.
//
//   SelectedRuleMap selected = selected_rule_map(*selection);  // rules/main.hpp
//   FaultCollector faults;
//   if (auto rule = selected.find("VTRVS001"); rule != selected.end()) { faults.push(...); }
//   std::vector<models::Fault> list = std::move(faults).take();
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "glob/main.hpp"
#include "models/fault.hpp"
#include "models/rule_metadata.hpp"

namespace vesk::rules {

// Read-only references into a rule list, in the list's (code) order; valid while it lives.
using Selection = std::vector<const models::RuleMetadata*>;

// The selected rules by code, in byte order; a check is selected when its code is a key. The
// metadata lives in the call's rule list and outlives the map.
using SelectedRuleMap = std::map<std::string, const models::RuleMetadata*, std::less<>>;

// The faults of one evaluation in the order they were pushed: nothing is sorted and two equal
// faults stay two faults.
class FaultCollector {
  public:
    void push(models::Fault fault) { faults_.push_back(std::move(fault)); }
    [[nodiscard]] const std::vector<models::Fault>& faults() const { return faults_; }
    [[nodiscard]] std::vector<models::Fault> take() && { return std::move(faults_); }

  private:
    std::vector<models::Fault> faults_;
};

// One threshold override with its paths compiled into a glob set; the reason is not kept.
struct ResolvedThresholdOverride {
    glob::GlobSet glob_set;
    std::map<std::string, std::uint32_t> thresholds;
};

}  // namespace vesk::rules
