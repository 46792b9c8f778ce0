/*
 * Turns the text of two ps listings into process records, then decides from names, paths and
 * arguments which model runner a process belongs to, what role it plays and which model it was
 * started with. ProcessLineParser joins the listings by pid. isCandidate needs the executable
 * alone, while match and modelArgument also split the arguments into tokens, so they give their
 * full answer only for records joined with the long listing.
 */
#include "ModelVeskKit/Parsing/RunnerMatcher.h"

#include <algorithm>
#include <array>
#include <map>

#include "VintrelCore/Utilities/CommandRunning.h"
#include "VintrelCore/Utilities/Text.h"
#include "VintrelCore/Utilities/ToolText.h"

namespace vintrel {

namespace {

// Lower case, because the name compared with them is lowercased first. The whole name must agree:
// "llama-server" counts, "llama-server-old" does not.
constexpr std::array<std::string_view, 9> llamaCppTools{"llama-server", "llama-cli",   "llama-run",  "llama-simple", "llama-mtmd-cli",
                                                        "llama-embedding", "llama-bench", "llama-gguf", "rpc-server"};

// "pid ppid command": the command, trimmed, must not be empty.
std::optional<ProcessLine> shortLine(std::string_view raw) {
    const std::string line = text::repairedUtf8(raw);
    toolText::LineScanner scan(line);
    scan.skipWhiteSpace();
    const auto pid = scan.numberField();
    // The parent is read only once the pid was, so the one test of ppid covers both numbers.
    const auto ppid = pid ? scan.numberField() : std::nullopt;
    if (!ppid) return std::nullopt;
    const auto command = scan.restTrimmed();
    if (command.empty()) return std::nullopt;
    return ProcessLine{*pid, *ppid, std::string(command), {}};
}

// "pid arguments": the arguments may be empty.
std::optional<std::pair<std::int64_t, std::string>> longLine(std::string_view raw) {
    const std::string line = text::repairedUtf8(raw);
    toolText::LineScanner scan(line);
    scan.skipWhiteSpace();
    const auto pid = scan.numberField();
    if (!pid) return std::nullopt;
    return std::pair{*pid, std::string(scan.restTrimmed())};
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) { return text.starts_with(prefix); });
}

bool isLlamaCppTool(std::string_view lowerName) {
    return std::find(llamaCppTools.begin(), llamaCppTools.end(), lowerName) != llamaCppTools.end();
}

bool isLlamafile(std::string_view lowerName) { return lowerName == "llamafile" || lowerName.ends_with(".llamafile"); }

bool hasToken(const std::vector<std::string>& tokens, std::string_view word) {
    return std::find(tokens.begin(), tokens.end(), word) != tokens.end();
}

// Tokens split at the space character alone: tabs stay inside a token.
std::vector<std::string> tokensOf(const ProcessLine& line) { return toolText::split(line.arguments, ' '); }

// Compares in lower case but returns the token as typed. A module name such as "mlx_lm.server" is
// caught by its beginning, a script given by path, such as "/opt/bin/mlx_lm.server", by its end.
std::optional<std::string> mlxToken(const std::vector<std::string>& tokens) {
    for (const auto& token : tokens) {
        const std::string lower = text::lowercased(token);
        if (startsWithAny(lower, {"mlx_lm", "mlx-lm", "mlx_vlm", "mlx-vlm"}) || lower.ends_with("/mlx_lm.server") ||
            lower.ends_with("/mlx_lm.generate") || lower.ends_with("/mlx_lm.chat")) {
            return token;
        }
    }
    return std::nullopt;
}

// Gives the value of the first model flag, taken from the next token or from behind an equals
// sign. A flag that is the last token has no value and is passed over. For "python -m
// mlx_lm.server --model org/name", "-m" is skipped because its value begins with "mlx", and
// "--model" then gives "org/name".
std::optional<std::string> flagValue(const std::vector<std::string>& tokens) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const bool isFlag = token == "-m" || token == "--model" || token == "-hf" || token == "-hfr" || token == "--hf-repo";
        if (isFlag && i + 1 < tokens.size()) {
            // "-m mlx_lm.server" is Python's module switch, not a model.
            if (token == "-m" && text::lowercased(tokens[i + 1]).starts_with("mlx")) continue;
            return tokens[i + 1];
        }
        // A bare "--model=" gives an empty string and ends the search; modelArgument turns that
        // into an absent result.
        for (std::string_view prefix : {std::string_view("--model="), std::string_view("--hf-repo=")}) {
            if (token.starts_with(prefix)) return token.substr(prefix.size());
        }
    }
    return std::nullopt;
}

}  // namespace

