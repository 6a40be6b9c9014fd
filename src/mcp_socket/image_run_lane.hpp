#pragma once
// The bridge's one lane for image renders: the permit that lets one shot or
// asset-reference render started through the bridge run at a time, in arrival
// order. Runs wait here while the registry already reports them running.
// Renders started in the interface do not take this lane.
//
// Threads: post from any thread. The jobs run on the lane's own thread,
// started with the first job: a render waits for the blocking pool, so it
// must not run on one of its workers, and a bridge worker must not wait for
// it. Dropping the lane drops the jobs that have not started and waits for
// the one running.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tolvane::mcp_socket {

class ImageRunLane {
public:
    using Job = std::move_only_function<void()>;

    ImageRunLane() = default;
    ImageRunLane(const ImageRunLane&) = delete;
    ImageRunLane& operator=(const ImageRunLane&) = delete;
    ~ImageRunLane();

    void post(Job job);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace tolvane::mcp_socket
