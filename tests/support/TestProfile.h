// An application object whose profile lives in a fresh folder of its own for
// the length of one test.
#pragma once

#include "platform/framework/CWinApp.h"
#include "platform/registry/Registry.h"
#include "support/TempFolder.h"

class TestProfile {
public:
    TestProfile() : m_app("VelTest")
    {
        vel_registry_test::SetFolder(m_folder.Path().c_str());
        m_app.SetRegistryKey("Velmoria Test");
    }
    ~TestProfile() { vel_registry_test::SetFolder(nullptr); }
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    CWinApp& App() { return m_app; }

private:
    TempFolder m_folder;
    CWinApp m_app;
};
