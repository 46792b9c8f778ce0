#include "WelcomeLook.h"

namespace vintrel {

WelcomeLook welcomeLook(bool waitingForBrowser, bool busy, bool hasProblem) {
    if (waitingForBrowser) {
        return {WelcomeLook::Form::waiting, false, false, false, false, false, false};
    }
    if (busy) return {WelcomeLook::Form::busy, true, false, true, hasProblem, true, false};
    return {WelcomeLook::Form::idle, true, true, false, hasProblem, true, true};
}

ReopenStep reopenStep(bool hasRememberedPage) {
    return hasRememberedPage ? ReopenStep::openRememberedPage : ReopenStep::startCreatingAccount;
}

}  // namespace vintrel
