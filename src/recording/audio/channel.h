#pragma once
// A channel between two threads: an unbounded first-in first-out queue with one
// sending end and one receiving end. Sending never blocks; receiving never waits.
// Each end is a move-only owner; dropping it closes that side.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

enum class ReceiveStatus {
    Received,  // an item was taken
    Empty,     // nothing waiting; the sender may still send
    Closed,    // nothing waiting and the sender is gone
};

namespace channel_detail {

template <class T>
struct Shared {
    std::mutex mutex;
    std::deque<T> items;
    bool sender_alive = true;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class ChannelSender {
public:
    ChannelSender() = default;
    explicit ChannelSender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
    ChannelSender(ChannelSender&&) noexcept = default;
    ChannelSender& operator=(ChannelSender&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ChannelSender(const ChannelSender&) = delete;
    ChannelSender& operator=(const ChannelSender&) = delete;
    ~ChannelSender() { close(); }

    // Queues the item; false (and the item dropped) when the receiving end is gone.
    bool send(T item) {
        if (!shared_) return false;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->receiver_alive) return false;
        shared_->items.push_back(std::move(item));
        return true;
    }

    // Drops this end: the receiver sees Closed once it has taken what is queued.
    void close() {
        if (!shared_) return;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->sender_alive = false;
        }
        shared_.reset();
    }

private:
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
class ChannelReceiver {
public:
    ChannelReceiver() = default;
    explicit ChannelReceiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}
    ChannelReceiver(ChannelReceiver&&) noexcept = default;
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ~ChannelReceiver() { close(); }

    // Takes the oldest item into out without waiting.
    ReceiveStatus try_receive(T& out) {
        if (!shared_) return ReceiveStatus::Closed;
        std::lock_guard lock(shared_->mutex);
        if (!shared_->items.empty()) {
            out = std::move(shared_->items.front());
            shared_->items.pop_front();
            return ReceiveStatus::Received;
        }
        return shared_->sender_alive ? ReceiveStatus::Empty : ReceiveStatus::Closed;
    }

    // Drops this end and whatever is still queued; later sends fail.
    void close() {
        if (!shared_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->receiver_alive = false;
            dropped.swap(shared_->items);
        }
        shared_.reset();
    }

private:
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {ChannelSender<T>(shared), ChannelReceiver<T>(shared)};
}

// Interleaved 32-bit float samples, full scale +-1.0.
using AudioBlock = std::vector<float>;

// A block on the channel from the capture thread to the recorder: samples in the
// encode format, with the time of its first frame on the performance counter (in
// 100-ns units, the base of the video frames' capture times), or none when the
// device could not say. A discontinuity block does not follow on from the one
// before it (a new stream, a glitch, a gap in the device's delivery).
struct TimedAudioBlock {
    AudioBlock samples;
    std::optional<std::int64_t> time;
    bool discontinuity = false;

    friend bool operator==(const TimedAudioBlock&, const TimedAudioBlock&) = default;
};

using AudioSender = ChannelSender<TimedAudioBlock>;
using AudioReceiver = ChannelReceiver<TimedAudioBlock>;

inline std::pair<AudioSender, AudioReceiver> make_audio_channel() { return make_channel<TimedAudioBlock>(); }
