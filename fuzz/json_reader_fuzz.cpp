// Feeds arbitrary bytes to the generic and the typed reader. Whatever reads must write and read
// back to the same value, and a record's canonical text must be that of its JSON value; whatever
// fails must fail with a positioned message. Every way of finding the bytes that a string must
// escape finds the same byte in the input.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/_helpers/escape_scan.hpp"
#include "json/main.hpp"

namespace {

// Small typed records that exercise enums, optional values, nested vectors, maps of raw values and
// defaults in the typed reader.
enum class Mode { fast, slow };

struct Item {
    std::string name;
    std::optional<Mode> mode;
    std::vector<std::uint32_t> counts;
    std::int64_t offset = 0;
    double weight = 0.0;
};

struct Batch {
    std::uint64_t version = 0;
    std::vector<Item> items;
    std::map<std::string, vesk::json::Value> settings;
    bool done = false;
};

}  // namespace

namespace json = vesk::json;

template <>
struct vesk::json::Enum<Mode> {
    // Each enum value maps to one spelling. Any other string read into a Mode fails.
    static constexpr std::array variants = {json::Variant{Mode::fast, "fast"},
                                            json::Variant{Mode::slow, "slow"}};
};

template <>
struct vesk::json::Record<Item> {
    static constexpr std::string_view name = "Item";
    // "name" must appear, either as itself or as "title". "mode" may be absent. The other fields
    // take their defaults when absent.
    static constexpr auto fields = std::tuple{
        json::field("name", &Item::name, json::required, json::aliases("title")),
        json::field("mode", &Item::mode, json::optional),
        json::field("counts", &Item::counts, json::defaulted),
        json::field("offset", &Item::offset, json::defaulted),
        json::field("weight", &Item::weight, json::defaulted),
    };
};

template <>
struct vesk::json::Record<Batch> {
    static constexpr std::string_view name = "Batch";
    static constexpr auto fields = std::tuple{
        json::field(
            "version", &Batch::version, json::required,
            +[](const std::uint64_t& v) -> std::expected<void, std::string> {
                if (v < 100) {
                    return {};
                }
                return std::unexpected("version too new");
            }),
        json::field("items", &Batch::items, json::defaulted),
        json::field("settings", &Batch::settings, json::defaulted),
        json::field("done", &Batch::done, json::optional_defaulted),
    };
};

namespace {

// Every failed read, generic or typed, must say where it failed.
void check_message(const std::string& message) {
    if (message.find(" at line ") == std::string::npos) {
        __builtin_trap();
    }
}

void check_escape_scans(std::string_view text) {
    // Tries each start offset up to 47, including the end of the text. The byte scan is the
    // baseline that the word scan and the dispatching scan must both equal.
    for (std::size_t from = 0; from <= text.size() && from < 48; ++from) {
        const std::size_t expected = json::_helpers::find_escape_bytes(text, from);
        if (json::_helpers::find_escape_words(text, from) != expected ||
            json::_helpers::find_escape(text, from) != expected) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_escape_scans(text);

    if (auto value = json::read_value(text)) {
        const std::string compact = json::write_compact(*value);
        auto again = json::read_value(compact);
        // Writing compactly must be a fixed point: reading the compact text gives an equal value,
        // and writing it again gives the same text.
        if (!again || !(*again == *value) || json::write_compact(*again) != compact) {
            __builtin_trap();
        }
        (void)json::write_canonical(*value);
        // A record built from an already read value is only converted back, to exercise the
        // writer; no comparison is made.
        if (auto batch = json::from_value<Batch>(*value)) {
            (void)json::to_value(*batch);
        }
    } else {
        check_message(value.error());
    }

    if (auto batch = json::read<Batch>(text)) {
        const std::string compact = json::write_compact(*batch);
        auto again = json::read<Batch>(compact);
        // A typed record must round-trip through its compact text. Its canonical text must equal
        // the canonical text of its generic value.
        if (!again || json::write_compact(*again) != compact ||
            json::write_canonical(*batch) != json::write_canonical(json::to_value(*batch))) {
            __builtin_trap();
        }
    } else {
        check_message(batch.error());
    }
    return 0;
}
