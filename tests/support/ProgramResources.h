// Stands a program's compiled resource file (VEL_EDITOR_RES, VEL_SAVER_RES)
// in for the test program's own resources while the object lives.
#pragma once

#include "platform/resources/Resources.h"

#include <fstream>
#include <iterator>
#include <string>

class ProgramResources {
public:
    explicit ProgramResources(const char* resPath)
    {
        std::ifstream in(resPath, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!m_bytes.empty())
            SetProgramResourcesForTest(m_bytes.data(), m_bytes.size());
    }
    ~ProgramResources() { SetProgramResourcesForTest(nullptr, 0); }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    bool Loaded() const { return !m_bytes.empty(); }

private:
    std::string m_bytes;
};
