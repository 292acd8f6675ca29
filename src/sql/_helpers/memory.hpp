// The two memory resources of a parse. The tree's arena hands out blocks of exactly the size
// asked for and frees them all when the parse result goes (or gives them to the block pool of a
// ParseMemory), so a tree holds no more than the parser cut from it. The scratch resource holds the
// lists being collected while a construct is parsed: small ones are carved from an inline buffer
// and kept until the parse ends, while large ones come from the heap and go back to it as soon as a
// list grows or is done, so a long list does not leave its earlier, smaller copies behind.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace vesk::sql::_helpers {

// The blocks that the trees of finished parses gave back, lent to later parses instead of going
// back to the heap: a block is lent when it holds the request and is at most four times its
// size. It keeps at most `kept_bytes`; past that, and once closed, a block given back is freed.
// Trees may go on any thread, so it takes a lock.
class BlockPool {
  public:
    explicit BlockPool(std::size_t kept_bytes) : kept_bytes_(kept_bytes) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { close(); }

    // A kept block of at least `bytes` (its size in `size`), or null when none fits.
    [[nodiscard]] std::byte* take(std::size_t bytes, std::size_t& size);
    // A block from `take` or from the heap (::operator new), with its size.
    void give(std::byte* block, std::size_t size);
    // Frees every kept block; blocks given back later are freed at once.
    void close();

  private:
    struct Kept {
        std::byte* block;
        std::size_t size;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
    std::size_t kept_total_ = 0;
    std::size_t kept_bytes_;
    bool open_ = true;
};

// The pool of this thread's innermost ParseMemory, or null.
[[nodiscard]] std::shared_ptr<BlockPool> current_block_pool();

class TreeArena final : public std::pmr::memory_resource {
  public:
    // Blocks come from `pool` when it has one that fits, else from the heap, and all go back to
    // it (or to the heap without a pool) when the arena goes.
    explicit TreeArena(std::shared_ptr<BlockPool> pool = nullptr) : pool_(std::move(pool)) {}
    TreeArena(const TreeArena&) = delete;
    TreeArena& operator=(const TreeArena&) = delete;
    ~TreeArena() override;

  private:
    struct Block {
        Block* previous;
        std::size_t size;  // header included
    };
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
        return this == &other;
    }

    Block* last_ = nullptr;
    std::shared_ptr<BlockPool> pool_;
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
