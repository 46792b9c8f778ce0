#include <gtest/gtest.h>

#include "../support/ToolFixture.h"
#include "ModelVeskKit/Parsing/RunnerAPIParsers.h"
#include "ModelVeskKit/Parsing/RunnerMatcher.h"

namespace vintrel {
namespace {

using testing::nestedTooDeep;
using testing::toolFixture;

TEST(ProcessLineParser, JoinsListingsAndSkipsLinesThatDoNotRead) {
    const auto lines = ProcessLineParser::parse(toolFixture("ps/comm.txt"), toolFixture("ps/args.txt"));
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], (ProcessLine{1, 0, "/sbin/launchd", ""}));
    EXPECT_EQ(lines[3].arguments.find("--port 50124") != std::string::npos, true);  // the later line of a pid wins
    EXPECT_EQ(lines[4].command, "/Applications/Ollama.app/Contents/MacOS/Ollama Helper");
    EXPECT_EQ(lines[9].command, "/opt/homebrew/bin/llama-cli");  // trailing blanks are not part of the command
    EXPECT_EQ(lines[4].name(), "Ollama Helper");
    EXPECT_EQ((ProcessLine{1, 0, "///", ""}).name(), "///");
}

// Lines read field by field: long runs of blanks cost no more than their
// length, and the fields come out as before.
TEST(ProcessLineParser, LinesOfEveryShape) {
    const std::string blanks(60'000, ' ');
    struct Case {
        std::string comm, args;
        std::vector<ProcessLine> expected;
    };
    const Case cases[] = {
        {"  7  1  /usr/bin/python3" + blanks, "7 /usr/bin/python3 -m mlx_lm.server" + blanks,
         {{7, 1, "/usr/bin/python3", "/usr/bin/python3 -m mlx_lm.server"}}},
        {"7 1 python3", "7" + blanks + "python3" + blanks + "-m" + blanks + "x" + blanks,
         {{7, 1, "python3", "python3" + blanks + "-m" + blanks + "x"}}},
        {"7 1 a\u00a0b\u2003", "7\t\u3000args here\u00a0", {{7, 1, "a\u00a0b", "args here"}}},
        {"7 1 x", "7 ", {{7, 1, "x", ""}}},
        {"7 1 x", "7", {{7, 1, "x", ""}}},
        {"7 1" + blanks, "", {}},
        {"7 1", "", {}},
        {"71 x", "", {}},
        {"7x 1 x", "", {}},
        {"-7 1 x", "", {}},
        {"99999999999999999999 1 x", "", {}},
        {"7 1 x\n8 7 y", "8 y --flag\n8 y --later", {{7, 1, "x", ""}, {8, 7, "y", "y --later"}}},
        {"7 1 caf\xc3", "", {{7, 1, "caf\xef\xbf\xbd", ""}}},
    };
    for (const auto& [comm, args, expected] : cases) {
        SCOPED_TRACE(comm.substr(0, 40));
        EXPECT_EQ(ProcessLineParser::parse(comm, args), expected);
    }
}

TEST(ProcessLine, OnlyAPathIsCutToItsLastPiece) {
    const std::pair<std::string, std::string> cases[] = {
        {"/opt/homebrew/bin/ollama", "ollama"},
        {"kworker/R-rcu_gp", "kworker/R-rcu_gp"},
        {"ollama/runner", "ollama/runner"},
        {"ollama", "ollama"},
        {"/usr/bin/", "bin"},
    };
    for (const auto& [command, name] : cases) EXPECT_EQ((ProcessLine{2, 1, command, ""}).name(), name) << command;
}

TEST(RunnerMatcher, MatchesEachRunnerProcess) {
    const auto lines = ProcessLineParser::parse(toolFixture("ps/comm.txt"), toolFixture("ps/args.txt"));
    using Match = RunnerMatcher::Match;
    const std::vector<std::optional<Match>> expected{
        std::nullopt,
        Match{RunnerKind::ollama, "ollama"},
        Match{RunnerKind::ollama, "server"},
        Match{RunnerKind::ollama, "model runner"},
        Match{RunnerKind::ollama, "app"},
        Match{RunnerKind::lmStudio, "app"},
        Match{RunnerKind::lmStudio, "app helper"},
        Match{RunnerKind::lmStudio, "command-line tool"},
        Match{RunnerKind::lmStudio, "engine"},
        Match{RunnerKind::llamaCpp, "llama-cli"},
        Match{RunnerKind::llamaCpp, "server"},
        Match{RunnerKind::llamaCpp, "server"},
        Match{RunnerKind::mlx, "server"},
        std::nullopt,
        Match{RunnerKind::llamafile, "server"},
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(RunnerMatcher::match(lines[i]), expected[i]) << lines[i].command;
        EXPECT_EQ(RunnerMatcher::isCandidate(lines[i].command), i != 0) << lines[i].command;
    }
}

TEST(RunnerMatcher, RolesFromTokens) {
    using Match = RunnerMatcher::Match;
    const std::pair<ProcessLine, std::optional<Match>> cases[] = {
        {{1, 0, "/usr/local/bin/ollama", "ollama run llama3"}, Match{RunnerKind::ollama, "ollama"}},
        {{1, 0, "/usr/local/bin/ollama_llama_server", ""}, Match{RunnerKind::ollama, "model runner"}},
        {{1, 0, "/usr/bin/python3", "python3 -m mlx_lm.generate --prompt x"}, Match{RunnerKind::mlx, "script"}},
        {{1, 0, "/usr/bin/python3", "python3 /opt/mlx_lm.chat server"}, Match{RunnerKind::mlx, "server"}},
        {{1, 0, "/usr/bin/python3", "python3 /x/MLX_LM.SERVER"}, Match{RunnerKind::mlx, "script"}},  // the case of "server" counts
        {{1, 0, "/usr/bin/python3", ""}, std::nullopt},
        {{1, 0, "/bin/sh", "./big.llamafile --server"}, Match{RunnerKind::llamafile, "server"}},
    };
    for (const auto& [line, match] : cases) EXPECT_EQ(RunnerMatcher::match(line), match) << line.arguments;
    EXPECT_FALSE(RunnerMatcher::isCandidate("/bin/zsh"));
    EXPECT_TRUE(RunnerMatcher::isCandidate("/x/MLX_LM"));
}

TEST(RunnerMatcher, ModelArgument) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"llama-cli -m /Users/ana/models/chat-q4.gguf", "chat-q4.gguf"},
        {"python3 -m mlx_lm.server --model org/chat-4bit", "org/chat-4bit"},
        {"python3 -m MLX_LM.server", std::nullopt},
        {"ollama runner --model /x/blobs/sha256-abc", std::nullopt},
        {"llama-server --model=", std::nullopt},
        {"llama-server -m -x model.gguf", std::nullopt},
        {"llama-server -hf owner/model-GGUF", "owner/model-GGUF"},
        {"llama-server --hf-repo=owner/repo", "owner/repo"},
        {"llama-server -m sha256-abc", std::nullopt},
        {"llama-server -m ~/m/x.gguf", "x.gguf"},
        {"llama-server -m", std::nullopt},
        {"llama-server --port 8080", std::nullopt},
    };
    for (const auto& [arguments, model] : cases) {
        EXPECT_EQ(RunnerMatcher::modelArgument(ProcessLine{1, 0, "/bin/x", arguments}), model) << arguments;
    }
}

