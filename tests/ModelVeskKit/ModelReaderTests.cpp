#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/ToolFixture.h"
#include "LoopbackHTTPServer.h"
#include "ModelVeskKit/Services/LoopbackAPIClient.h"
#include "ModelVeskKit/Services/SystemModelReader.h"
#include "VintrelCore/Utilities/ShellCommand.h"
#include "support/CommandRunnerDoubles.h"

namespace vintrel {
namespace {

using testing::LoopbackHTTPServer;
using testing::ScriptedCommandRunner;
using testing::toolFixture;
using Call = ScriptedCommandRunner::Call;

const std::string ps = "/bin/ps";

template <class Error>
void expectThrowsWith(const std::function<void()>& body, const std::string& description) {
    try {
        body();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), description);
    }
}

TEST(LoopbackAPIClient, AsksTheTestServer) {
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"mod\r\n7\r\nels\":[]\r\n1\r\n}\r\n0\r\n\r\n";
    LoopbackHTTPServer server({{"/api/ps", LoopbackHTTPServer::ok(R"({"models":[]})")},
                               {"/chunked", chunked},
                               {"/empty", LoopbackHTTPServer::ok("")},
                               {"/down", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n"},
                               {"/garbage", "SSH-2.0-OpenSSH\r\n"}});
    LoopbackAPIClient client(std::chrono::seconds(10));
    EXPECT_EQ(client.get(server.port(), "/api/ps"), R"({"models":[]})");
    EXPECT_EQ(client.get(server.port(), "/chunked"), R"({"models":[]})");
    EXPECT_EQ(client.get(server.port(), "/empty"), "");
    expectThrowsWith<LocalAPIError>([&] { client.get(server.port(), "/missing"); }, "answered with HTTP 404");
    expectThrowsWith<LocalAPIError>([&] { client.get(server.port(), "/down"); }, "answered with HTTP 503");
    EXPECT_THROW(client.get(server.port(), "/garbage"), LocalAPIError);
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].rfind("GET /api/ps HTTP/1.1\r\nHost: 127.0.0.1:", 0), 0u);
}

