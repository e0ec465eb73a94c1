// Answers the file dialogs for the lifetime of the object: each request is
// recorded and takes the next path of the queue; an empty queue or an empty
// path cancels.
#pragma once

#include "platform/framework/CFileDialog.h"

#include <functional>
#include <string>
#include <vector>

class FileDialogScript {
public:
    FileDialogScript()
    {
        m_previous = vel::SetFileDialogHook([this](const vel::FileDialogRequest& request) {
            m_requests.push_back(request);
            vel::FileDialogAnswer answer;
            if (m_hook)
                m_hook();
            if (!m_answers.empty()) {
                if (!m_answers.front().empty()) {
                    answer.ok = true;
                    answer.paths.push_back(m_answers.front());
                }
                m_answers.erase(m_answers.begin());
            }
            return answer;
        });
    }
    ~FileDialogScript() { vel::SetFileDialogHook(m_previous); }
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    void Answer(const std::string& path) { m_answers.push_back(path); }

    std::vector<vel::FileDialogRequest> m_requests;
    std::vector<std::string> m_answers; // "" cancels
    // Called at each request, before it is answered.
    std::function<void()> m_hook;

private:
    vel::FileDialogHook m_previous;
};
