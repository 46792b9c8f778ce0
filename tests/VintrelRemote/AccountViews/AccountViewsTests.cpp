// The account page, the join strip and prompt, the report sheet and the
// fingerprint row as the program loads them: the console window over a real
// account controller and the test account service, driven by clicks and keys.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>

#include "ControllerHarness.h"
#include "RemoteCrypto/Identity.h"
#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/Views/RootView/RootModel.h"
#include "VintrelRemote/Views/Theme/EngineSetup.h"
#include "VintrelRemote/Views/WelcomeView/WelcomeModel.h"

namespace vintrel {
namespace {

// The console window of one harness, tall enough that every control of the
// pages lies inside it and a click lands on what it aims at.
class ConsoleWindowUnderTest {
public:
    // The models are wired to the harness before the QML loads, so the window's first bindings
    // already see the account. A constructor can't use ASSERT macros, so every failure here leaves
    // window_ null, and the caller must check loaded() before using anything else.
    explicit ConsoleWindowUnderTest(ControllerHarness& h) : root_(*h.model, h.preferences.get()) {
        root_.setAccount(h.controller.get());
        welcome_.follow(*h.controller);
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        prepareEngine(engine_);
        // Initial properties are applied as the root object is created, so they have to be set
        // before load(). Set later, they would not reach this window.
        engine_.setInitialProperties({{QStringLiteral("root"), QVariant::fromValue(&root_)},
                                      {QStringLiteral("welcome"), QVariant::fromValue(&welcome_)}});
        engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/VintrelRemote/RootView/ConsoleWindow.qml")));
        // A QML file that fails to load leaves no root object, and first() on an empty list would
        // be undefined.
        if (engine_.rootObjects().isEmpty()) return;
        window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
        if (!window_) return;
        window_->resize(1240, 2000);
        window_->show();
        window_->requestActivate();
        // Clicks need a window that is really on screen, so one that is not exposed in time counts
        // as not loaded.
        if (!QTest::qWaitForWindowExposed(window_)) window_ = nullptr;
    }

    bool loaded() const { return window_ != nullptr; }
    RootModel& root() { return root_; }
    QQuickWindow& window() { return *window_; }

    // Items by objectName, through the item tree (list delegates, popups in
    // the overlay) as well as the object tree; the first one showing wins.
    QQuickItem* item(const QString& name, QObject* under = nullptr) const {
        // Remembers the first match that is not showing while the search goes on for one that is.
        // A caller then gets a hidden item rather than null, and null means that no item has the
        // name.
        QQuickItem* hidden = nullptr;
        QObject* found = find(name, under, [&hidden](QObject* object) {
            auto* candidate = qobject_cast<QQuickItem*>(object);
            if (!candidate) return false;
            if (!hidden) hidden = candidate;
            return candidate->isVisible();
        });
        // The cast needs no check, because the callback above accepts nothing but a QQuickItem.
        return found ? static_cast<QQuickItem*>(found) : hidden;
    }
    // The Qt Quick Controls popup of a sheet, which is no item.
    QObject* sheet(const QString& name) const {
        // The test is turned round from item(): a popup's objectName sits on a plain QObject, so
        // items of the same name are passed over.
        return find(name, nullptr, [](QObject* object) { return qobject_cast<QQuickItem*>(object) == nullptr; });
    }
    // isVisible() is the effective state, so an item whose own flag is set but whose parent is
    // hidden does not count as showing. A missing item gives false as well.
    bool showing(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // isEnabled() takes the parents into account too: disabling a container makes each control
    // inside it report false. A missing item also reads as disabled, so checks for false are
    // paired with a check for true on the same name.
    bool enabled(const QString& name, QObject* under = nullptr) const {
        QQuickItem* found = item(name, under);
        return found && found->isEnabled();
    }

    // The press goes to the window at the item's centre, not to the item itself, so Qt's own hit
    // testing decides who gets it and a covering or disabled item behaves as it would for a user.
    // An item of 100 by 40 at (200, 300) in the scene is pressed at (250, 320). ASSERT leaves only
    // this function, and the calling test runs on.
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
    }
    void click(const QString& name, QObject* under = nullptr) { click(item(name, under)); }
    // Gives the field the keyboard focus and types at its cursor. Text already in the field is not
    // removed, and an empty string does nothing but move the focus.
    void type(const QString& field, const QString& text) {
        QQuickItem* target = item(field);
        ASSERT_NE(target, nullptr) << field.toStdString();
        window_->requestActivate();
        // Active focus takes key events only in the active window, which matters once a test has
        // two consoles open.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_, 2000));
        target->forceActiveFocus();
        keys(text);
    }
    void keys(const QString& text) {
        // One key event per character. toLatin1() gives 0 for a character outside Latin-1, so
        // texts passed here must stay within it.
        for (const QChar character : text) QTest::keyClick(window_, character.toLatin1());
    }
    // Lets bindings and popups' transitions catch up.
    static void settle() { QTest::qWait(50); }

private:
    // Searches breadth first from one object, or from the window and its content item when none is
    // given, so matches nearer the start come first. An object that accept() turns down is still
    // searched below.
    QObject* find(const QString& name, QObject* under, const std::function<bool(QObject*)>& accept) const {
        std::deque<QObject*> queue;
        if (under) {
            queue.push_back(under);
        } else {
            queue.push_back(window_);
            queue.push_back(window_->contentItem());
        }
        // An item is often both an object child and a visual child of the same parent. This set
        // lets it be examined once and keeps the walk finite.
        std::unordered_set<QObject*> seen;
        while (!queue.empty()) {
            QObject* object = queue.front();
            queue.pop_front();
            if (!seen.insert(object).second) continue;
            if (object->objectName() == name && accept(object)) return object;
            for (QObject* child : object->children()) queue.push_back(child);
            // An item can have a visual parent that is not its QObject parent, as list delegates
            // do, so children() alone would miss it.
            if (auto* quickItem = qobject_cast<QQuickItem*>(object)) {
                for (QQuickItem* child : quickItem->childItems()) queue.push_back(child);
            }
        }
        return nullptr;
    }

