// The console window and the welcome screen over a real account controller:
// which screen shows, what the welcome screen shows of a browser sign-in,
// and when a Mac's join request may cover the window.
#include <gtest/gtest.h>

#include "ControllerHarness.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"

namespace vintrel {
namespace {

class AccountWindow : public AnnasAccount {
protected:
    void SetUp() override {
        AnnasAccount::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(h.startBoth());
        root = std::make_unique<RootModel>(*h.model, nullptr);
        root->setAccount(h.controller.get());
        welcome.follow(*h.controller);
    }

    ControllerHarness h{service};
    std::unique_ptr<RootModel> root;
    WelcomeModel welcome;
};

TEST_F(AccountWindow, TheWelcomeScreenShowsWhileSignedOutAndTheWindowOnlyFadesOnSignInAndOut) {
    int screens = 0;
    // The fixture's root outlives a test's counters; the connections go with them.
    QObject listening;
    QObject::connect(root.get(), &RootModel::signedOutChanged, &listening, [&screens] { ++screens; });
    EXPECT_TRUE(root->signedOut());

    welcome.signIn();
    ASSERT_EQ(h.opened.size(), 1u) << "the welcome screen's button starts the browser sign-in";
    EXPECT_EQ(welcome.form(), "waiting");
    EXPECT_EQ(welcome.pendingSignInUrl(), h.opened.back());
    welcome.cancel();
    EXPECT_FALSE(h.controller->waitingForBrowser());
    EXPECT_EQ(welcome.form(), "idle");

    // Through setup, the recovery key and ready: one change of screen.
    ASSERT_TRUE(h.signInReady(anna.id));
    EXPECT_FALSE(root->signedOut());
    EXPECT_EQ(screens, 1);

    h.controller->signOut();
    ASSERT_TRUE(h.settled());
    EXPECT_TRUE(root->signedOut());
    EXPECT_EQ(screens, 2);
}

TEST_F(AccountWindow, AJoinRequestWaitsForTheAddAMacSheetAndClosingItOnlyDismissesIt) {
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::string macKey = base64::encode(DeviceIdentity("Joining").publicIdentity().signingKey);
    const std::string first = service.addJoin(anna.workspaceID, macKey, "Studio Mac", "attached");

    h.model->setShowingAddMac(true);
    ASSERT_TRUE(h.runUntil([&] { return h.controller->joinPrompt().has_value(); }, 120));
    EXPECT_FALSE(root->showingJoin()) << "never over the Add-a-Mac sheet";
    int sheets = 0;
    QObject listening;
    QObject::connect(root.get(), &RootModel::sheetsChanged, &listening, [&sheets] { ++sheets; });
    root->dismiss("addMac");
    EXPECT_TRUE(root->showingJoin()) << "shown once that sheet closes";
    EXPECT_GE(sheets, 1);

    root->dismiss("join");
    EXPECT_FALSE(h.controller->joinPrompt());
    ASSERT_EQ(h.controller->pendingJoins().size(), 1u) << "dismissed, not decided";
    EXPECT_EQ(service.joinStatus(first), "attached");

    // A join the account settles itself closes the sheet without a dismissal:
    // the next request is still prompted.
    const std::string second = service.addJoin(anna.workspaceID, macKey, "Lab Mini", "attached");
    ASSERT_TRUE(h.runUntil([&] { return root->showingJoin() && h.controller->joinPrompt()->name == "Lab Mini"; }, 120));
    h.controller->approveJoin();
    ASSERT_TRUE(h.settled());
    EXPECT_FALSE(root->showingJoin());
    EXPECT_TRUE(service.grantOf(second));
}

TEST_F(AccountWindow, AMacAskingWithoutANameIsRaisedAndSoIsTheNextOne) {
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::string macKey = base64::encode(DeviceIdentity("Joining").publicIdentity().signingKey);
    const std::string nameless = service.addJoin(anna.workspaceID, macKey, "", "attached");
    ASSERT_TRUE(h.runUntil([&] { return h.controller->joinPrompt().has_value(); }, 120));
    EXPECT_TRUE(root->showingJoin()) << "a request with an empty name gets its sheet";

    h.controller->declineJoin();
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(service.joinStatus(nameless), "declined");
    service.addJoin(anna.workspaceID, macKey, "Lab Mini", "attached");
    ASSERT_TRUE(h.runUntil([&] { return root->showingJoin(); }, 120)) << "a later request is raised once that one is decided";
    EXPECT_EQ(h.controller->joinPrompt()->name, "Lab Mini");
}

}  // namespace
}  // namespace vintrel
