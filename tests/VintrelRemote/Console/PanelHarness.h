#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleHarness.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel {

// A started console with the test agent "Studio" online, and panel models of
// any kind on it. `prepare` changes the agent before the console first
// reaches it; with `waitForActions` the Mac must also allow actions, else it
// must have sent its vitals.
struct PanelHarness : ConsoleHarness {
    PairedMac studio;
    MacSession* session = nullptr;

    explicit PanelHarness(const std::function<void(testing::TestAgent&)>& prepare = {}, bool waitForActions = false) {
        studio = addAgent("Studio");
        if (prepare) prepare(agent());
        writePaired({studio});
        make();
        EXPECT_TRUE(start());
        session = &model->session(studio);
        EXPECT_TRUE(runUntil([&] {
            return session->status().isOnline() &&
                   (waitForActions ? session->actionsAllowed() : session->vitals().has_value());
        }));
    }
    testing::TestAgent& agent() { return *agents.front(); }
    template <class T>
    std::unique_ptr<T> panel() {
        auto made = std::make_unique<T>();
        made->setConsole(model.get());
        made->setMacID(QString::fromStdString(base64::encode(studio.id())));
        return made;
    }
    std::vector<testing::LoggedRequest> requests(const std::string& operation) {
        std::vector<testing::LoggedRequest> matching;
        for (const auto& request : agent().requests())
            if (request.operation == operation) matching.push_back(request);
        return matching;
    }
    std::size_t sent(const std::string& operation) { return requests(operation).size(); }
};

}  // namespace vintrel
