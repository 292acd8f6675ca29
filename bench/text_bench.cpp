// Throughput of the text layer and SHA-256 on a mixed-script text of about 1 MiB.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_BUILD_BENCH=ON
//         -DVESK_BUILD_MODULE=OFF
//   cmake --build build/bench --target text_bench && ./build/bench/bench/text_bench
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "digest/sha256.hpp"
#include "text/quoted.hpp"
#include "text/trim.hpp"
#include "text/utf8.hpp"

namespace {

template <typename Body>
void measure(const char* name, std::size_t bytes, Body&& body) {
    constexpr int rounds = 20;
    std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        sink += body();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double mib_per_second = static_cast<double>(bytes) * rounds / elapsed.count() / (1 << 20);
    std::printf("%-16s %8.1f MiB/s  (%zu)\n", name, mib_per_second, sink % 10);
}

}  // namespace

int main() {
    std::string text;
    while (text.size() < (1u << 20)) {
        text += "select order_id, café, \u4E2D\u6587, e\u0301, \U0001F600 from orders\n";
    }
    measure("is_valid_utf8", text.size(),
            [&] { return std::size_t{vesk::text::is_valid_utf8(text)}; });
    measure("decode_lossy", text.size(), [&] { return vesk::text::decode_lossy(text).size(); });
    measure("quoted", text.size(), [&] { return vesk::text::quoted(text).size(); });
    std::string blank;
    while (blank.size() < text.size()) {
        blank += " \t\u00A0\u3000\n";
    }
    measure("is_blank (blank)", blank.size(),
            [&] { return std::size_t{vesk::text::is_blank(blank)}; });
    measure("sha256_hex", text.size(), [&] { return vesk::digest::sha256_hex(text).size(); });
}
