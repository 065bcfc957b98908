// Inside the platform layer: a first-in first-out queue in storage that grows
// to the largest backlog seen and is then reused, so a queue that is filled
// and emptied over and over allocates nothing once warmed up.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace ostrel_platform {

template <class T>
class Ring {
public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T& at(size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    T& front() { return at(0); }

    void push_back(const T& value)
    {
        if (count_ == slots_.size()) {
            std::vector<T> bigger(slots_.empty() ? 64 : slots_.size() * 2);
            for (size_t i = 0; i < count_; ++i)
                bigger[i] = std::move(at(i));
            slots_.swap(bigger);
            head_ = 0;
        }
        slots_[(head_ + count_) % slots_.size()] = value;
        ++count_;
    }

    void pop_front()
    {
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }

    // Removes entry i, keeping the order of the others.
    void erase(size_t i)
    {
        if (i == 0) {
            pop_front();
            return;
        }
        for (size_t k = i; k + 1 < count_; ++k)
            at(k) = std::move(at(k + 1));
        --count_;
    }

    void swap(Ring& other)
    {
        slots_.swap(other.slots_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }

    void clear()
    {
        head_ = 0;
        count_ = 0;
    }

private:
    std::vector<T> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace ostrel_platform
