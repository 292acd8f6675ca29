/*
 * Writes, finds and reads skill ownership markers: single lines made of marker_prefix, the
 * canonical JSON of a SkillOwnership, and marker_suffix. marker builds such a line and refuses it
 * if it is not valid UTF-8. parse_marker accepts text only when marker_lines finds exactly one
 * prefixed line whose JSON body is a schema 2 record with non-blank texts or a schema 1 legacy
 * record. append_marker and replace_last put a line into file content.
 */
#include "tolvi_policy/lifecycle/_helpers/skills.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "json/main.hpp"
#include "text/fill.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"
#include "tolvi_policy/lifecycle/_helpers/canonical.hpp"

namespace tolvi_policy::lifecycle::_helpers {

namespace {

namespace json = vesk::json;
using vesk::text::fill;
using vesk::text::is_blank;

// Where the first invalid UTF-8 sequence starts, if any.
std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
    // Advances by each decoded sequence's length and returns the byte offset where the first bad
    // sequence begins.
    std::size_t at = 0;
    while (at < text.size()) {
        const vesk::text::Decoded decoded = vesk::text::decode_utf8(text, at);
        if (!decoded.valid) {
            return at;
        }
        at += decoded.length;
    }
    return std::nullopt;
}

// The schema of a marker's JSON object: a non-negative integer that fits in 32 bits. A float
// such as 2.0, a string or a negative number is no schema at all.
std::optional<std::uint32_t> schema_of(const json::Object& object) {
    const json::Value* schema = object.find("schema");
    if (schema == nullptr) {
        return std::nullopt;
    }
    const std::uint64_t* number = schema->as_u64();
    // The upper bound keeps the cast from truncating, so 4294967296 is rejected rather than read
    // as 0.
    if (number == nullptr || *number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

// A current record: its four texts must hold something besides white space.
std::optional<SkillOwnership> read_current(const json::Value& value) {
    auto ownership = json::from_value<SkillOwnership>(value);
    if (!ownership || ownership->schema != 2) {
        return std::nullopt;
    }
    for (const std::string* text :
         {&ownership->owner, &ownership->identity, &ownership->input_fingerprint,
          &ownership->content_fingerprint}) {
        if (is_blank(*text)) {
            return std::nullopt;
        }
    }
    return std::move(*ownership);
}

// An earlier record was checked only for empty texts, so a text of blanks still passes.
bool is_legacy(const json::Value& value) {
    // Only these three texts are checked, and only for being empty.
    const auto legacy = json::from_value<LegacySkillOwnership>(value);
    return legacy && legacy->schema == 1 && !legacy->identity.empty() &&
           !legacy->input_fingerprint.empty() && !legacy->content_fingerprint.empty();
}

}  // namespace

std::expected<std::string, LifecycleError> marker(const SkillOwnership& ownership) {
    std::string line(marker_prefix);
    line += canonical_json(ownership);
    line += marker_suffix;
    // The reported offset counts from the start of the whole line, prefix included.
    if (const auto invalid = first_invalid_utf8(line)) {
        return std::unexpected(serialization_error(
            fill("skill ownership marker is not valid UTF-8 at byte {}", *invalid)));
    }
    return line;
}

std::vector<std::string_view> marker_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // A text ending in "\n" yields a final empty piece that is never a marker, and a trailing
        // "\r" is dropped so CRLF files match too.
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with(marker_prefix)) {
            lines.push_back(line);
        }
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

std::optional<ParsedMarker> parse_marker(std::string_view text) {
    const std::vector<std::string_view> lines = marker_lines(text);
    // Zero lines or two or more marker lines both give nothing, so duplicated markers are never
    // resolved to one.
    if (lines.size() != 1) {
        return std::nullopt;
    }
    const std::string_view line = lines.front();
    // Checking the length first keeps the body length below from underflowing when prefix and
    // suffix would overlap.
    if (line.size() < marker_prefix.size() + marker_suffix.size() ||
        !line.ends_with(marker_suffix)) {
        return std::nullopt;
    }
    const std::string_view body = line.substr(
        marker_prefix.size(), line.size() - marker_prefix.size() - marker_suffix.size());
    // A skill file is outside input: the reader's nesting limit bounds the work.
    const auto value = json::read_value(body);
    if (!value) {
        return std::nullopt;
    }
    const json::Object* object = value->as_object();
    if (object == nullptr) {
        return std::nullopt;
    }
    const auto schema = schema_of(*object);
    if (!schema) {
        return std::nullopt;
    }
    if (*schema == 2) {
        auto ownership = read_current(*value);
        if (!ownership) {
            return std::nullopt;
        }
        return ParsedMarker{std::move(ownership), std::string(line)};
    }
    // A valid legacy marker yields no ownership but keeps its line text.
    if (*schema == 1 && is_legacy(*value)) {
        return ParsedMarker{std::nullopt, std::string(line)};
    }
    // Any other schema number, or a schema 1 object that fails the legacy checks, is refused.
    return std::nullopt;
}

std::string append_marker(std::string_view content, std::string_view line) {
    std::string text;
    text.reserve(content.size() + line.size() + 2);
    text += content;
    // Makes the marker start on its own line. Empty content also gets one, so "" and L give
    // "\nL\n".
    if (content.empty() || !content.ends_with('\n')) {
        text += '\n';
    }
    text += line;
    text += '\n';
    return text;
}

std::optional<std::string> replace_last(std::string_view text, std::string_view needle,
                                        std::string_view replacement) {
    // Only the last occurrence is replaced, so "a-b-a" with needle "a" becomes "a-b-X". A match
    // guarantees the reserve size cannot underflow.
    const std::size_t at = text.rfind(needle);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string replaced;
    replaced.reserve(text.size() - needle.size() + replacement.size());
    replaced += text.substr(0, at);
    replaced += replacement;
    replaced += text.substr(at + needle.size());
    return replaced;
}

}  // namespace tolvi_policy::lifecycle::_helpers
