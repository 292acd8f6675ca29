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
    static constexpr std::size_t kChunk = 16384;

    void* do_allocate(std::size_t bytes, std::size_t alignment) override {
        if (bytes >= kLargeBlock) {
            return allocate_large(bytes, alignment);
        }
        const std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
        if (start + bytes <= kChunk) {
            used_ = start + bytes;
            return chunk_ + start;
        }
        return allocate_chunk(bytes, alignment);
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
    [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
        return this == &other;
    }
    static void* allocate_large(std::size_t bytes, std::size_t alignment);
    void* allocate_chunk(std::size_t bytes, std::size_t alignment);

    // Small blocks: the inline buffer first, then chunks that live as long as the parser.
    alignas(std::max_align_t) std::array<std::byte, kChunk> buffer_;
    std::byte* chunk_ = buffer_.data();
    std::size_t used_ = 0;
    TreeArena small_chunks_;
};

}  // namespace vesk::sql::_helpers
