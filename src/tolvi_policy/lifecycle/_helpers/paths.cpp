/*
 * Checks repository path text and turns ignore patterns into compiled globs. canonical_posix_parts
 * is the single test: validate_repository_path wraps its refusal in InvalidRepositoryPath, and
 * compile_pattern applies it before widening the pattern and handing it to the glob library.
 */
#include "tolvi_policy/lifecycle/_helpers/paths.hpp"

#include <string>

#include "glob/main.hpp"

namespace tolvi_policy::lifecycle::_helpers {
namespace {

// Plain range tests, independent of locale, so a non-ASCII byte before ":" is never taken as a
// drive.
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool canonical_posix_parts(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    // A first segment like "C:" or "c:x" would name a drive on some hosts.
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
        return false;
    }
    std::size_t start = 0;
    // Splits on "/" and checks each segment, so "a//b" and "a/" fail on an empty segment and
    // "a/./b" fails on ".".
    while (true) {
        std::size_t end = path.find('/', start);
        std::string_view segment = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

std::expected<void, LifecycleError> validate_repository_path(std::string_view path) {
    if (!canonical_posix_parts(path)) {
        return std::unexpected(
            LifecycleError{LifecycleError::InvalidRepositoryPath{std::string(path)}});
    }
    return {};
}

std::expected<vesk::glob::Pattern, LifecycleError> compile_pattern(std::string_view pattern) {
    const auto invalid = [&] {
        return std::unexpected(
            LifecycleError{LifecycleError::InvalidPathPattern{std::string(pattern)}});
    };
    if (!canonical_posix_parts(pattern)) {
        return invalid();
    }
    std::string glob_text;
    if (pattern.find('/') == std::string_view::npos && pattern != "**") {
        glob_text = "**/";
    }
    glob_text += pattern;
    auto compiled = vesk::glob::parse(glob_text, vesk::glob::Options::library());
    // A parse failure reports the pattern as written, not the widened text.
    if (!compiled) {
        return invalid();
    }
    return std::move(*compiled);
}

}  // namespace tolvi_policy::lifecycle::_helpers
