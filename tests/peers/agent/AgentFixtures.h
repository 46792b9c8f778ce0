#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "RemoteProtocol/Messages/Operation.h"
#include "RemoteProtocol/Messages/RemoteError.h"
#include "VintrelCore/Utilities/Base64.h"

namespace vintrel::testing {

// What the test agent answers: one JSON fixture per read operation (files in
// fixtures/, named after the operation), with the counters of cumulative
// readings advancing between calls, and the state that guarded actions check
// and change: the process list, the listening ports and the containers.
class AgentFixtures {
public:
    // Loads every fixture from the agent's fixture folder.
    AgentFixtures();
    ~AgentFixtures();
    AgentFixtures(const AgentFixtures&) = delete;
    AgentFixtures& operator=(const AgentFixtures&) = delete;

    // The reply body (JSON) for one request, or the agent's refusal of it.
    std::variant<nlohmann::json, RemoteError> answer(const Operation& operation, const std::optional<Bytes>& body);

    // Replaces the fixture of an operation (its counters restart).
    void set(const std::string& operation, const nlohmann::json& reply);
    // The process on `port` ignores a gentle free (the agent answers that it
    // still runs) and goes only when forced.
    void holdStubbornly(std::int64_t port);
    // The fixture as it stands, before counters are advanced.
    const nlohmann::json& fixture(const std::string& operation) const;
    // How often an operation was answered.
    int calls(const std::string& operation) const;

    // The operations the agent can answer, in the order of the protocol's lists.
    static std::vector<Operation> knownOperations();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vintrel::testing
