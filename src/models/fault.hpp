// One rule violation (`Fault`): the rule's code, the file it is anchored at, a 1-based line and
// column, the message and the remediation. Faults are written into responses and cache files
// and read back from cache files (text, with positions in messages) and from a custom host's
// payload (an in-memory value, without positions).
//   auto cached = json::read<std::vector<Fault>>(bytes);
//   auto hosted = json::from_value<std::vector<Fault>>(payload);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace vesk::models {

// Any 64-bit position and any text are accepted here; whether a fault's code is exact, its path
// a repository path and its position 32-bit is judged when it becomes a finding.
struct Fault {
    std::string code;
    std::string path;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;
    std::string remediation;

    bool operator==(const Fault&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::Fault> {
    using R = vesk::models::Fault;
    static constexpr std::string_view name = "Fault";
    static constexpr auto fields = std::tuple{
        field("code", &R::code, required),       field("path", &R::path, required),
        field("line", &R::line, required),       field("column", &R::column, required),
        field("message", &R::message, required), field("remediation", &R::remediation, required),
    };
};
