// A file's whole content as bytes, for tests that read fixtures and corpora; a missing file
// reads as empty text.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vesk::test_support {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace vesk::test_support