    // The order of these members matters. The engine is declared after the two models, so it is
    // destroyed before them and no binding is left reading a dead model. The window belongs to the
    // engine, and window_ only points to it.
    RootModel root_;
    WelcomeModel welcome_;
    QQmlApplicationEngine engine_;
    QQuickWindow* window_ = nullptr;
};

// One signed-up account, a harness on its service and a window over that harness. The harness is
// built with the fixture, but its start and the window wait for SetUp(), where a failure can stop
// the test.
class AccountViews : public AnnasAccount {
protected:
    void SetUp() override {
        AnnasAccount::SetUp();
        // A failed ASSERT in the base returns only from the base's SetUp(), so it has to be looked
        // for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(h.startBoth());
        view = std::make_unique<ConsoleWindowUnderTest>(h);
        ASSERT_TRUE(view->loaded());
    }
    // The window holds pointers into the harness, so it goes first.
    void TearDown() override { view.reset(); }

    // A sync pass held at the service for a while: an account action a test
    // can look at while it runs.
    void holdSyncs(int milliseconds) {
        // The delay has to be well above the 50 ms of settle(), so that the checks made after one
        // settle() still fall inside the running action.
        service.setFault(recordsRoute, TestAccountService::Fault{.delayMilliseconds = milliseconds});
    }
    // Files a join request under a signing key derived from the name. The returned id is what
    // joinStatus() takes and what the card's objectName ends with.
    std::string addJoin(const std::string& name) {
        const std::string macKey = base64::encode(DeviceIdentity(name).publicIdentity().signingKey);
        return service.addJoin(anna.workspaceID, macKey, name, "attached");
    }

    ControllerHarness h{service};
    std::unique_ptr<ConsoleWindowUnderTest> view;
};

// A missing item gives a text of its own, so a failed comparison shows that the item was absent
// and not merely empty.
QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<missing>"); }

TEST_F(AccountViews, ARunningActionDisablesEveryControlOfTheSectionAndClicksDoNothing) {
    ASSERT_TRUE(h.signInReady(anna.id));
    view->root().go(QStringLiteral("account"));
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("syncNow")); }, 5000));
    const QStringList controls{"syncNow", "manageOnWeb", "deleteAccount", "removeThisMac", "readySignOut"};
    // The controls are first shown to be enabled, so that finding them disabled later can be put
    // down to the running sync.
    for (const QString& name : controls) EXPECT_TRUE(view->enabled(name)) << name.toStdString();

    holdSyncs(1500);
    view->click(QStringLiteral("syncNow"));
    ASSERT_TRUE(h.controller->busy()) << "the click started the controller's sync";
    ConsoleWindowUnderTest::settle();
    // The container is what gets disabled, and its controls follow through their effective state.
    EXPECT_FALSE(view->enabled(QStringLiteral("accountContent")));
    for (const QString& name : controls) EXPECT_FALSE(view->enabled(name)) << name.toStdString() << " while busy";
    // A click on a control that stopped responding starts nothing.
    view->click(QStringLiteral("readySignOut"));
    ASSERT_TRUE(h.settled());
    // Had the click on Sign out been taken, the account would be signed out by now.
    EXPECT_TRUE(h.controller->signedIn());
    ConsoleWindowUnderTest::settle();
    for (const QString& name : controls) EXPECT_TRUE(view->enabled(name)) << name.toStdString() << " once settled";
}

