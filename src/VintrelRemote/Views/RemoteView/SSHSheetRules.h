#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/SSHTerminal.h"

namespace vintrel {

// Where the SSH sheet stands.
struct SSHStep {
    enum class Kind { looking, opened, noAnswer, failed, offline };
    Kind kind = Kind::looking;
    // opened: the command line that does what was launched.
    std::string command;
    // opened: whether the terminal started; when it did not, the sheet offers
    // the command to run by hand.
    bool launched = true;
    // noAnswer: the hosts tried, and whether the Mac was on the relay.
    std::vector<std::string> tried;
    bool viaRelay = false;
    // failed: the sentence that says why.
    std::string sentence;
    // failed: whether the tunnel path failed (else the direct one).
    bool throughTunnel = true;

    static SSHStep opened(std::string command, bool launched) {
        SSHStep step{Kind::opened};
        step.command = std::move(command);
        step.launched = launched;
        return step;
    }
    static SSHStep noAnswer(std::vector<std::string> tried, bool viaRelay) {
        SSHStep step{Kind::noAnswer};
        step.tried = std::move(tried);
        step.viaRelay = viaRelay;
        return step;
    }
    static SSHStep failed(std::string sentence, bool throughTunnel) {
        SSHStep step{Kind::failed};
        step.sentence = std::move(sentence);
        step.throughTunnel = throughTunnel;
        return step;
    }

    friend bool operator==(const SSHStep&, const SSHStep&) = default;
};

inline constexpr const char* unsafeUserSentence = "The user name on that Mac cannot be passed to SSH safely.";

// What the Mac's tunnel policy says about SSH.
enum class SSHTunnelAccess { noPolicy, notAllowed, allowed };

// One button of the sheet's bottom row; `action` is "close", "start" or "tunnel".
struct SSHButton {
    std::string title;
    std::string action;
    bool isDefault = false;  // answers Return
    bool isCancel = false;   // answers Escape
    friend bool operator==(const SSHButton&, const SSHButton&) = default;
};

std::vector<SSHButton> sshButtons(const SSHStep& step, SSHTunnelAccess access);

// The texts of a step, in the order the sheet shows them. `body` texts are
// in the body font, `captions` dimmed; `steps` are the numbered Remote Login
// steps, shown after the body and before the captions.
struct SSHStepTexts {
    std::vector<std::string> body;
    std::vector<std::string> steps;
    std::vector<std::string> captions;
    friend bool operator==(const SSHStepTexts&, const SSHStepTexts&) = default;
};

std::string sshTitle(const std::string& macName);
// "your terminal" for the desktop's default handler, else the choice's title.
std::string sshTerminalName(SSHTerminal terminal);
SSHStepTexts sshStepTexts(const SSHStep& step, const std::string& macName, SSHTunnelAccess access,
                          const std::optional<std::string>& userName, SSHTerminal terminal);

// The command line as the words a terminal runs. The helpers that made it
// let no blank into a user or host, so the blanks are its only separators.
std::vector<std::string> sshCommandWords(const std::string& command);

}  // namespace vintrel
