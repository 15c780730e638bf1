/*
 * Hands messages from other threads to the main thread through one vector behind one mutex, both
 * created on first use.
 */
#include "app/native_message_queue.h"

#include <utility>

std::mutex& NativeMessageQueue::Mutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold Mutex() while they touch this vector.
std::vector<NativeMessageQueue::Message>& NativeMessageQueue::Pending() {
    static std::vector<Message> pending;
    return pending;
}

void NativeMessageQueue::Push(Message message) {
    std::lock_guard<std::mutex> lock(Mutex());
    Pending().push_back(std::move(message));
}

std::vector<NativeMessageQueue::Message> NativeMessageQueue::TakeAll() {
    std::lock_guard<std::mutex> lock(Mutex());
    // Moves the whole batch out, so messages are handled without the lock and later pushes start a
    // new batch.
    return std::exchange(Pending(), {});
}
