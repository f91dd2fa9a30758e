/*
 * Checks that thread_cached_device creates a device once per thread, hands back that same device
 * on later requests, releases it when the thread ends, does not keep failures, and that
 * drop_thread_cached_device affects only the calling thread. Devices are shared_ptr<int> made by
 * FakeFactory, so comparing get() tells whether two results are one device, and the factory's call
 * count tells whether a request created one or reused it. Each test passes its own local Tag type,
 * so each test uses a distinct template instantiation and cannot see devices another test made.
 */
#include "core/capture/device_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A device is a shared pointer, so copies are references to one object.
using FakeDevice = std::shared_ptr<int>;

// The counters are atomic because the factory's lambda also runs on threads the tests start.
struct FakeFactory {
    std::atomic<int> calls{0};
    std::atomic<int> failures_left{0};
    // The returned lambda captures this, so the factory must outlive every call made through it.
    std::function<Result<FakeDevice>()> create() {
        return [this]() -> Result<FakeDevice> {
            // The count rises before the failure check, so failed attempts count too: one failure
            // and one success give calls == 2.
            int n = ++calls;
            if (failures_left > 0) {
                --failures_left;
                return fail("no device");
            }
            // Each device holds its call number, a new object per call.
            return std::make_shared<int>(n);
        };
    }
};

}  // namespace

TEST(ThreadCachedDevice, TwoRequestsOnOneThreadCreateOneDevice) {
    struct Tag {};
    FakeFactory factory;
    auto first = thread_cached_device<FakeDevice, Tag>(factory.create());
    auto second = thread_cached_device<FakeDevice, Tag>(factory.create());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(factory.calls, 1);
    EXPECT_EQ(first->get(), second->get());
}

TEST(ThreadCachedDevice, EachThreadCreatesItsOwnAndReleasesItAtTheEnd) {
    struct Tag {};
    FakeFactory factory;
    std::weak_ptr<int> made_on_thread;
    auto on_main = thread_cached_device<FakeDevice, Tag>(factory.create());
    std::thread([&] {
        auto device = thread_cached_device<FakeDevice, Tag>(factory.create());
        ASSERT_TRUE(device);
        // A weak_ptr observes the thread's device without keeping it alive.
        made_on_thread = *device;
        EXPECT_NE(device->get(), on_main->get());
    }).join();
    EXPECT_EQ(factory.calls, 2);
    // Expired after join: once the thread ended, nothing held its device any more, including the
    // thread's cache.
    EXPECT_TRUE(made_on_thread.expired());
}

TEST(ThreadCachedDevice, FailureIsReturnedAndNotKept) {
    struct Tag {};
    FakeFactory factory;
    factory.failures_left = 1;
    auto failed = thread_cached_device<FakeDevice, Tag>(factory.create());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().outermost(), "no device");
    // The failure was not cached, so this request calls the factory again; the next one reuses the
    // result.
    auto made = thread_cached_device<FakeDevice, Tag>(factory.create());
    auto cached = thread_cached_device<FakeDevice, Tag>(factory.create());
    ASSERT_TRUE(made && cached);
    EXPECT_EQ(factory.calls, 2);
    EXPECT_EQ(made->get(), cached->get());
}

TEST(ThreadCachedDevice, DroppedDeviceIsReplacedAndOtherThreadsKeepTheirs) {
    struct Tag {};
    FakeFactory factory;
    auto lost = thread_cached_device<FakeDevice, Tag>(factory.create());
    std::atomic<bool> made{false}, dropped{false}, checked{false};
    std::thread keeper([&] {
        auto device = thread_cached_device<FakeDevice, Tag>(factory.create());
        made = true;
        while (!dropped) std::this_thread::yield();
        auto again = thread_cached_device<FakeDevice, Tag>(factory.create());
        EXPECT_EQ(again->get(), device->get());
        checked = true;
    });
    while (!made) std::this_thread::yield();
    drop_thread_cached_device<FakeDevice, Tag>();
    dropped = true;
    keeper.join();
    EXPECT_TRUE(checked);
    // The copy handed out before the drop is still a valid reference.
    ASSERT_TRUE(lost && *lost);
    auto fresh = thread_cached_device<FakeDevice, Tag>(factory.create());
    auto cached = thread_cached_device<FakeDevice, Tag>(factory.create());
    ASSERT_TRUE(fresh && cached);
    EXPECT_NE(fresh->get(), lost->get());
    EXPECT_EQ(fresh->get(), cached->get());
    // Three creations: main's first device, the keeper's, and main's replacement after the drop.
    EXPECT_EQ(factory.calls, 3);
}
