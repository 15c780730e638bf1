#pragma once
// Callbacks from the native side wait here: the Java class may send them from any of its threads,
// and the game takes them on the main thread in its next input phase.
#include <mutex>
#include <string>
#include <vector>

class NativeMessageQueue {
public:
    struct Message {
        std::string object;
        std::string method;
        std::string text;
    };

    NativeMessageQueue() = delete;

    // Any thread.
    static void Push(Message message);
    // Everything queued so far, in arrival order; the main thread.
    static std::vector<Message> TakeAll();

private:
    static std::mutex& Mutex();
    static std::vector<Message>& Pending();
};
