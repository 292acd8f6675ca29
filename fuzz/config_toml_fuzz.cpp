// Feeds arbitrary bytes through the project-file path: UTF-8 check, TOML parsing into our tree,
// the typed read of the `vesk` table, validation and the compact writer. Nothing may crash,
// and a configuration that was read must survive a JSON round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "configuration/_helpers/toml_conversions.hpp"
#include "configuration/_helpers/toml_parsing.hpp"
#include "configuration/main.hpp"
#include "json/main.hpp"
#include "text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!text::is_valid_utf8(text)) {
        return 0;
    }
    auto vesk_value = configuration::_helpers::parse_toml_key(text, "vesk");
    if (!vesk_value || !vesk_value->has_value()) {
        return 0;
    }
    models::VeskConfig config{};
    if (!configuration::_helpers::read_toml(**vesk_value, config)) {
        return 0;
    }
    (void)configuration::validate(config);
    const std::string written = json::write_compact(config);
    const auto reread = json::read<models::VeskConfig>(written);
    if (!reread || json::write_compact(*reread) != written) {
        std::abort();
    }
    return 0;
}
