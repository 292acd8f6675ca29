// Diagnostics that the calling program attaches to the scope metadata index: a code from "S001"
// to "S024", a message and a severity. The engine gives the codes no meaning of its own.
//   for (const ScopeDiagnostic& d : index.diagnostics) ...
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/enum.hpp"
#include "json/record.hpp"

namespace vesk::models {

// Written as "error" and "warning"; a diagnostic built without setting severity is an Error.
enum class DiagnosticSeverity { Error, Warning };

// Twenty-four codes, each written as its own name; a new code needs its own Variant in the table
// below, since its JSON text comes only from that table.
enum class ScopeDiagnosticCode {
    S001,
    S002,
    S003,
    S004,
    S005,
    S006,
    S007,
    S008,
    S009,
    S010,
    S011,
    S012,
    S013,
    S014,
    S015,
    S016,
    S017,
    S018,
    S019,
    S020,
    S021,
    S022,
    S023,
    S024,
};

// Only code, message and severity are required; the five optional keys may be left out of an
// object independently of each other.
struct ScopeDiagnostic {
    ScopeDiagnosticCode code = ScopeDiagnosticCode::S001;
    std::string message;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    std::optional<std::string> path;
    // Line and column are separate optionals, so a diagnostic may carry a line without a column,
    // or a path with no position.
    std::optional<std::uint64_t> line;
    std::optional<std::uint64_t> column;
    std::optional<std::string> declaration;
    std::optional<std::string> resource;

    bool operator==(const ScopeDiagnostic&) const = default;
};

}  // namespace vesk::models

template <>
struct vesk::json::Enum<vesk::models::DiagnosticSeverity> {
    using K = vesk::models::DiagnosticSeverity;
    static constexpr std::array variants = {
        Variant{K::Error, "error"},
        Variant{K::Warning, "warning"},
    };
};

// Each code's text equals its enumerator name, so the JSON shows "S001" through "S024" exactly.
template <>
struct vesk::json::Enum<vesk::models::ScopeDiagnosticCode> {
    using K = vesk::models::ScopeDiagnosticCode;
    static constexpr std::array variants = {
        Variant{K::S001, "S001"}, Variant{K::S002, "S002"}, Variant{K::S003, "S003"},
        Variant{K::S004, "S004"}, Variant{K::S005, "S005"}, Variant{K::S006, "S006"},
        Variant{K::S007, "S007"}, Variant{K::S008, "S008"}, Variant{K::S009, "S009"},
        Variant{K::S010, "S010"}, Variant{K::S011, "S011"}, Variant{K::S012, "S012"},
        Variant{K::S013, "S013"}, Variant{K::S014, "S014"}, Variant{K::S015, "S015"},
        Variant{K::S016, "S016"}, Variant{K::S017, "S017"}, Variant{K::S018, "S018"},
        Variant{K::S019, "S019"}, Variant{K::S020, "S020"}, Variant{K::S021, "S021"},
        Variant{K::S022, "S022"}, Variant{K::S023, "S023"}, Variant{K::S024, "S024"},
    };
};

template <>
struct vesk::json::Record<vesk::models::ScopeDiagnostic> {
    using R = vesk::models::ScopeDiagnostic;
    static constexpr std::string_view name = "ScopeDiagnostic";
    // Keys are read and written in this order: the three required ones first, then the five
    // optional ones.
    static constexpr auto fields = std::tuple{
        field("code", &R::code, required),
        field("message", &R::message, required),
        field("severity", &R::severity, required),
        field("path", &R::path, optional),
        field("line", &R::line, optional),
        field("column", &R::column, optional),
        field("declaration", &R::declaration, optional),
        field("resource", &R::resource, optional),
    };
};
