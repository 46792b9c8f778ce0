/*
 * Checks which form and controls the welcome screen shows for given flags, and which requests its
 * model sends out when buttons are pressed. The first test compares a table of flag combinations
 * with complete expected looks. The second drives one model through idle, busy and waiting while
 * signal spies count its requests. Its steps depend on their order: each starts from the flags the
 * steps before left set, and takeFirst empties a spy so that the next count starts at zero.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "VintrelRemote/Views/WelcomeView/WelcomeLook.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"

namespace vintrel {
namespace {

TEST(WelcomeLook, ThreeLooks) {
    using F = WelcomeLook::Form;
    // The expected look is filled in by position, form first, so reordering the members of
    // WelcomeLook changes what each row below means.
    struct Case {
        bool waiting, busy, problem;
        WelcomeLook expected;
    };
    const Case cases[] = {
        {false, false, false, {F::idle, true, true, false, false, true, true}},
        {false, false, true, {F::idle, true, true, false, true, true, true}},
        {false, true, false, {F::busy, true, false, true, false, true, false}},
        {false, true, true, {F::busy, true, false, true, true, true, false}},
        // Waiting shows the panel alone, whatever else is set meanwhile.
        {true, false, true, {F::waiting, false, false, false, false, false, false}},
        {true, true, true, {F::waiting, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // A failing row is named by its three flags run together, as falsetruetrue for busy with a
        // problem.
        SCOPED_TRACE(testing::Message() << c.waiting << c.busy << c.problem);
        EXPECT_EQ(welcomeLook(c.waiting, c.busy, c.problem), c.expected);
    }
    EXPECT_EQ(reopenStep(true), ReopenStep::openRememberedPage);
    EXPECT_EQ(reopenStep(false), ReopenStep::startCreatingAccount);
}

TEST(WelcomeModel, ButtonsAskOnlyWhenUsable) {
    WelcomeModel model;
    QSignalSpy signIns(&model, &WelcomeModel::signInOnWebRequested);
    QSignalSpy opens(&model, &WelcomeModel::openUrlRequested);
    QSignalSpy cancels(&model, &WelcomeModel::cancelWebSignInRequested);

    model.pressReturn();
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_TRUE(signIns.takeFirst().at(0).toBool()) << "Return creates an account";
    model.signIn();
    EXPECT_FALSE(signIns.takeFirst().at(0).toBool());
    model.cancel();
    model.openPageAgain();
    EXPECT_EQ(cancels.size() + opens.size() + signIns.size(), 0) << "no waiting panel, no waiting actions";

    model.setBusy(true);
    model.pressReturn();
    model.createAccount();
    EXPECT_EQ(signIns.size(), 0);

    // Busy is cleared first, so that the silence of Return below comes from waiting alone.
    model.setBusy(false);
    model.setWaitingForBrowser(true);
    model.pressReturn();
    EXPECT_EQ(signIns.size(), 0);
    model.openPageAgain();
    ASSERT_EQ(signIns.size(), 1) << "nothing remembered: a new sign-in on account creation";
    EXPECT_TRUE(signIns.takeFirst().at(0).toBool());
    const QUrl page(QStringLiteral("http://127.0.0.1:8080/connect/?code_challenge=abc"));
    model.setPendingSignInUrl(page);
    model.openPageAgain();
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens.takeFirst().at(0).toUrl(), page);
    EXPECT_EQ(signIns.size(), 0);
    model.cancel();
    EXPECT_EQ(cancels.size(), 1);
}

}  // namespace
}  // namespace vintrel
