/*
 * Turns the SSH sheet's state into what the user reads and can press. The functions keep no state:
 * the caller passes the step, the Mac's name, its tunnel access, the user name and the terminal,
 * and gets plain values back. sshStepTexts picks the wording by step kind and leaves the two
 * longer cases to openedTexts and noAnswerTexts. sshButtons switches on the same kind, so a new
 * kind needs a case in both, and its action strings must match what the model's run understands.
 */
#include "SSHSheetRules.h"

#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

// A step that offers a retry makes one button the default. With noAnswer and allowed access that
// is the tunnel, so Try Again gives up the Return key; without that access Try Again takes it
// back.
std::vector<SSHButton> sshButtons(const SSHStep& step, SSHTunnelAccess access) {
    const SSHButton cancel{"Cancel", "close", false, true};
    switch (step.kind) {
    case SSHStep::Kind::looking:
    case SSHStep::Kind::offline: return {cancel};
    case SSHStep::Kind::opened: return {{"Done", "close", true, false}};
    case SSHStep::Kind::noAnswer:
        if (access == SSHTunnelAccess::allowed) {
            return {cancel, {"Try Again", "start", false, false}, {"Use a Tunnel", "tunnel", true, false}};
        }
        return {cancel, {"Try Again", "start", true, false}};
    case SSHStep::Kind::failed:
        // The retry repeats the path that failed: a failed tunnel is tried as a tunnel again, a
        // failed direct attempt starts a new search.
        return {cancel, {"Try Again", step.throughTunnel ? "tunnel" : "start", true, false}};
    }
    // Reached only if kind holds a value outside the enum; the sheet can still be closed then.
    return {cancel};
}

std::string sshTitle(const std::string& macName) { return "SSH to " + macName; }

std::string sshTerminalName(SSHTerminal terminal) {
    return terminal == SSHTerminal::system ? "your terminal" : std::string(title(terminal));
}

namespace {

SSHStepTexts openedTexts(const SSHStep& step, const std::string& name, const std::optional<std::string>& userName,
                         SSHTerminal terminal) {
    SSHStepTexts texts;
    const std::string program = sshTerminalName(terminal);
    if (step.launched) {
        texts.body.push_back("Opened " + program + ". SSH asks for the password or uses your key; Vintrel never sees either.");
    } else {
        texts.body.push_back("Could not open " + program +
                             ". Copy the command and run it in a terminal; SSH asks for the password or uses your key.");
    }
    // Without a reported user name the login falls back to the local one, so the caption explains
    // why it may be the wrong name.
    if (!userName) {
        texts.captions.push_back("Vintrel on " + name +
                                 " does not report its user name yet, so SSH uses your name on this computer. Update Vintrel there to fill it in.");
    }
    texts.captions.push_back("To reach Desktop, Documents or Downloads over SSH, give sshd-keygen-wrapper Full Disk Access on " + name +
                             " (System Settings \u25B8 Privacy & Security).");
    return texts;
}

// Allowed access is tested first, so it wins whether or not the Mac is on the relay. The relay
// branch then covers a missing or refusing policy, and the last branch a Mac reached directly
// without tunnel permission, the one case that fills the numbered steps.
SSHStepTexts noAnswerTexts(const SSHStep& step, const std::string& name, SSHTunnelAccess access,
                           const std::optional<std::string>& userName) {
    SSHStepTexts texts;
    if (access == SSHTunnelAccess::allowed) {
        const std::string where = step.viaRelay ? "directly" : "on this network";
        const std::string relay = step.viaRelay ? ", through Vintrel's relay" : "";
        texts.body.push_back(name + "'s SSH server did not answer " + where +
                             ". SSH can go through an end-to-end encrypted tunnel instead" + relay + ".");
        texts.captions.push_back("If it does not answer through the tunnel either, turn on Remote Login on " + name +
                                 ": System Settings \u25B8 General \u25B8 Sharing.");
    } else if (step.viaRelay) {
        const std::string lead = name + " is reachable only through Vintrel's relay right now. ";
        texts.body.push_back(access == SSHTunnelAccess::noPolicy
                                 ? lead + "SSH through the relay needs a newer Vintrel on that Mac: update it there."
                                 : lead + "To SSH through it, allow SSH tunnels on that Mac: Vintrel \u25B8 Settings \u25B8 Remote management \u25B8 Tunnels \u25B8 SSH only.");
    } else {
        texts.body.push_back(name + "'s SSH server did not answer. Turn on Remote Login there:");
        const std::string who = userName ? "\u201C" + *userName + "\u201D" : "your user";
        texts.steps = {"On " + name + ", open System Settings \u25B8 General \u25B8 Sharing.",
                       "Turn on Remote Login, and allow access for " + who + ".",
                       "Come back here and choose Try Again."};
        texts.captions.push_back("Vintrel cannot turn it on for you: that needs an administrator on that Mac.");
    }
    if (!step.tried.empty()) {
        std::string joined;
        // The separator goes before each host but the first, so hosts "a" and "b" give "Tried: a,
        // b."
        for (const std::string& host : step.tried) joined += (joined.empty() ? "" : ", ") + host;
        texts.captions.push_back("Tried: " + joined + ".");
    }
    return texts;
}

}  // namespace

SSHStepTexts sshStepTexts(const SSHStep& step, const std::string& macName, SSHTunnelAccess access,
                          const std::optional<std::string>& userName, SSHTerminal terminal) {
    switch (step.kind) {
    case SSHStep::Kind::looking: return {{"Looking for " + macName + "'s SSH server on this network\u2026"}, {}, {}};
    case SSHStep::Kind::offline:
        return {{macName + " is not connected. SSH is offered once Vintrel Remote reaches it."}, {}, {}};
    case SSHStep::Kind::failed:
        return {{(step.throughTunnel ? "Could not open SSH through a tunnel: " : "Could not open SSH: ") + step.sentence}, {}, {}};
    case SSHStep::Kind::opened: return openedTexts(step, macName, userName, terminal);
    case SSHStep::Kind::noAnswer: return noAnswerTexts(step, macName, access, userName);
    }
    return {};
}

// For example, "ssh user@host" becomes the two words "ssh" and "user@host".
std::vector<std::string> sshCommandWords(const std::string& command) { return toolText::split(command, ' '); }

}  // namespace vintrel
