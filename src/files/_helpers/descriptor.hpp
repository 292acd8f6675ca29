// A file descriptor owned by one object: closed when the object goes, handed on by a move.
//
//   Descriptor held(::open(...));  // -1 holds nothing
//   ::read(held.get(), ...);
#pragma once

#include <utility>

namespace vesk::files::_helpers {

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            number_ = std::exchange(other.number_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    [[nodiscard]] int get() const { return number_; }

  private:
    void close();

    int number_ = -1;
};

}  // namespace vesk::files::_helpers
