// Base of tests whose processes run on an X server of the test's own:
// skipped where Xvfb cannot start; m_x is a connection of the test to it.
#pragma once

#include "support/PrivateXServer.h"
#include "tools/x11/XServer.h"

#include <gtest/gtest.h>

#include <memory>

class PrivateXServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (m_server.Display().empty())
            GTEST_SKIP() << "no Xvfb";
        m_x = std::make_unique<XServer>(m_server.Display().c_str());
        ASSERT_TRUE(m_x->IsOpen());
    }

    PrivateXServer m_server;
    std::unique_ptr<XServer> m_x;
};