TEST_F(AccountViews, TheFirstConsoleSavesItsKeyAndASecondOneRecoversWithIt) {
    view->root().go(QStringLiteral("account"));
    // This is the account's first console, so there is no vault yet and the page offers to turn
    // sync on instead of asking for a key.
    ASSERT_TRUE(h.signIn(anna.id));
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("turnOnSync")); }, 5000));
    view->click(QStringLiteral("turnOnSync"));
    ASSERT_TRUE(h.settled());
    ASSERT_EQ(h.controller->phase().kind, AccountPhase::Kind::showRecoveryKey);
    // The key is copied out now because the phase that carries it ends with Done, and the second
    // console needs it further down.
    const QString key = QString::fromStdString(h.controller->phase().recoveryKey);
    ASSERT_TRUE(h.waitUntil([&] { return textOf(view->item(QStringLiteral("recoveryKey"))) == key; }, 5000));

    // Copied as a secret: clipboard histories are asked to leave it out.
    view->click(QStringLiteral("copyKey"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), key);
    // The hint is a separate clipboard format beside the text, which clipboard managers that know
    // it look for.
    EXPECT_EQ(copied->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));

    // Done waits for the tick, and unticking takes it back.
    EXPECT_FALSE(view->enabled(QStringLiteral("keyDone")));
    // The button is still disabled here, so the phase must stay where it is.
    view->click(QStringLiteral("keyDone"));
    EXPECT_EQ(h.controller->phase().kind, AccountPhase::Kind::showRecoveryKey);
    view->click(QStringLiteral("savedKey"));
    EXPECT_TRUE(view->enabled(QStringLiteral("keyDone")));
    view->click(QStringLiteral("savedKey"));
    EXPECT_FALSE(view->enabled(QStringLiteral("keyDone")));
    // The third click leaves the box ticked: on, off, on. Done is then accepted.
    view->click(QStringLiteral("savedKey"));
    view->click(QStringLiteral("keyDone"));
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.controller->phase(), AccountPhase::ready());
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("syncNow")); }, 5000));

    // A second console of the same account opens the vault with that key.
    ControllerHarness other(service, "other-");
    ASSERT_TRUE(other.startBoth());
    ConsoleWindowUnderTest second(other);
    ASSERT_TRUE(second.loaded());
    second.root().go(QStringLiteral("account"));
    ASSERT_TRUE(other.signIn(anna.id));
    ASSERT_TRUE(other.waitUntil([&] { return second.showing(QStringLiteral("openVault")); }, 5000));
    EXPECT_FALSE(textOf(second.item(QStringLiteral("setupWords"))).isEmpty());
    EXPECT_FALSE(second.enabled(QStringLiteral("openVault"))) << "nothing typed yet";

    // Two groups are enough to enable the button, as it waits only for some text. The form of the
    // key is judged after the click.
    second.type(QStringLiteral("recoveryField"), QStringLiteral("AAAA-BBBB"));
    ASSERT_TRUE(second.enabled(QStringLiteral("openVault")));
    second.click(QStringLiteral("openVault"));
    ASSERT_TRUE(other.settled());
    // The welcome screen has a problem line of its own.
    const auto problem = [&second] {
        return second.item(QStringLiteral("problem"), second.item(QStringLiteral("accountContent")));
    };
    ASSERT_TRUE(other.waitUntil([&] { return problem() && problem()->isVisible(); }, 5000));
    EXPECT_EQ(textOf(problem()),
              QStringLiteral("That is not a recovery key. It has eight groups of four letters and digits."));
    EXPECT_TRUE(second.showing(QStringLiteral("openVault"))) << "still asking";

    // Typing nothing puts the focus back in the field. Select all and Backspace then remove the
    // wrong key, which the right one would otherwise be added to.
    second.type(QStringLiteral("recoveryField"), QString());
    QTest::keyClick(&second.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&second.window(), Qt::Key_Backspace);
    second.keys(key);
    second.click(QStringLiteral("openVault"));
    ASSERT_TRUE(other.settled());
    EXPECT_EQ(other.controller->phase(), AccountPhase::ready());
    ASSERT_TRUE(other.waitUntil([&] { return second.showing(QStringLiteral("syncNow")); }, 5000));
    EXPECT_FALSE(problem()->isVisible());
}

