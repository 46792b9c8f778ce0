#include "ProcessVeskKit/Models/ProcessOrigin.h"

#include "ProcessVeskKit/Models/TextPieces.h"
#include "VintrelCore/Utilities/JsonCoding.h"

namespace vintrel {

namespace {
constexpr std::string_view applicationPrefix = "application.";

std::string appName(const LaunchdJob& job) { return job.bundleIdentifier().value_or(job.label); }
}  // namespace

bool LaunchdJob::isApplication() const { return std::string_view(label).starts_with(applicationPrefix); }

std::optional<std::string> LaunchdJob::bundleIdentifier() const {
    if (!isApplication()) return std::nullopt;
    auto pieces = TextPieces::nonEmptyPieces(std::string_view(label).substr(applicationPrefix.size()), '.');
    while (!pieces.empty() && TextPieces::wholeNumber(pieces.back())) pieces.pop_back();
    if (pieces.empty()) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += '.';
        out += pieces[i];
    }
    return out;
}

std::string ProcessOrigin::summary() const {
    const std::string via = " (PID " + decimalText(viaPID.value_or(0)) + ")";
    switch (kind) {
    case Kind::launchdJob: return "Started by launchd job " + (job ? job->label : "?");
    case Kind::application: return "Opened as an app (" + (job ? appName(*job) : "Launch Services") + ")";
    case Kind::descendant:
        if (job && job->isApplication()) return "Started by the app " + appName(*job) + via;
        return "Started by launchd job " + (job ? job->label : "?") + via;
    case Kind::launchdOther: return "Started by launchd, not as a job in your user session (a system service or XPC service)";
    case Kind::other: break;
    }
    return "Started from a shell, terminal or another program";
}

constexpr auto launchdJobFields = coding::fields(
    coding::member("label", &LaunchdJob::label),
    coding::member("pid", &LaunchdJob::pid),
    coding::member("lastExitStatus", &LaunchdJob::lastExitStatus));

void to_json(Json& json, const LaunchdJob& value) { coding::encodeFields(json, value, launchdJobFields); }
void from_json(const Json& json, LaunchdJob& value) { coding::decodeFields(json, value, launchdJobFields); }

constexpr auto launchdJobDetailsFields = coding::fields(
    coding::member("plistPath", &LaunchdJobDetails::plistPath),
    coding::member("keepAlive", &LaunchdJobDetails::keepAlive),
    coding::member("runAtLoad", &LaunchdJobDetails::runAtLoad));

void to_json(Json& json, const LaunchdJobDetails& value) {
    coding::encodeFields(json, value, launchdJobDetailsFields);
}
void from_json(const Json& json, LaunchdJobDetails& value) {
    coding::decodeFields(json, value, launchdJobDetailsFields);
}

constexpr auto processOriginFields = coding::fields(
    coding::member("kind", &ProcessOrigin::kind),
    coding::member("job", &ProcessOrigin::job),
    coding::member("details", &ProcessOrigin::details),
    coding::member("viaPID", &ProcessOrigin::viaPID));

void to_json(Json& json, const ProcessOrigin& value) { coding::encodeFields(json, value, processOriginFields); }
void from_json(const Json& json, ProcessOrigin& value) { coding::decodeFields(json, value, processOriginFields); }

}  // namespace vintrel
