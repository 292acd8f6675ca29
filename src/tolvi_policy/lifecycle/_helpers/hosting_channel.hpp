// An unbounded channel with one receiver and any number of senders, for the custom-host
// workers to hand their outcomes to the run. A receiver learns that every sender has gone
// without sending ("disconnected"); a sender whose receiver has gone drops what it sends.
// The shared state is reference-counted, so a worker that outlives the run stays valid.
//   auto [sender, receiver] = make_channel<std::string>();
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "tolvi_policy/lifecycle/_helpers/hosting_clock.hpp"

namespace tolvi_policy::lifecycle::_helpers {

enum class ReceiveStatus { Value, Empty, TimedOut, Disconnected };

template <typename T>
struct Received {
    ReceiveStatus status = ReceiveStatus::Empty;
    std::optional<T> value;
};

namespace channel_detail {

template <typename T>
struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <typename T>
class Sender {
  public:
    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    Sender(const Sender& other) : Sender(other.state_) {}
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender&) = delete;
    Sender& operator=(Sender&&) = delete;
    ~Sender() {
        if (state_ == nullptr) {
            return;  // moved from
        }
        std::lock_guard lock(state_->mutex);
        if (--state_->senders == 0) {
            state_->arrived.notify_all();
        }
    }

    void send(T value) {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) {
            return;
        }
        state_->queue.push_back(std::move(value));
        state_->arrived.notify_all();
    }

  private:
    std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
class Receiver {
  public:
    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
    Receiver(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(const Receiver&) = delete;
    Receiver& operator=(Receiver&&) = delete;
    ~Receiver() {
        if (state_ == nullptr) {
            return;  // moved from
        }
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        state_->queue.clear();
    }

    // Takes a waiting value without blocking.
    [[nodiscard]] Received<T> try_receive() {
        std::lock_guard lock(state_->mutex);
        return take_locked(ReceiveStatus::Empty);
    }

    // Waits until a value arrives, every sender has gone, or `deadline` passes. A deadline in
    // the past still takes a value that is already waiting.
    [[nodiscard]] Received<T> receive_until(Instant deadline) {
        // Waits are made in bounded steps so that a far deadline never overflows the clock.
        constexpr std::chrono::nanoseconds step = std::chrono::hours{1};
        std::unique_lock lock(state_->mutex);
        while (true) {
            if (!state_->queue.empty() || state_->senders == 0) {
                return take_locked(ReceiveStatus::Disconnected);
            }
            const auto left = time_until(monotonic_now(), deadline, step);
            if (left.count() == 0) {
                return Received<T>{ReceiveStatus::TimedOut, std::nullopt};
            }
            state_->arrived.wait_for(lock, left);
        }
    }

  private:
    // With the lock held: the first waiting value, or `when_empty` / disconnected.
    Received<T> take_locked(ReceiveStatus when_empty) {
        if (!state_->queue.empty()) {
            Received<T> received{ReceiveStatus::Value, std::move(state_->queue.front())};
            state_->queue.pop_front();
            return received;
        }
        if (state_->senders == 0) {
            return Received<T>{ReceiveStatus::Disconnected, std::nullopt};
        }
        return Received<T>{when_empty, std::nullopt};
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
[[nodiscard]] std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<channel_detail::State<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace tolvi_policy::lifecycle::_helpers
