/*
 * Tests the channel that make_channel returns as a sender end and a receiver end sharing one
 * queue. try_receive never waits: it answers Received with the oldest item, Empty while the sender
 * still lives, or Closed. A dropped sender closes the channel only after what it sent has been
 * taken. A dropped or closed receiver makes every later send return false and frees the items
 * still waiting.
 */
#include "recording/audio/channel.h"

#include <gtest/gtest.h>

#include <thread>

TEST(AudioChannel, BlocksArriveInOrderThenEmptyWhileTheSenderLives) {
    auto [sender, receiver] = make_channel<AudioBlock>();
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Empty);
    EXPECT_TRUE(sender.send({1.0f}));
    EXPECT_TRUE(sender.send({2.0f, 3.0f}));
    EXPECT_TRUE(sender.send({}));
    ASSERT_EQ(receiver.try_receive(block), ReceiveStatus::Received);
    EXPECT_EQ(block, AudioBlock{1.0f});
    ASSERT_EQ(receiver.try_receive(block), ReceiveStatus::Received);
    EXPECT_EQ(block, (AudioBlock{2.0f, 3.0f}));
    ASSERT_EQ(receiver.try_receive(block), ReceiveStatus::Received);
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Empty);
}

TEST(AudioChannel, ADroppedSenderClosesOnlyAfterWhatItSent) {
    auto [sender, receiver] = make_channel<AudioBlock>();
    sender.send({1.0f});
    { ChannelSender<AudioBlock> gone = std::move(sender); }
    // After the move, the end named sender owns no queue, so its send returns false instead of
    // reaching the receiver.
    EXPECT_FALSE(sender.send({9.0f}));  // a moved-from end sends nothing
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Received);
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
}

TEST(AudioChannel, ADroppedReceiverRefusesSendsAndFreesWhatWaited) {
    auto [sender, receiver] = make_channel<AudioBlock>();
    auto waiting = std::make_shared<int>(0);
    auto [tx, rx] = make_channel<std::shared_ptr<int>>();
    tx.send(waiting);
    EXPECT_EQ(waiting.use_count(), 2);
    // Assigning a default-made end drops rx and the queued copy of waiting with it, so the use
    // count falls from 2 back to 1.
    rx = {};  // assigning over an end drops it
    EXPECT_EQ(waiting.use_count(), 1);
    EXPECT_FALSE(tx.send(waiting));

    EXPECT_TRUE(sender.send({1.0f}));
    receiver.close();
    EXPECT_FALSE(sender.send({2.0f}));
    AudioBlock block;
    EXPECT_EQ(receiver.try_receive(block), ReceiveStatus::Closed);
}

TEST(AudioChannel, EveryBlockOfAnotherThreadArrivesOnce) {
    auto [sender, receiver] = make_channel<AudioBlock>();
    std::thread producer([tx = std::move(sender)]() mutable {
        for (int i = 0; i < 10'000; ++i) tx.send({float(i)});
    });
    int next = 0;
    AudioBlock block;
    // The loop spins on try_receive without sleeping. Closed comes only after the producer's
    // lambda ends and destroys tx, which is after all 10'000 sends. The loop therefore sees each
    // value exactly once and in order before it breaks.
    for (;;) {
        const ReceiveStatus status = receiver.try_receive(block);
        if (status == ReceiveStatus::Closed) break;
        if (status == ReceiveStatus::Received) {
            ASSERT_EQ(block, AudioBlock{float(next)});
            ++next;
        }
    }
    producer.join();
    EXPECT_EQ(next, 10'000);
}
