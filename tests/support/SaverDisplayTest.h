// A test with a saver program on an X server of the test's own: the server,
// a client to look at its pixels and send it input, and a poll for what the
// saver shows.
#pragma once

#include "support/PrivateXServer.h"
#include "support/SelfProcess.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Polls until the condition holds or the time is up (a saver under the
// sanitizers takes some seconds to start).
inline bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

class SaverDisplayTest : public KernelObjectTest {
protected:
    void SetUp() override
    {
        KernelObjectTest::SetUp();
        m_server = std::make_unique<PrivateXServer>();
        if (m_server->Display().empty())
            GTEST_SKIP() << "no Xvfb";
        m_x = std::make_unique<XServer>(m_server->Display().c_str());
        ASSERT_TRUE(m_x->IsOpen());
    }

    std::unique_ptr<PrivateXServer> m_server;
    std::unique_ptr<XServer> m_x;
};
