// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora::core {

/// The questions and messages the program puts to the user. The window program answers them
/// with message boxes and the input box; tests and velmora-cli pass their own answerer, so no
/// test ever waits on a dialog. Texts are the program's 8-bit (windows-1252) texts.
class Prompts {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    /// A message with an OK button; `title` may be empty (the program's name is shown then).
    virtual void message(std::string_view text, std::string_view title) = 0;
    /// A question with the buttons Yes and No.
    virtual Answer question(std::string_view text, std::string_view title) = 0;
    /// A question with the buttons Yes, No and Cancel (closing it answers Cancel). Answerers
    /// without a Cancel button answer it as question().
    virtual Answer questionOrCancel(std::string_view text, std::string_view title) {
        return question(text, title);
    }
    /// The input box: the typed text, or "" when cancelled.
    virtual std::string input(std::string_view prompt, std::string_view title, std::string_view defaultText) = 0;
};

/// "Let pending window events run": the window program passes a call of
/// QCoreApplication::processEvents(); elsewhere it does nothing.
using Yield = std::function<void()>;

}  // namespace velmora::core
