#pragma once

#include <memory>

#include "SleepVeskKit/Reading/SleepReading.h"
#include "VintrelCore/Utilities/CommandRunning.h"

namespace vintrel {

// The sleep reader over the power-management tool: assertions (essential),
// settings (optional: without them the diagnosis works from the assertions)
// and, on request, the power log through a runner of its own, whose time-out
// may differ.
class PMSetSleepReader : public SleepReading {
public:
    static constexpr const char* executable = "/usr/bin/pmset";

    PMSetSleepReader(std::shared_ptr<const CommandRunning> runner, std::shared_ptr<const CommandRunning> historyRunner);

    SleepSnapshot snapshot(std::stop_token cancel = {}) const override;
    SleepHistory history(std::int64_t limit, std::stop_token cancel = {}) const override;

private:
    static std::string run(const CommandRunning& runner, const std::vector<std::string>& arguments, std::stop_token cancel);

    std::shared_ptr<const CommandRunning> runner_;
    std::shared_ptr<const CommandRunning> historyRunner_;
};

}  // namespace vintrel
