// Hostile request texts: the request reader, with every nested record reader, must answer a
// record or a message, and whatever it reads must write back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/main.hpp"
#include "models/evaluate_request.hpp"
#include "models/fault.hpp"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto request = models::read_evaluate_request(text);
    if (request) {
        // The writers of the records that enter fingerprints and cache identities.
        for (const models::Model& model : request->models) {
            if (json::from_value<models::Model>(json::to_value(model)) != model) {
                std::abort();
            }
        }
        std::string facts;
        json::append_compact(facts, request->public_enums);
        json::append_compact(facts, request->sql_tests);
        json::append_compact(facts, request->sql_scenarios);
        if (json::read<std::vector<models::SqlTestFact>>(json::write_compact(request->sql_tests)) !=
            request->sql_tests) {
            std::abort();
        }
    } else if (request.error().empty()) {
        std::abort();
    }

    // The same bytes as a custom host's fault payload and as cached faults.
    if (auto value = json::read_value(text)) {
        auto faults = json::from_value<std::vector<models::Fault>>(*value);
        if (faults &&
            json::read<std::vector<models::Fault>>(json::write_compact(*faults)) != faults) {
            std::abort();
        }
    }
    (void)json::read<std::vector<models::Fault>>(text);
    return 0;
}