TEST_F(AccountViews, TheReportSheetShowsEachRefusalAndKeepsTheForm) {
    ASSERT_TRUE(h.signInReady(anna.id));
    view->root().runCommand(QStringLiteral("reportIssue"));
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("reportForm")); }, 5000));
    EXPECT_FALSE(view->showing(QStringLiteral("emailField"))) << "signed in: the account's address is used";
    // No message has been written yet, and the button stays disabled until there is one.
    EXPECT_FALSE(view->enabled(QStringLiteral("sendReport")));
    view->type(QStringLiteral("messageField"), QStringLiteral("The list of Macs stays empty."));
    ASSERT_TRUE(view->enabled(QStringLiteral("sendReport")));

    // Each status is paired with the exact sentence the sheet must show, since being limited and
    // failing to send call for different advice.
    const std::pair<int, QString> refusals[] = {
        {429, QStringLiteral("Too many reports just now. Try again in an hour, or email support@vintrel.app.")},
        {503, QStringLiteral("It could not be sent. Check your connection, or email support@vintrel.app.")},
    };
    for (const auto& [status, sentence] : refusals) {
        SCOPED_TRACE(status);
        // Half a second of delay leaves time to look at the sheet while the send is still running.
        service.setFault("POST /support/report", TestAccountService::Fault{.status = status, .delayMilliseconds = 500});
        view->click(QStringLiteral("sendReport"));
        ConsoleWindowUnderTest::settle();
        EXPECT_FALSE(view->enabled(QStringLiteral("sendReport"))) << "one send at a time";
        EXPECT_EQ(textOf(view->item(QStringLiteral("sendReport"))), QStringLiteral("Sending…"));
        // This has something to prove on the second round, where the failure from the 429 would
        // still be showing if the 503 send had not cleared it.
        EXPECT_FALSE(view->showing(QStringLiteral("reportFailure"))) << "a new send clears the last refusal";
        // Waits for both, because the failure text and the button may change at different moments.
        ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("reportFailure")) &&
                                             view->enabled(QStringLiteral("sendReport")); }));
        EXPECT_EQ(textOf(view->item(QStringLiteral("reportFailure"))), sentence);
        EXPECT_TRUE(view->showing(QStringLiteral("reportForm"))) << "the sheet stays open";
        EXPECT_EQ(textOf(view->item(QStringLiteral("messageField"))), QStringLiteral("The list of Macs stays empty."));
    }
    // Neither refused send was recorded, so the single report counted below can come only from the
    // last one.
    EXPECT_TRUE(service.reports().empty());

    service.clearFaults();
    view->click(QStringLiteral("sendReport"));
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("reportThanks")); }));
    ASSERT_EQ(service.reports().size(), 1u);
    view->click(QStringLiteral("reportDone"));
    ASSERT_TRUE(h.waitUntil([&] { return !view->root().showingReportIssue(); }, 5000));
}

