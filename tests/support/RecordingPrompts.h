// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Prompts.h"

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

/// Answers the program's questions from a queue filled by the test (an empty queue answers No)
/// and records every message and question, so no test waits on a dialog.
class RecordingPrompts : public core::Prompts {
public:
    struct Shown {
        std::string title;
        std::string text;

        friend bool operator==(const Shown&, const Shown&) = default;
        friend void PrintTo(const Shown& shown, std::ostream* os) {
            *os << '"' << shown.title << "\": \"" << shown.text << '"';
        }
    };

    std::vector<Shown> messages;
    std::vector<Shown> questions;
    std::deque<Answer> answers;
    /// Runs after each message is recorded (while the program would wait on the message box).
    std::function<void(const Shown&)> onMessage;

    void message(std::string_view text, std::string_view title) override {
        messages.push_back({std::string(title), std::string(text)});
        if (onMessage) onMessage(messages.back());
    }
    Answer question(std::string_view text, std::string_view title) override {
        questions.push_back({std::string(title), std::string(text)});
        if (answers.empty()) return Answer::No;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    /// Recorded among the questions, and counted in `cancellable`.
    Answer questionOrCancel(std::string_view text, std::string_view title) override {
        ++cancellable;
        return question(text, title);
    }
    /// How many questions offered Cancel beside Yes and No.
    int cancellable = 0;
    std::string input(std::string_view, std::string_view, std::string_view) override { return {}; }
};

}  // namespace velmora::test
