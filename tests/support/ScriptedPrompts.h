// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/UiPrompts.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

/// Answers the program's dialogs from queues filled by the test, and records every message.
/// An empty queue answers No, "" or -1, as a cancelled dialog would.
class ScriptedPrompts : public ui::UiPrompts {
public:
    struct Shown {
        std::string text;
        std::string title;
    };

    std::vector<Shown> messages;
    std::vector<Shown> questions;
    std::vector<ui::FileDialogSetup> fileDialogs;
    std::deque<Answer> answers;
    std::deque<std::string> inputs;
    std::deque<QString> fileNames;
    std::deque<int> colors;

    void message(std::string_view text, std::string_view title) override {
        messages.push_back({std::string(text), std::string(title)});
    }
    Answer question(std::string_view text, std::string_view title) override {
        questions.push_back({std::string(text), std::string(title)});
        return take(answers, Answer::No);
    }
    /// Recorded among the questions, and counted in `cancellable`.
    Answer questionOrCancel(std::string_view text, std::string_view title) override {
        ++cancellable;
        return question(text, title);
    }
    /// How many questions offered Cancel beside Yes and No.
    int cancellable = 0;
    std::string input(std::string_view prompt, std::string_view title, std::string_view) override {
        questions.push_back({std::string(prompt), std::string(title)});
        return take(inputs, std::string());
    }
    QString saveFileName(const ui::FileDialogSetup& setup) override {
        fileDialogs.push_back(setup);
        return take(fileNames, QString());
    }
    QString openFileName(const ui::FileDialogSetup& setup) override {
        fileDialogs.push_back(setup);
        return take(fileNames, QString());
    }
    int chooseColor(int) override { return take(colors, -1); }
    std::string inputWithChoices(std::string_view prompt, std::string_view title,
                                 const std::vector<std::string>& offered) override {
        choices = offered;
        return input(prompt, title, {});
    }
    /// The choices the last inputWithChoices offered.
    std::vector<std::string> choices;
    /// The items of every menu shown, and the index chosen from each (none: -1).
    std::vector<std::vector<QString>> menus;
    std::deque<int> menuChoices;
    int chooseFromMenu(const std::vector<QString>& items) override {
        menus.push_back(items);
        return take(menuChoices, -1);
    }

private:
    template <class T>
    static T take(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

}  // namespace velmora::test