// Replies a runner (or whatever holds its port) may send: sizes at the limits
// of their types, a header without a value, bodies shorter or longer than
// declared. None may read outside the reply or grow beyond it.
TEST(LoopbackAPIClient, HostileReplies) {
    const std::string head = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string body(100'000, 'x');
    struct Case {
        std::string reply;
        std::optional<std::string> body;  // absent: refused
    };
    const Case cases[] = {
        {chunked + "ffffffffffffffff\r\n" + body + "\r\n0\r\n\r\n", std::nullopt},
        {chunked + "fffffffffffffffe\r\nab\r\n0\r\n\r\n", std::nullopt},
        {chunked + "10000000000000000\r\nab\r\n0\r\n\r\n", std::nullopt},
        {chunked + "3\r\nab\r\n0\r\n\r\n", std::nullopt},
        {chunked + "2\r\nabcd\r\n0\r\n\r\n", std::nullopt},
        {chunked + "2\r\nab", std::nullopt},
        {chunked + "2\r\nab\r\n", std::nullopt},
        {chunked + "2\r\nab\r\n0\r\n\r\n", "ab"},
        {head + "Content-Length:", std::nullopt},
        {head + "Content-Length:\r\n\r\nabc", std::nullopt},
        {head + "Content-Length:   \r\n\r\nabc", std::nullopt},
        {head + "Content-Length: 3x\r\n\r\nabc", std::nullopt},
        {head + "Content-Length: -1\r\n\r\nabc", std::nullopt},
        {head + "Content-Length: 18446744073709551616\r\n\r\nabc", std::nullopt},
        {head + "Content-Length: 18446744073709551615\r\n\r\nabc", std::nullopt},
        {head + "Content-Length: 4\r\n\r\nabc", std::nullopt},
        {head + "Content-Length: 2\r\n\r\nabc", "ab"},
        {head + "Content-Length: 3 \r\n\r\nabc", "abc"},
        {head + "Content-Length: 0\r\n\r\nabc", ""},
        {head + "\r\nabc", "abc"},
        {"HTTP/1.1 20", std::nullopt},
        {"HTTP/1.1\r\n\r\n", std::nullopt},
        {"HTTP/1.1 2000 OK\r\n\r\n", std::nullopt},
        {head + "Content-Length: 1\r\n\r\n" + std::string(LoopbackAPIClient::maximumResponseBytes, 'x'), std::nullopt},
    };
    for (const auto& [reply, expected] : cases) {
        SCOPED_TRACE(reply.substr(0, 80));
        std::optional<std::string> got;
        try {
            got = LoopbackAPIClient::bodyOf(reply);
        } catch (const LocalAPIError& error) {
            EXPECT_EQ(error.kind(), LocalAPIError::Kind::badResponse);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(LoopbackAPIClient, RefusesBadPathsBeforeConnecting) {
    LoopbackAPIClient client(std::chrono::seconds(1));
    const std::pair<int, std::string> cases[] = {
        {11434, "api/ps"}, {11434, "/user@host"}, {0, "/api/ps"}, {65536, "/api/ps"}, {11434, "/a b"}, {11434, "/a\r\nX: y"},
    };
    for (const auto& [port, path] : cases) expectThrowsWith<LocalAPIError>([&] { client.get(port, path); }, "invalid path");
}

TEST(LoopbackAPIClient, RefusedConnectionIsATransportError) {
    int freePort = 0;
    {
        LoopbackHTTPServer server({});
        freePort = server.port();
    }
    EXPECT_THROW(LoopbackAPIClient(std::chrono::seconds(5)).get(freePort, "/api/ps"), std::system_error);
}

// The runner ports, answered by the test's own server on its ephemeral port.
class PortMappingFetcher : public LocalAPIFetching {
public:
    PortMappingFetcher(const LocalAPIFetching& inner, std::map<int, int> ports) : inner_(inner), ports_(std::move(ports)) {}
    std::string get(int port, const std::string& path) const override {
        asked.push_back(port);
        const auto found = ports_.find(port);
        return inner_.get(found == ports_.end() ? port : found->second, path);
    }
    mutable std::vector<int> asked;

private:
    const LocalAPIFetching& inner_;
    std::map<int, int> ports_;
};

class FixedUsage : public ProcessUsageReading {
public:
    std::vector<ProcessUsageSnapshot> snapshots;
    mutable std::size_t reads = 0;
    ProcessUsageSnapshot read(std::stop_token) const override { return snapshots.at(std::min(reads++, snapshots.size() - 1)); }
};

class FixedGPU : public GPUReading {
public:
    std::vector<std::vector<GPUClient>> lists;
    mutable std::size_t reads = 0;
    Reading snapshot(const std::optional<std::vector<GPUClient>>&, double, std::stop_token) const override { return {}; }
    std::vector<GPUClient> clients(std::stop_token) const override { return lists.at(std::min(reads++, lists.size() - 1)); }
    std::vector<GPUInfo> gpus(std::stop_token) const override { return {}; }
};

ProcessUsage usage(std::int64_t pid, std::uint64_t generation, std::uint64_t cpu, std::uint64_t memory) {
    return {pid, "x", generation, std::nullopt, cpu, memory, 0, 0};
}

TEST(SystemModelReader, RunnersFromTheListingsAndTheirAPIs) {
    ScriptedCommandRunner runner;
    for (int call = 0; call < 2; ++call) runner.answer(ps, toolFixture("ps/comm.txt")).answer(ps, toolFixture("ps/args.txt"));
    LoopbackHTTPServer server({{"/api/ps", LoopbackHTTPServer::ok(toolFixture("api/ollama-ps.json"))},
                               {"/api/v0/models", LoopbackHTTPServer::ok("<html>not json</html>")}});
    LoopbackAPIClient client(std::chrono::seconds(10));
    PortMappingFetcher api(client, {{11434, server.port()}, {1234, server.port()}});
    FixedUsage usageReader;
    usageReader.snapshots = {{{usage(503, 1, 1000, 900), usage(502, 1, 0, 100), usage(701, 1, 0, 50)}, 0},
                             {{usage(503, 1, 500'001'000, 900), usage(502, 2, 10, 100), usage(701, 1, 0, 50)}, 0}};
    FixedGPU gpu;
    gpu.lists = {{{503, "ollama", 0}}, {{503, "ollama", 250'000'000}}};
    auto clock = std::chrono::steady_clock::time_point{};
    SystemModelReader reader(runner, api, &usageReader, &gpu, [&] { return clock; });

    const auto [first, state] = reader.snapshot(std::nullopt);
    EXPECT_EQ(runner.calls()[0], (Call{ps, {"-axo", "pid=,ppid=,comm="}}));
    EXPECT_EQ(runner.calls()[1], (Call{ps, {"-ww", "-o", "pid=,args=", "-p", "501,502,503,504,610,611,612,613,700,701,702,800,801,900"}}));
    ASSERT_EQ(first.runners.size(), 5u);
    std::vector<RunnerKind> kinds;
    for (const auto& r : first.runners) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<RunnerKind>{RunnerKind::ollama, RunnerKind::lmStudio, RunnerKind::mlx, RunnerKind::llamaCpp, RunnerKind::llamafile}));
    const auto& ollama = first.runners[0];
    EXPECT_EQ(ollama.processes.size(), 4u);
    EXPECT_EQ(ollama.processes[0].pid, 503);  // largest footprint first
    EXPECT_EQ(ollama.processes[0].memoryFootprintBytes, 900u);
    EXPECT_FALSE(ollama.processes[0].cpuPercent);
    EXPECT_EQ(ollama.models.size(), 3u);
    EXPECT_FALSE(ollama.note);
    EXPECT_EQ(first.runners[1].note, "LM Studio's server answered in a format Vintrel does not understand.");
    EXPECT_EQ(first.runners[2].models.size(), 1u);
    EXPECT_EQ(first.runners[2].models[0].name, "org/chat-4bit");
    const auto& llama = first.runners[3];
    EXPECT_EQ(llama.processes.size(), 3u);
    EXPECT_EQ(llama.models.size(), 1u);  // one model file named three times
    EXPECT_EQ(llama.models[0].source, ModelSource::commandLine);
    EXPECT_EQ(first.runners[4].note, "The model is not named on the command line.");
    EXPECT_EQ(api.asked, (std::vector<int>{11434, 1234}));

    clock += std::chrono::seconds(1);
    const auto [second, state2] = reader.snapshot(state);
    ASSERT_EQ(second.runners.size(), 5u);
    const auto& again = second.runners[0].processes;
    const auto runnerProcess = std::find_if(again.begin(), again.end(), [](const RunnerProcess& p) { return p.pid == 503; });
    EXPECT_EQ(runnerProcess->cpuPercent, 50.0);
    EXPECT_EQ(runnerProcess->gpuPercent, 25.0);
    const auto reused = std::find_if(again.begin(), again.end(), [](const RunnerProcess& p) { return p.pid == 502; });
    EXPECT_FALSE(reused->cpuPercent);  // another generation
    EXPECT_TRUE(state2.usage);
}

TEST(SystemModelReader, APIsThatDoNotAnswerGiveNotes) {
    ScriptedCommandRunner runner;
    runner.answer(ps, "1 0 /usr/local/bin/ollama\n2 0 /Applications/LM Studio.app/Contents/MacOS/LM Studio\n").answer(ps, "1 ollama serve\n");
    LoopbackHTTPServer server({});
    int closedPort = 0;
    {
        LoopbackHTTPServer gone({});
        closedPort = gone.port();
    }
    LoopbackAPIClient client(std::chrono::seconds(10));
    PortMappingFetcher api(client, {{11434, closedPort}, {1234, server.port()}});
    SystemModelReader reader(runner, api, nullptr, nullptr);
    const auto snapshot = reader.snapshot();
    ASSERT_EQ(snapshot.runners.size(), 2u);
    EXPECT_EQ(snapshot.runners[0].note, "Ollama's API on port 11434 did not answer, so loaded models are not known.");
    EXPECT_EQ(snapshot.runners[0].processes[0].role, "server");
    EXPECT_FALSE(snapshot.runners[0].processes[0].memoryFootprintBytes);
    EXPECT_EQ(snapshot.runners[1].note,
              "LM Studio's local server is off, so loaded models are not known. Turn it on in LM Studio's Developer tab to see them.");
    EXPECT_TRUE(snapshot.runners[1].models.empty());
}

TEST(SystemModelReader, ListingOutcomes) {
    {
        ScriptedCommandRunner runner;
        runner.answer(ps, "1 0 /sbin/launchd\n2 1 /bin/zsh\n");
        LoopbackAPIClient client(std::chrono::seconds(1));
        PortMappingFetcher api(client, {});
        FixedUsage usageReader;
        usageReader.snapshots = {{}};
        const auto [snapshot, state] = SystemModelReader(runner, api, &usageReader, nullptr).snapshot(std::nullopt);
        EXPECT_TRUE(snapshot.runners.empty());
        EXPECT_EQ(runner.calls().size(), 1u);
        EXPECT_FALSE(state.usage);
        EXPECT_EQ(usageReader.reads, 0u);
    }
    {
        ScriptedCommandRunner runner;
        runner.answer(ps, "5 1 /usr/bin/python3\n").answer(ps, "", 1);
        LoopbackAPIClient client(std::chrono::seconds(1));
        PortMappingFetcher api(client, {});
        FixedUsage usageReader;
        usageReader.snapshots = {{}};
        EXPECT_TRUE(SystemModelReader(runner, api, &usageReader, nullptr).snapshot().runners.empty());
        EXPECT_EQ(runner.calls().size(), 2u);
        EXPECT_EQ(usageReader.reads, 0u);
    }
    const std::pair<CommandOutput, std::string> failures[] = {
        {{"", "", 1}, "ps exited with status 1"},
        {{"", " ps: illegal option\n", 1}, "ps: illegal option"},
    };
    for (const auto& [output, text] : failures) {
        ScriptedCommandRunner runner;
        runner.answer(ps, output);
        LoopbackAPIClient client(std::chrono::seconds(1));
        expectThrowsWith<ModelError>([&] { SystemModelReader(runner, client, nullptr, nullptr).snapshot(); }, text);
    }
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// The real ps lists a process whose executable is named like a llama.cpp
// server; here ps prints short names, so the path rules are left to the fixtures.
TEST(SystemModelReader, RealProcessListingFindsARunner) {
    if (!std::filesystem::exists("/bin/ps") || !std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no ps or sh";
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("runner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto program = folder / "llama-server";
    // A script keeps its own name as the process name and shows its arguments.
    std::ofstream(program) << "#!/bin/sh\nwhile :; do sleep 0.05; done\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), program.c_str(), "-m", "/models/tiny.gguf", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ShellCommand runner(std::chrono::seconds(20));
    LoopbackAPIClient client(std::chrono::seconds(1));
    SystemModelReader reader(runner, client, nullptr, nullptr);
    // The child shows up once it has exec'd; wait for that, boundedly.
    std::optional<LLMRunner> found;
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {
        for (const auto& runnerRecord : reader.snapshot().runners) {
            const bool mine = std::any_of(runnerRecord.processes.begin(), runnerRecord.processes.end(),
                                          [&](const RunnerProcess& p) { return p.pid == child; });
            if (mine) found = runnerRecord;
        }
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, RunnerKind::llamaCpp);
    const auto process = std::find_if(found->processes.begin(), found->processes.end(), [&](const RunnerProcess& p) { return p.pid == child; });
    EXPECT_EQ(process->role, "server");
    ASSERT_FALSE(found->models.empty());
    EXPECT_EQ(found->models[0].name, "tiny.gguf");
}

}  // namespace
}  // namespace vintrel
