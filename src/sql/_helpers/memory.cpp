// The tree's arena and the parser's scratch resource.
#include "sql/_helpers/memory.hpp"

#include <new>
#include <utility>

#include "sql/main.hpp"

namespace vesk::sql::_helpers {
namespace {

// The block header keeps the blocks after it aligned for any node.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The pool of the innermost ParseMemory alive on this thread.
thread_local std::shared_ptr<BlockPool>* current_pool = nullptr;

}  // namespace

std::shared_ptr<BlockPool> current_block_pool() {
    return current_pool != nullptr ? *current_pool : nullptr;
}

std::byte* BlockPool::take(std::size_t bytes, std::size_t& size) {
    const std::lock_guard lock(mutex_);
    // The smallest block that holds the request and wastes no more than three times it.
    std::size_t best = kept_.size();
    for (std::size_t i = 0; i < kept_.size(); ++i) {
        if (kept_[i].size >= bytes && kept_[i].size / 4 <= bytes &&
            (best == kept_.size() || kept_[i].size < kept_[best].size)) {
            best = i;
        }
    }
    if (best == kept_.size()) {
        return nullptr;
    }
    const Kept found = kept_[best];
    kept_[best] = kept_.back();
    kept_.pop_back();
    kept_total_ -= found.size;
    size = found.size;
    return found.block;
}

void BlockPool::give(std::byte* block, std::size_t size) {
    {
        const std::lock_guard lock(mutex_);
        if (open_ && kept_total_ + size <= kept_bytes_) {
            kept_.push_back(Kept{block, size});
            kept_total_ += size;
            return;
        }
    }
    ::operator delete(static_cast<void*>(block));
}

void BlockPool::close() {
    std::vector<Kept> freed;
    {
        const std::lock_guard lock(mutex_);
        open_ = false;
        freed.swap(kept_);
        kept_total_ = 0;
    }
    for (const Kept& kept : freed) {
        ::operator delete(static_cast<void*>(kept.block));
    }
}

TreeArena::~TreeArena() {
    while (last_ != nullptr) {
        Block* previous = last_->previous;
        if (pool_ != nullptr) {
            pool_->give(reinterpret_cast<std::byte*>(last_), last_->size);
        } else {
            ::operator delete(static_cast<void*>(last_));
        }
        last_ = previous;
    }
}

void* TreeArena::do_allocate(std::size_t bytes, std::size_t alignment) {
    static_assert(sizeof(Block) <= kHeader);
    if (alignment > kHeader) {
        throw std::bad_alloc();  // the parser never asks for more than a node's alignment
    }
    const std::size_t wanted = kHeader + bytes;
    std::size_t size = wanted;
    std::byte* raw = pool_ != nullptr ? pool_->take(wanted, size) : nullptr;
    if (raw == nullptr) {
        raw = static_cast<std::byte*>(::operator new(wanted));
    }
    last_ = new (raw) Block{last_, size};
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

namespace vesk::sql {

ParseMemory::ParseMemory()
    : pool_(std::make_shared<_helpers::BlockPool>(kept_bytes)),
      previous_(std::exchange(_helpers::current_pool, &pool_)) {}

ParseMemory::~ParseMemory() {
    _helpers::current_pool = previous_;
    pool_->close();
}

}  // namespace vesk::sql