TEST(OllamaPSParser, Replies) {
    const auto models = OllamaPSParser::parse(toolFixture("api/ollama-ps.json"));
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 3u);
    const LoadedModel first{"llama3:8b", 6654289920u, 5000000000u, 8192, "Q4_0", "8.0B", "llama", "2024-06-04T14:38:31.83753-07:00",
                            ModelSource::api};
    EXPECT_EQ((*models)[0], first);
    EXPECT_EQ((*models)[1].name, "qwen2:1.5b");
    EXPECT_EQ((*models)[1].sizeBytes, 1024u);
    EXPECT_FALSE((*models)[2].sizeBytes);

    EXPECT_FALSE(OllamaPSParser::parse("not json"));
    EXPECT_FALSE(OllamaPSParser::parse("[]"));
    EXPECT_FALSE(OllamaPSParser::parse("{}"));
    EXPECT_FALSE(OllamaPSParser::parse(""));
    EXPECT_EQ(OllamaPSParser::parse(R"({"models":5})"), std::vector<LoadedModel>{});
    EXPECT_EQ(OllamaPSParser::parse(R"({"models":[]})"), std::vector<LoadedModel>{});
    // Refused as a whole, like every other JSON text from outside.
    EXPECT_FALSE(OllamaPSParser::parse(nestedTooDeep(toolFixture("api/ollama-ps.json"))));
}

TEST(LMStudioModelsParser, Replies) {
    const auto models = LMStudioModelsParser::parse(toolFixture("api/lmstudio-models.json"));
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 2u);
    const LoadedModel first{"qwen2-vl-7b-instruct", std::nullopt, std::nullopt, 4096, "4bit", std::nullopt, "qwen2_vl", std::nullopt,
                            ModelSource::api};
    EXPECT_EQ((*models)[0], first);
    EXPECT_EQ((*models)[1].contextLength, 8192);
    EXPECT_FALSE(LMStudioModelsParser::parse(R"({"object":"list"})"));
    EXPECT_FALSE(LMStudioModelsParser::parse(R"({"data":{}})"));
}

}  // namespace
}  // namespace vintrel
