// Installs a message-box sink for the lifetime of the object: every box is
// recorded, and the answers queued with Answer() are given in order (the
// default button once the queue is empty).
#pragma once

#include "platform/core/MessageBox.h"

#include <deque>
#include <vector>

class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes()
    {
        m_previous = vel::SetMessageBoxSink([this](const vel::MessageBoxCall& call) {
            m_shown.push_back(call);
            if (m_answers.empty())
                return vel::DefaultMessageBoxAnswer(call.type);
            int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~ScriptedMessageBoxes() { vel::SetMessageBoxSink(m_previous); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<vel::MessageBoxCall>& Shown() const { return m_shown; }

private:
    vel::MessageBoxSink m_previous;
    std::deque<int> m_answers;
    std::vector<vel::MessageBoxCall> m_shown;
};
