// The two memory resources of a parse. The tree's arena hands out blocks of exactly the size
// asked for and frees them all when the parse result goes, so a tree holds no more than the
// parser cut from it. The scratch resource holds the lists being collected while a construct is
// parsed: small ones are carved from an inline buffer and kept until the parse ends, while
// large ones come from the heap and go back to it as soon as a list grows or is done, so a long
// list does not leave its earlier, smaller copies behind.
#pragma once

#include <array>
#include <cstddef>
#include <memory_resource>

namespace vesk::sql::_helpers {

class TreeArena final : public std::pmr::memory_resource {
  public:
    TreeArena() = default;
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;
    ~TreeArena() override;

  private:
    struct Block {
        Block* previous;
    };
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
        return this == &other;
    }

    Block* last_ = nullptr;
};

class ScratchResource final : public std::pmr::memory_resource {
  public:
    ScratchResource() = default;
    ScratchResource(const ScratchResource&) = delete;
    ScratchResource& operator=(const ScratchResource&) = delete;

  private:
    // Blocks from this size up are the heap's, freed when given back.
    static constexpr std::size_t kLargeBlock = 2048;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
        return this == &other;
    }

    std::array<std::byte, 16384> buffer_;
    std::pmr::monotonic_buffer_resource small_{buffer_.data(), buffer_.size()};
};

}  // namespace vesk::sql::_helpers
