#include "Platform/Desktop/SSHTerminal.h"

#include <array>
#include <utility>

namespace vintrel {

namespace {

// How each terminal program takes a command to run: the words that come
// before the command. Debian's alternative first, then the common ones.
struct TerminalForm {
    const char* program;
    std::vector<std::string> lead;
};

const std::vector<TerminalForm>& terminalForms() {
    static const std::vector<TerminalForm> forms = {
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"tilix", {"-e"}},
        {"kitty", {}},
        {"alacritty", {"-e"}},
        {"foot", {}},
        {"xterm", {"-e"}},
    };
    return forms;
}

}  // namespace

std::string_view rawValue(SSHTerminal terminal) {
    switch (terminal) {
    case SSHTerminal::system: return "system";
    case SSHTerminal::terminal: return "terminal";
    }
    return "system";
}

std::optional<SSHTerminal> sshTerminalFromRaw(std::string_view raw) {
    for (SSHTerminal terminal : allSSHTerminals()) {
        if (rawValue(terminal) == raw) return terminal;
    }
    return std::nullopt;
}

SSHTerminal sshTerminalPreference(const std::optional<std::string>& stored) {
    if (!stored) return SSHTerminal::system;
    return sshTerminalFromRaw(*stored).value_or(SSHTerminal::system);
}

std::string_view title(SSHTerminal terminal) {
    switch (terminal) {
    case SSHTerminal::system: return "Default app for ssh:// links";
    case SSHTerminal::terminal: return "Terminal";
    }
    return "";
}

const std::vector<SSHTerminal>& allSSHTerminals() {
    static const std::vector<SSHTerminal> all = {SSHTerminal::system, SSHTerminal::terminal};
    return all;
}

LaunchPlan defaultHandlerPlan(const std::string& url) {
    return LaunchPlan{"xdg-open", {url}};
}

LaunchPlan sshLaunchPlan(SSHTerminal choice, const std::string& url, const std::vector<std::string>& command,
                         const ProgramFinder& find) {
    if (choice == SSHTerminal::terminal && !command.empty()) {
        for (const TerminalForm& form : terminalForms()) {
            std::optional<std::string> path = find(form.program);
            if (!path) continue;
            LaunchPlan plan{std::move(*path), form.lead};
            plan.arguments.insert(plan.arguments.end(), command.begin(), command.end());
            return plan;
        }
    }
    return defaultHandlerPlan(url);
}

}  // namespace vintrel
