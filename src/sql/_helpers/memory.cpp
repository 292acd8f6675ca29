// The tree's arena and the parser's scratch resource.
#include "sql/_helpers/memory.hpp"

#include <new>

namespace vesk::sql::_helpers {
namespace {

// The block header keeps the blocks after it aligned for any node.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

TreeArena::~TreeArena() {
    while (last_ != nullptr) {
        Block* previous = last_->previous;
        ::operator delete(static_cast<void*>(last_));
        last_ = previous;
    }
}

void* TreeArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    static_assert(sizeof(Block) <= kHeader);
    if (alignment > kHeader) {
        throw std::bad_alloc();  // the parser never asks for more than a node's alignment
    }
    auto* raw = static_cast<std::byte*>(::operator new(kHeader + bytes));
    last_ = new (raw) Block{last_};
    return raw + kHeader;
}

void* ScratchResource::allocate_large(std::size_t bytes, std::size_t alignment) {
    return ::operator new (bytes, std::align_val_t{alignment});
}

void* ScratchResource::allocate_chunk(std::size_t bytes, std::size_t alignment) {
    chunk_ = static_cast<std::byte*>(small_chunks_.allocate(kChunk, alignof(std::max_align_t)));
    used_ = 0;
    return do_allocate(bytes, alignment);
}

void ScratchResource::do_deallocate(void* block, std::size_t bytes, std::size_t alignment) {
    if (bytes >= kLargeBlock) {
        ::operator delete (block, bytes, std::align_val_t{alignment});
    }
}

}  // namespace vesk::sql::_helpers
