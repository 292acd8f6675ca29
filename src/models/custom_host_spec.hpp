// How to start the custom host that runs a project's custom rules (`CustomHostSpec`): the
// program, its arguments, a time limit in milliseconds, the runtime version both sides must
// agree on, and the payload handed to it. Nothing is checked here beyond each value's JSON type;
// the custom-rule run decides what to make of blank texts, a zero timeout or a payload that is
// not an object.
//   if (request.custom_host) run(request.custom_host->program, ...);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace vesk::models {

struct CustomHostSpec {
    std::string program;
    std::vector<std::string> arguments;
    std::uint64_t timeout_millis = 0;
    std::string runtime_version;
    // Any JSON value, null included (a null payload still counts as given).
    json::Value payload;

    bool operator==(const CustomHostSpec&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Record<vesk::models::CustomHostSpec> {
    using R = vesk::models::CustomHostSpec;
    static constexpr std::string_view name = "CustomHostSpec";
    static constexpr auto fields = std::tuple{
        field("program", &R::program, required),
        field("arguments", &R::arguments, required),
        field("timeout_millis", &R::timeout_millis, required),
        field("runtime_version", &R::runtime_version, required),
        field("payload", &R::payload, required),
    };
};