TEST_F(AccountViews, TheJoinStripAndPromptOverARealJoinRequest) {
    ASSERT_TRUE(h.signInReady(anna.id));
    const std::string join = addJoin("Studio Mac");
    const QString card = QStringLiteral("joinCard_") + QString::fromStdString(join);
    // The request was added at the service, so the console learns of it by its own syncing.
    // Nothing in the test opens the prompt.
    ASSERT_TRUE(h.runUntil([&] { return view->root().showingJoin(); }, 120));
    QObject* prompt = view->sheet(QStringLiteral("joinSheet"));
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(h.waitUntil([&] { return prompt->property("opened").toBool() && view->showing(card); }, 5000));
    // A popup is no item, so its content item serves as the starting point for finding buttons.
    // The prompt and the card use the same objectNames, and a search of the whole window could
    // return the wrong one.
    auto* promptItem = qvariant_cast<QQuickItem*>(prompt->property("contentItem"));
    ASSERT_NE(promptItem, nullptr);
    // Kept for the end of the test, where the same item is checked for having been hidden.
    QQuickItem* strip = view->item(QStringLiteral("pendingJoinsStrip"));
    ASSERT_NE(strip, nullptr);

    // While an action runs nothing approves; Later and Decline still answer.
    // A sync already in flight (the join's arrival starts one) makes syncNow
    // join it and return at once, so start ours only once that one is done.
    holdSyncs(1500);
    bool holding = false;
    // A try that only joined an earlier sync is over within settle() and leaves busy() false. The
    // loop then waits and tries again, five times at most.
    for (int attempt = 0; attempt < 5 && !holding; ++attempt) {
        ASSERT_TRUE(h.settled());
        h.controller->syncNow();
        ConsoleWindowUnderTest::settle();
        holding = h.controller->busy();
    }
    ASSERT_TRUE(holding) << "the sync holds the account busy";
    EXPECT_FALSE(view->enabled(QStringLiteral("approveJoin"), promptItem));
    EXPECT_FALSE(view->enabled(QStringLiteral("approveJoin"), view->item(card)));
    EXPECT_TRUE(view->enabled(QStringLiteral("laterJoin"), promptItem));
    EXPECT_TRUE(view->enabled(QStringLiteral("declineJoin"), view->item(card)));
    view->click(QStringLiteral("approveJoin"), promptItem);
    // Waits for the held sync to end, so that an approval wrongly started by the click would have
    // reached the service before its status is read.
    ASSERT_TRUE(h.settled());
    service.clearFaults();
    EXPECT_EQ(service.joinStatus(join), "attached") << "a click on a disabled Approve lets no Mac in";
    ConsoleWindowUnderTest::settle();
    EXPECT_TRUE(view->enabled(QStringLiteral("approveJoin"), promptItem));

    // A refused decline is shown in the prompt, which stays with the card.
    service.setFault("POST /v1/workspaces/{}/mac-joins/{}/decline", TestAccountService::Fault{.status = 500});
    view->click(QStringLiteral("declineJoin"), promptItem);
    ASSERT_TRUE(h.settled());
    // The strip may show the problem as well, so this waits for any such line, and the next check
    // looks inside the prompt.
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("joinProblem")); }, 5000));
    EXPECT_FALSE(textOf(view->item(QStringLiteral("joinProblem"), promptItem)).isEmpty());
    EXPECT_TRUE(prompt->property("visible").toBool());
    EXPECT_TRUE(view->showing(card));
    EXPECT_EQ(service.joinStatus(join), "attached");

    // Later closes the prompt undecided; the Mac waits on the strip.
    view->click(QStringLiteral("laterJoin"), promptItem);
    ASSERT_TRUE(h.waitUntil([&] { return !prompt->property("visible").toBool(); }, 5000));
    EXPECT_FALSE(view->root().showingJoin());
    EXPECT_TRUE(view->showing(card));
    EXPECT_EQ(service.joinStatus(join), "attached");

    // Declined from its card once the service answers.
    service.clearFaults();
    // The prompt is closed by now, so the card's own button is used. It must work without the
    // prompt being opened again.
    view->click(QStringLiteral("declineJoin"), view->item(card));
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(service.joinStatus(join), "declined");
    ASSERT_TRUE(h.waitUntil([&] { return !view->showing(card); }, 5000));
    EXPECT_TRUE(h.waitUntil([&] { return !strip->isVisible(); }, 5000)) << "the strip leaves with its last card";
}

TEST_F(AccountViews, TheFingerprintRowCopiesThisConsolesOwnKey) {
    ASSERT_TRUE(h.signInReady(anna.id)) << "signed out, the welcome screen covers the window";
    // The identity is optional and is dereferenced on the next line.
    ASSERT_TRUE(h.model->identity().has_value());
    const QString fingerprint = QString::fromStdString(h.model->identity()->publicIdentity().fingerprint());
    view->root().go(QStringLiteral("settings"));
    ASSERT_TRUE(h.waitUntil([&] { return view->showing(QStringLiteral("copyFingerprint")); }, 5000));
    EXPECT_EQ(textOf(view->item(QStringLiteral("fingerprint"))), fingerprint);
    // Emptied first, so that text left by an earlier copy can't pass for this one.
    QGuiApplication::clipboard()->clear();
    view->click(QStringLiteral("copyFingerprint"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), fingerprint);
    // The counterpart of the recovery key's copy, which carries this hint.
    EXPECT_FALSE(copied->hasFormat(QStringLiteral("x-kde-passwordManagerHint"))) << "a fingerprint is no secret";
}

}  // namespace
}  // namespace vintrel
