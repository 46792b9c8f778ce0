#include "agent/AgentFixtures.h"

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel::testing {

namespace {

using nlohmann::json;

// Cumulative readings grow between calls by call number × step, so that a
// console sampler sees rates. Everything else stays as in the fixture.
struct Growth {
    std::string_view operation;
    std::set<std::string_view> keys;
    std::int64_t step;
};

const std::array<Growth, 4> growths{{
    {"cpu.snapshot", {"user", "system", "idle", "nice"}, 100},
    {"network.counters", {"bytesIn", "bytesOut"}, 125000},
    {"disk.io", {"bytesRead", "bytesWritten"}, 4096},
    {"process.usage", {"cpuTimeNanoseconds", "diskBytesRead", "diskBytesWritten"}, 1000000},
}};

void grow(json& value, const std::set<std::string_view>& keys, std::int64_t amount) {
    if (value.is_object()) {
        for (auto& [key, child] : value.items()) {
            if (keys.contains(key) && child.is_number_integer()) {
                child = child.get<std::int64_t>() + amount;
            } else {
                grow(child, keys, amount);
            }
        }
    } else if (value.is_array()) {
        for (auto& child : value) grow(child, keys, amount);
    }
}

json readFixture(const std::string& operation) {
    const std::string path = std::string(VINTREL_AGENT_FIXTURES_DIR) + "/" + operation + ".json";
    std::ifstream file(path);
    if (!file) return nullptr;
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
}

json keyedCase(const std::string& name) { return json{{name, json::object()}}; }

json result(json value) { return json{{"result", std::move(value)}}; }

RemoteError missingBody(const Operation& operation) {
    return RemoteError(RemoteError::Code::invalidPayload,
                       "The " + operation.rawValue + " message is missing its body or it is malformed.");
}

}  // namespace

struct AgentFixtures::State {
    std::map<std::string, json> fixtures;
    std::map<std::string, int> calls;
    std::set<std::int64_t> stubbornPorts;

    json& fixture(const std::string& operation) {
        auto found = fixtures.find(operation);
        if (found == fixtures.end()) found = fixtures.emplace(operation, readFixture(operation)).first;
        return found->second;
    }

    // Quits a process only while the console's row still names it: same pid,
    // executable and start identity; else says what changed, as the agent would.
    json quitProcess(const json& request) {
        const json& process = request.at("process");
        const auto pid = coding::required<std::int64_t>(process, "pid");
        json& list = fixture("processes.list");
        json& entries = list["entries"];
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (coding::required<std::int64_t>(*entry, "pid") != pid) continue;
            const bool same = coding::optional<double>(*entry, "identityStartTime") ==
                                  coding::optional<double>(process, "identityStartTime") &&
                              coding::required<std::string>(*entry, "executable") ==
                                  coding::required<std::string>(process, "executable");
            if (!same) return result(keyedCase("targetChanged"));
            entries.erase(entry);
            list["byPID"].erase(std::to_string(pid));
            return result(keyedCase("terminated"));
        }
        return result(keyedCase("alreadyExited"));
    }

    // Frees a port only while the same process still listens on it.
    json freePort(const json& request) {
        const json& port = request.at("port");
        const auto number = coding::required<std::int64_t>(port, "port");
        const auto pid = coding::required<std::int64_t>(port, "pid");
        json& listeners = fixture("ports.list");
        for (auto listener = listeners.begin(); listener != listeners.end(); ++listener) {
            if (coding::required<std::int64_t>(*listener, "port") != number) continue;
            if (coding::required<std::int64_t>(*listener, "pid") != pid) return result(keyedCase("targetChanged"));
            const bool force = coding::optional<bool>(request, "force").value_or(false);
            if (!force && stubbornPorts.contains(number)) return result(keyedCase("stillRunning"));
            listeners.erase(listener);
            return result(keyedCase("terminated"));
        }
        return result(keyedCase("resourceAlreadyReleased"));
    }

    // Acts on a container only while a container with its id exists.
    json containerAction(const json& request) {
        const auto id = coding::required<std::string>(request.at("container"), "id");
        const std::string text = fixture("containers.snapshot").dump();
        if (text.find("\"id\":\"" + id + "\"") == std::string::npos) {
            return result(json{{"changed", {{"_0", "The container is gone."}}}});
        }
        return result(keyedCase("done"));
    }

    json workspaceStatus(const json& revocations) {
        json status = fixture("workspace.status");
        status["revocationSequence"] = coding::required<std::int64_t>(revocations, "sequence");
        return status;
    }

    json dnsProbe(const json& request) {
        json probe = fixture("dns.probe");
        probe["server"] = coding::required<std::string>(request, "server");
        return probe;
    }
};

AgentFixtures::AgentFixtures() : state_(std::make_unique<State>()) {}

AgentFixtures::~AgentFixtures() = default;

std::variant<json, RemoteError> AgentFixtures::answer(const Operation& operation, const std::optional<Bytes>& body) {
    const std::string& name = operation.rawValue;
    const int call = state_->calls[name]++;
    json request;
    if (body) {
        request = json::parse(body->begin(), body->end(), nullptr, false);
        if (request.is_discarded()) return missingBody(operation);
    }
    try {
        if (name == "processes.quit") return state_->quitProcess(request);
        if (name == "ports.free") return state_->freePort(request);
        if (name == "containers.action") return state_->containerAction(request);
        if (name == "workspace.revocations") return state_->workspaceStatus(request);
        if (name == "dns.probe") return state_->dnsProbe(request);
    } catch (const std::exception&) {
        return missingBody(operation);
    }
    json reply = state_->fixture(name);
    if (reply.is_null()) return RemoteError(RemoteError::Code::unavailable, "This Mac cannot read that right now.");
    for (const Growth& growth : growths) {
        if (growth.operation == name) grow(reply, growth.keys, static_cast<std::int64_t>(call) * growth.step);
    }
    return reply;
}

void AgentFixtures::set(const std::string& operation, const json& reply) {
    state_->fixtures[operation] = reply;
    state_->calls[operation] = 0;
}

void AgentFixtures::holdStubbornly(std::int64_t port) { state_->stubbornPorts.insert(port); }

const json& AgentFixtures::fixture(const std::string& operation) const { return state_->fixture(operation); }

int AgentFixtures::calls(const std::string& operation) const {
    const auto found = state_->calls.find(operation);
    return found == state_->calls.end() ? 0 : found->second;
}

std::vector<Operation> AgentFixtures::knownOperations() {
    std::vector<Operation> all(Operation::reads.begin(), Operation::reads.end());
    all.insert(all.end(), Operation::actions.begin(), Operation::actions.end());
    all.insert(all.end(), Operation::workspace.begin(), Operation::workspace.end());
    all.insert(all.end(), Operation::tunnels.begin(), Operation::tunnels.end());
    return all;
}

}  // namespace vintrel::testing