std::string ProcessLine::name() const { return command.starts_with('/') ? lastPathComponent(command) : command; }

std::vector<ProcessLine> ProcessLineParser::parse(std::string_view comm, std::string_view args) {
    std::map<std::int64_t, std::string> argumentsByPID;
    for (const auto& line : toolText::lines(args)) {
        if (auto parsed = longLine(line)) argumentsByPID[parsed->first] = std::move(parsed->second);
    }
    std::vector<ProcessLine> result;
    for (const auto& line : toolText::lines(comm)) {
        auto parsed = shortLine(line);
        if (!parsed) continue;
        // A pid missing from the long listing keeps empty arguments and is not dropped, so an
        // empty `args` reads the short listing alone.
        if (const auto arguments = argumentsByPID.find(parsed->pid); arguments != argumentsByPID.end()) {
            parsed->arguments = arguments->second;
        }
        result.push_back(std::move(*parsed));
    }
    return result;
}

// Lets through more than match accepts: a Python interpreter passes on its name, because only its
// arguments can tell whether it runs MLX. The bundle and folder tests look at the whole path in
// its exact case, the name tests at the lowercased last piece.
bool RunnerMatcher::isCandidate(std::string_view command) {
    const std::string lowerName = text::lowercased(lastPathComponent(std::string(command)));
    return lowerName.starts_with("ollama") || contains(command, "/Ollama.app/") || contains(command, "/LM Studio.app/") ||
           contains(command, "/.lmstudio/") || contains(command, "/.cache/lm-studio/") || isLlamafile(lowerName) ||
           isLlamaCppTool(lowerName) || startsWithAny(lowerName, {"python", "mlx_lm", "mlx-lm", "mlx_vlm"});
}

std::optional<RunnerMatcher::Match> RunnerMatcher::match(const ProcessLine& line) {
    const std::string name = line.name();
    const std::string lowerName = text::lowercased(name);
    const auto tokens = tokensOf(line);
    // Exact names come before the bundle test below: an "ollama" executable inside Ollama.app that
    // runs with "serve" is the "server", not the "app".
    if (lowerName == "ollama" || lowerName == "ollama_llama_server" || lowerName == "ollama-runner") {
        if (lowerName != "ollama" || hasToken(tokens, "runner")) return Match{RunnerKind::ollama, "model runner"};
        return Match{RunnerKind::ollama, hasToken(tokens, "serve") ? "server" : "ollama"};
    }
    if (contains(line.command, "/Ollama.app/")) return Match{RunnerKind::ollama, "app"};
    if (contains(line.command, "/LM Studio.app/")) return Match{RunnerKind::lmStudio, name == "LM Studio" ? "app" : "app helper"};
    if (contains(line.command, "/.lmstudio/") || contains(line.command, "/.cache/lm-studio/")) {
        return Match{RunnerKind::lmStudio, lowerName == "lms" ? "command-line tool" : "engine"};
    }
    if (isLlamafile(lowerName) || (!tokens.empty() && text::lowercased(tokens.front()).ends_with(".llamafile"))) {
        return Match{RunnerKind::llamafile, "server"};
    }
    if (isLlamaCppTool(lowerName)) return Match{RunnerKind::llamaCpp, lowerName == "llama-server" ? "server" : name};
    // Comes last because it searches the arguments of whatever process is left, which is weaker
    // evidence than a name or a path.
    if (const auto token = mlxToken(tokens)) {
        const bool serves = contains(*token, "server") || hasToken(tokens, "server");
        return Match{RunnerKind::mlx, serves ? "server" : "script"};
    }
    return std::nullopt;
}

// A value beginning with "-" is the next flag, not a model. Of the values that pass,
// "/models/tiny.gguf" becomes "tiny.gguf", while "org/name" stays whole because its slash belongs
// to the repository name.
std::optional<std::string> RunnerMatcher::modelArgument(const ProcessLine& line) {
    const auto value = flagValue(tokensOf(line));
    if (!value || value->empty() || value->starts_with("-") || contains(*value, "/blobs/sha256") || value->starts_with("sha256")) {
        return std::nullopt;
    }
    if (value->starts_with("/") || value->starts_with("~") || value->starts_with(".")) return lastPathComponent(*value);
    return value;
}

}  // namespace vintrel
