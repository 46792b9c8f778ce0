#pragma once

namespace vintrel {

// Which of its three looks the welcome screen shows, and what is on it.
struct WelcomeLook {
    enum class Form { idle, busy, waiting };

    Form form = Form::idle;
    bool showsButtons = true;
    bool buttonsEnabled = true;
    bool showsProgress = false;
    bool showsProblem = false;
    // The hint about the browser and the report link.
    bool showsHints = true;
    // Return starts account creation (the create button is the default action).
    bool returnCreatesAccount = true;

    friend bool operator==(const WelcomeLook&, const WelcomeLook&) = default;
};

// Waiting for the browser shows the waiting panel alone: no buttons, and a
// problem set meanwhile waits until the waiting ends. Busy keeps the buttons
// but disables them.
WelcomeLook welcomeLook(bool waitingForBrowser, bool busy, bool hasProblem);

// "Open the Page Again": the remembered page when there is one, else a new
// sign-in that starts on account creation.
enum class ReopenStep { openRememberedPage, startCreatingAccount };
ReopenStep reopenStep(bool hasRememberedPage);

}  // namespace vintrel
