// Sets (or, given null, removes) an environment variable for the lifetime
// of the object; its earlier state comes back at the end.
#pragma once

#include <cstdlib>
#include <string>

class EnvVariable {
public:
    EnvVariable(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    EnvVariable(const char* name, const std::string& value) : EnvVariable(name, value.c_str()) {}
    ~EnvVariable()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvVariable(const EnvVariable&) = delete;
    EnvVariable& operator=(const EnvVariable&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};
